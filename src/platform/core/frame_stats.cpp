#include "platform/core/frame_stats.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

double clockSeconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The process start in CLOCK_BOOTTIME seconds: field 22 of /proc/self/stat, in clock ticks.
double processStartBootSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold spaces: count fields after its closing bracket.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return clockSeconds(CLOCK_BOOTTIME);
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(rest >> ticks)) return clockSeconds(CLOCK_BOOTTIME);
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

float percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// Two decimals below 10, one above: small figures keep their detail, large ones stay short.
std::string number(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, x < 10 ? "%.2f" : "%.1f", x);
    return buf;
}

std::string spread(const char* name, const std::vector<float>& v) {
    const float max = v.empty() ? 0.0f : *std::max_element(v.begin(), v.end());
    return std::string("stats ") + name + " p50 " + number(percentile(v, 0.5)) + " p99 " +
           number(percentile(v, 0.99)) + " max " + number(max) + "\n";
}

}  // namespace

double secondsSinceProcessStart() {
    static const double start = processStartBootSeconds();
    return clockSeconds(CLOCK_BOOTTIME) - start;
}

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void FrameStats::beginFrame() {
    frameWall0_ = clockSeconds(CLOCK_MONOTONIC);
    if (firstWall_ < 0) {
        firstWall_ = frameWall0_;
        lastCpu_ = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    }
}

void FrameStats::endFrame(double gameSeconds) {
    const double wall = clockSeconds(CLOCK_MONOTONIC);
    // The thread's CPU clock is a system call (the wall clock is not): one read per frame, each
    // frame counting from the end of the one before. Between two frames the loop only waits
    // for the frame rate, which takes no CPU.
    const double cpu = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    cpuMs_.push_back(float((cpu - lastCpu_) * 1000.0));
    lastCpu_ = cpu;
    wallMs_.push_back(float((wall - frameWall0_) * 1000.0));
    lastWall_ = wall;
    gameSeconds_ += gameSeconds;
    if (!firstFrameS_) firstFrameS_ = secondsSinceProcessStart();
}

void FrameStats::markInteractive() {
    if (!interactiveS_) interactiveS_ = secondsSinceProcessStart();
}

std::string FrameStats::report() const {
    const double wall = firstWall_ < 0 ? 0 : lastWall_ - firstWall_;
    const double speed = wall > 0 ? gameSeconds_ / wall : 0;
    const auto seconds = [](const std::optional<double>& s) {
        return s ? number(*s) : std::string("none");
    };
    char speedText[32];
    std::snprintf(speedText, sizeof speedText, "%.0fx", speed);
    return "stats frames " + std::to_string(frames()) + "\n" + spread("cpu-ms", cpuMs_) +
           spread("wall-ms", wallMs_) + "stats speed " + speedText + "\n" + "stats first-frame-s " +
           seconds(firstFrameS_) + "\n" + "stats interactive-s " + seconds(interactiveS_) + "\n" +
           "stats peak-rss-mb " + std::to_string(int(peakResidentMB() + 0.5)) + "\n";
}

}  // namespace engine
