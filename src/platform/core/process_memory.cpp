#include "platform/core/process_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace engine {

void limitHeapArenas(int arenas) {
    mallopt(M_ARENA_MAX, arenas);
}

void returnFreeHeapMemory() {
    malloc_trim(0);
}

void unmapCodePages() {
    // Code mappings of files with no page written (a debugger's breakpoint or a text
    // relocation would make one differ from its file): unmapped, they read the same again.
    std::vector<std::pair<uintptr_t, uintptr_t>> clean;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    unsigned long begin = 0, end = 0;
    bool code = false;
    while (std::getline(smaps, line)) {
        char perms[8] = {};
        char path[2] = {};
        // A mapping's first line: "begin-end perms offset device inode path".
        const int fields =
            std::sscanf(line.c_str(), "%lx-%lx %7s %*s %*s %*s %1s", &begin, &end, perms, path);
        if (fields >= 3) {
            code = fields == 4 && path[0] == '/' && std::string(perms) == "r-xp";
            continue;
        }
        unsigned long dirtyKb = 0;
        if (code && std::sscanf(line.c_str(), "Private_Dirty: %lu kB", &dirtyKb) == 1) {
            if (dirtyKb == 0) clean.emplace_back(begin, end);
            code = false;
        }
    }
    for (const auto& [a, b] : clean) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
}

}  // namespace engine
