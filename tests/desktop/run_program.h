#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// One run of a program with its standard output and error merged.
struct ProgramRun {
    int exitCode = -1;  // -1: killed by a signal
    std::string output;
};

// Runs `program` with `args`; `env` sets (a value) or removes (nullopt) variables of this
// process's environment for the child.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env = {});
