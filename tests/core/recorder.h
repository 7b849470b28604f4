/*
 * A test component that turns the engine's hook calls into one ordered list, so a test can compare
 * the sequence across several objects.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

// Records its lifecycle hooks into a shared list, as "<label>.<hook>".
class Recorder : public engine::Component {
  public:
    // Not owned: a test points it at its own list, and null turns recording off.
    static inline std::vector<std::string>* log = nullptr;
    std::string label = "r";

  protected:
    void note(const char* hook) {
        if (log) log->push_back(label + "." + hook);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};
