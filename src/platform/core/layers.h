#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The 32 named physics/render layers. Layer 0 is "Default"; "Environment" is the snow ground's
// layer. Unnamed layers have empty names.
class Layers {
  public:
    static constexpr int count = 32;
    static constexpr int defaultLayer = 0;

    // Index of the named layer, or -1 when no layer has that name.
    static int nameToLayer(std::string_view name);
    static std::string_view layerToName(int layer);
    // Mask with one bit set per named layer; unknown names add nothing.
    static uint32_t mask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
