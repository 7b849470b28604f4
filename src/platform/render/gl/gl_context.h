#pragma once

#include <epoxy/gl.h>
#include <cstdint>

#include "platform/render/gpu_slot.h"

namespace engine::gl {

// The serial of the GL context that is alive now (0: none). GL objects remember the serial
// they were made under and free their names only while that context lives.
uint64_t liveContext();
// Starts a new context's life (returns its serial) or ends it (0).
uint64_t beginContext();
void endContext();

// The slot's object when it was made by the live context for this version of the resource.
template <class T>
T* current(GpuSlot& slot, uint32_t version = 0) {
    if (slot.object && slot.context == liveContext() && slot.version == version)
        return static_cast<T*>(slot.object.get());
    return nullptr;
}

// Stores a new object in the slot for the live context (freeing the previous one).
template <class T>
T& store(GpuSlot& slot, std::unique_ptr<T> object, uint32_t version = 0) {
    T& ref = *object;
    slot.object = std::move(object);
    slot.context = liveContext();
    slot.version = version;
    return ref;
}

}  // namespace engine::gl
