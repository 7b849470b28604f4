/*
 * Maps layer names to indices and back through one fixed table, and builds bit masks from names.
 */
#include "platform/core/layers.h"

#include <array>

namespace engine {
namespace {

// Entries past the last initializer are empty views, so those layers are unnamed.
constexpr std::array<std::string_view, Layers::count> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "",          "Water",   "UI",     "",
    "",        "Environment",   "Ball",           "Character", "Ragdoll", "Catcher"};

}  // namespace

int Layers::nameToLayer(std::string_view name) {
    // An empty name would otherwise match the first unnamed slot, 3.
    if (name.empty()) return -1;
    for (int i = 0; i < count; ++i)
        if (kNames[i] == name) return i;
    return -1;
}

std::string_view Layers::layerToName(int layer) {
    return layer >= 0 && layer < count ? kNames[layer] : std::string_view{};
}

uint32_t Layers::mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (std::string_view n : names) {
        const int layer = nameToLayer(n);
        // "Water" (4) and "Ball" (9) give 16 | 512 = 528.
        if (layer >= 0) m |= 1u << layer;
    }
    return m;
}

}  // namespace engine
