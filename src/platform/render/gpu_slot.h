#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// A backend's copy of a CPU-side resource (a mesh's buffers, a texture's pixels), made on
// first use. The copy belongs to the backend whose context serial it records: a resource that
// outlives its backend (shared resources are cached for the whole run) gets a fresh copy from
// the next backend, and the stale one frees nothing when the context it lived in is gone.
class GpuObject {
  public:
    virtual ~GpuObject() = default;
};

struct GpuSlot {
    std::unique_ptr<GpuObject> object;
    uint64_t context = 0;  // serial of the backend that made `object`
    uint32_t version = 0;  // the resource's version when it was uploaded
};

}  // namespace engine
