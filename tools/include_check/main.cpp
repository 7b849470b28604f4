// include_check SRC: checks that every #include under SRC (the tree's src/ folder) keeps to
// the module boundaries (include_rules.h). Prints one line per offending include and exits 1
// when there is any.
#include <filesystem>
#include <iostream>

#include "include_rules.h"

int main(int argc, char** argv) {
    if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
        std::cerr << "usage: include_check <src folder>\n";
        return 2;
    }
    const auto violations = checkIncludes(argv[1]);
    for (const Violation& v : violations) std::cout << v.text() << "\n";
    if (!violations.empty()) {
        std::cout << violations.size() << " include(s) cross a module boundary\n";
        return 1;
    }
    return 0;
}
