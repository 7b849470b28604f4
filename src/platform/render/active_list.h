#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/run_context.h"

namespace engine {

// The enabled components of one kind in this run, in the order they were enabled. Components
// add themselves in onEnable and remove themselves in onDisable, so that the renderer walks
// only what is on instead of searching the scene every frame.
template <class T>
class ActiveList {
  public:
    static std::vector<T*>& items() { return RunContext::current().get<Items>().list; }
    static void add(T* item) {
        auto& list = items();
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    static void remove(T* item) { std::erase(items(), item); }

  private:
    struct Items {
        std::vector<T*> list;
    };
};

}  // namespace engine
