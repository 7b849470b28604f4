/*
 * Reads and writes whole JSON files under one directory that can be set at run time. read and
 * write first resolve the name through path, then hold fileMutex for the file work, so the two
 * locks are never held together. The lock covers a single read or write; a caller that reads,
 * changes and writes back needs a lock of its own around the sequence.
 */
#include "platform/sdk/service_files.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/log.h"

namespace engine {
namespace {

std::mutex& dirMutex() {
    static std::mutex m;
    return m;
}

std::filesystem::path& dirSlot() {
    static std::filesystem::path dir;
    return dir;
}

// One writer at a time, so two services never interleave on the same file.
std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

void ServiceFiles::setDirectory(std::filesystem::path dir) {
    std::lock_guard lock(dirMutex());
    dirSlot() = std::move(dir);
}

std::filesystem::path ServiceFiles::directory() {
    std::lock_guard lock(dirMutex());
    return dirSlot();
}

std::filesystem::path ServiceFiles::path(std::string_view name) {
    const std::filesystem::path dir = directory();
    // The empty path is the signal read and write test for before touching the disk.
    return dir.empty() ? dir : dir / name;
}

nlohmann::json ServiceFiles::read(std::string_view name) {
    const std::filesystem::path file = path(name);
    if (file.empty()) return nullptr;
    std::lock_guard lock(fileMutex());
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    // The false argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    nlohmann::json value = nlohmann::json::parse(text.str(), nullptr, false);
    if (value.is_discarded()) {
        logWarning(file.string() + ": not JSON; ignored");
        return nullptr;
    }
    return value;
}

bool ServiceFiles::write(std::string_view name, const nlohmann::json& value) {
    const std::filesystem::path file = path(name);
    if (file.empty()) return false;
    std::lock_guard lock(fileMutex());
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits beside its target, so the rename stays within one directory, and the
    // process id keeps two running programs from sharing it.
    const std::filesystem::path temp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << value.dump(2) << '\n';
        if (!out) {
            logWarning(file.string() + ": could not be written");
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        logWarning(file.string() + ": could not be written: " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::string ServiceFiles::utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // The part of the second that time_t cannot hold: 1714564800123 ms since the epoch gives 123.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}

}  // namespace engine
