#pragma once

#include <string>
#include <vector>

namespace engine {

// Starts a program with an argument list (argv[0] is the program, searched on PATH when it
// has no slash), directly, never through a shell, and collects its exit on a service thread.
// False, with a log line, when it could not be started.
bool startProgram(const std::vector<std::string>& argv);

}  // namespace engine
