#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What a run's frames cost, measured by the engine around every frame: main-thread CPU time,
// wall time (without the wait that paces the frame rate) and the game time they covered, plus
// the moments the process reached its first frame and its first interactive one. Seconds are
// counted from the start of the process.
class FrameStats {
  public:
    // The engine calls these around the work of one frame (after the frame-rate wait).
    void beginFrame();
    void endFrame(double gameSeconds);

    // The game says its first interactive frame has been reached; later calls are ignored.
    void markInteractive();

    size_t frames() const { return cpuMs_.size(); }
    // The report: one "stats ..." line per figure, in a fixed form scripts can read.
    std::string report() const;

  private:
    std::vector<float> cpuMs_;
    std::vector<float> wallMs_;
    double frameWall0_ = 0;
    double lastCpu_ = 0;     // the thread's CPU clock at the end of the latest frame
    double firstWall_ = -1;  // start of the first frame (monotonic)
    double lastWall_ = 0;    // end of the latest frame
    double gameSeconds_ = 0;
    std::optional<double> firstFrameS_;
    std::optional<double> interactiveS_;
};

// Seconds since the process started (its start as the kernel recorded it).
double secondsSinceProcessStart();
// Peak resident memory of the process in MB.
double peakResidentMB();

}  // namespace engine
