#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/run_context.h"

namespace engine {

// Where an item sits in its active list. The item keeps it, so that adding and removing cost
// the same however long the list is.
struct ActiveSlot {
    static constexpr size_t kNone = ~size_t(0);
    size_t index = kNone;
};

// The enabled components of one kind in this run, in the order they were enabled. Components
// add themselves in onEnable and remove themselves in onDisable, so that the renderer walks
// only what is on instead of searching the scene every frame. A removal leaves a hole that the
// next read closes, keeping the order of the rest.
template <class T>
class ActiveList {
  public:
    static const std::vector<T*>& items() {
        Items& s = state();
        if (s.holes > 0) s.compact();
        return s.list;
    }
    // Adding an item already in the list leaves it where it is.
    static void add(T* item, ActiveSlot& slot) {
        Items& s = state();
        if (s.holds(item, slot)) return;
        slot.index = s.list.size();
        s.list.push_back(item);
        s.slots.push_back(&slot);
    }
    static void remove(T* item, ActiveSlot& slot) {
        Items& s = state();
        if (!s.holds(item, slot)) return;
        s.list[slot.index] = nullptr;
        s.slots[slot.index] = nullptr;
        slot.index = ActiveSlot::kNone;
        ++s.holes;
    }

  private:
    struct Items {
        std::vector<T*> list;            // null where an item was removed
        std::vector<ActiveSlot*> slots;  // the slot of each entry of list
        size_t holes = 0;

        // The slot may be stale (from an earlier run, or copied with its item): trust it only
        // when it points back at the item.
        bool holds(const T* item, const ActiveSlot& slot) const {
            return slot.index < list.size() && list[slot.index] == item;
        }
        void compact() {
            size_t out = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                if (!list[i]) continue;
                list[out] = list[i];
                slots[out] = slots[i];
                slots[out]->index = out;
                ++out;
            }
            list.resize(out);
            slots.resize(out);
            holes = 0;
        }
    };
    static Items& state() { return RunContext::current().get<Items>(); }
};

}  // namespace engine
