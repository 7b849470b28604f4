// Unmapping code pages: a clean code mapping leaves the resident set and reads the same when
// touched again; one with a page written since it was mapped keeps what was written.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/process_memory.h"

namespace {

constexpr size_t kPages = 16;

struct CodeFile {
    CodeFile() {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        size = kPages * page;
        path = std::filesystem::temp_directory_path() /
               ("glimmet-code-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + i % 26);
        // Written back, as an installed library's pages are: none reads as dirty.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fflush(f);
        ::fsync(fileno(f));
        std::fclose(f);
    }
    ~CodeFile() { std::filesystem::remove(path); }

    // Mapped like a library's code: private, readable and executable.
    char* map() const {
        FILE* f = std::fopen(path.c_str(), "rb");
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_PRIVATE, fileno(f), 0);
        std::fclose(f);
        return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    // Resident kilobytes of the mapping at p, as the process counts them.
    static long residentKb(const char* p) {
        std::ifstream smaps("/proc/self/smaps");
        std::string line;
        bool ours = false;
        while (std::getline(smaps, line)) {
            unsigned long a = 0, b = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx ", &a, &b) == 2 && line.find(' ') < 40) {
                ours = reinterpret_cast<uintptr_t>(p) >= a && reinterpret_cast<uintptr_t>(p) < b;
                continue;
            }
            long kb = 0;
            if (ours && std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1) return kb;
        }
        return -1;
    }

    static inline int counter = 0;
    std::filesystem::path path;
    size_t size = 0;
};

TEST(ProcessMemory, CleanCodePagesLeaveTheResidentSetAndReadTheSameAgain) {
    CodeFile file;
    char* code = file.map();
    ASSERT_TRUE(code);
    long sum = 0;
    for (size_t i = 0; i < file.size; i += 512) sum += code[i];
    EXPECT_EQ(CodeFile::residentKb(code), long(file.size / 1024));

    engine::unmapCodePages();
    EXPECT_EQ(CodeFile::residentKb(code), 0) << "the mapping is still resident";
    long again = 0;
    for (size_t i = 0; i < file.size; i += 512) again += code[i];
    EXPECT_EQ(again, sum);
    EXPECT_EQ(code[27], 'b');
    ::munmap(code, file.size);
}

TEST(ProcessMemory, ACodeMappingWithAWrittenPageKeepsWhatWasWritten) {
    CodeFile file;
    char* code = file.map();
    ASSERT_TRUE(code);
    // As a debugger's breakpoint does: made writable, patched, made code again.
    ASSERT_EQ(::mprotect(code, file.size, PROT_READ | PROT_WRITE), 0);
    code[3] = '!';
    ASSERT_EQ(::mprotect(code, file.size, PROT_READ | PROT_EXEC), 0);

    engine::unmapCodePages();
    EXPECT_EQ(code[3], '!') << "the written page was replaced by the file's";
    EXPECT_EQ(code[4], 'e');
    ::munmap(code, file.size);
}

}  // namespace
