#include "platform/core/run_context.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace detail {
size_t newRunSlotIndex() {
    static std::atomic<size_t> next{0};
    const size_t index = next++;
    if (index >= RunContext::kMaxSlots) {
        std::fputs("more kinds of run state than RunContext::kMaxSlots: raise it\n", stderr);
        std::abort();
    }
    return index;
}
}  // namespace detail

RunContext::~RunContext() {
    // Newest first, each outside the lock: a destructor may take a lock of its own that
    // another thread holds while it finds its slot.
    for (;;) {
        Made last;
        {
            std::lock_guard lock(mutex_);
            if (made_.empty()) break;
            last = made_.back();
            made_.pop_back();
            slots_[last.index].store(nullptr, std::memory_order_release);
        }
        last.destroy(last.object);
    }
}

void* RunContext::install(size_t index, void* made, Destroy destroy) {
    void* existing = nullptr;
    {
        std::lock_guard lock(mutex_);
        existing = slots_[index].load(std::memory_order_acquire);
        if (!existing) {
            made_.push_back({index, made, destroy});
            slots_[index].store(made, std::memory_order_release);
            return made;
        }
    }
    // Another thread made it meanwhile: keep theirs.
    destroy(made);
    return existing;
}

}  // namespace engine
