#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace engine {

// An axis-aligned rectangle, min corner and max corner, y up.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
    // Edges count as inside.
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    bool containsRect(const UiRect& r) const {
        return r.min.x >= min.x && r.min.y >= min.y && r.max.x <= max.x && r.max.y <= max.y;
    }
    UiRect intersect(const UiRect& r) const { return {glm::max(min, r.min), glm::min(max, r.max)}; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Where an element's rectangle lies relative to its parent's (the fields of RectTransform).
// Anchors and pivot are fractions of the parent's and of the element's own rectangle;
// anchoredPosition is the pivot's offset from the anchor reference point and sizeDelta the
// size beyond the anchors' span, both in the parent's units.
struct RectPlacement {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    // Fills the parent exactly: what an object without a RectTransform gets.
    static RectPlacement fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
};

// An element placed on the screen: its rectangle in its own units (relative to its pivot),
// and how its units map to screen pixels (pivot position on the screen, accumulated scale).
struct ElementFrame {
    UiRect local;
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f};

    // The rectangle in screen pixels (corners ordered even under a negative scale).
    UiRect screen() const {
        const glm::vec2 a = origin + scale * local.min, b = origin + scale * local.max;
        return {glm::min(a, b), glm::max(a, b)};
    }
    // A screen point in the element's units (0 along an axis of zero scale).
    glm::vec2 toLocal(glm::vec2 screenPoint) const {
        const glm::vec2 d = screenPoint - origin;
        return {scale.x != 0 ? d.x / scale.x : 0.0f, scale.y != 0 ? d.y / scale.y : 0.0f};
    }
    glm::vec2 toScreen(glm::vec2 localPoint) const { return origin + scale * localPoint; }
};

// An element as the canvas walk reaches it: its frame, the clip rectangle (screen pixels)
// that masks above it impose, and what the groups and buttons above it do to its look.
struct ElementState {
    ElementFrame frame;
    UiRect clip;
    float alpha = 1.0f;       // product of the canvas group alphas from the canvas down
    float saturation = 1.0f;  // 0: drawn in greys (under a disabled button)
    bool raycasts = true;     // false under a canvas group that lets the pointer through

    // A colour as drawn under this state.
    glm::vec4 shade(glm::vec4 colour) const {
        const float grey = colour.r * 0.299f + colour.g * 0.587f + colour.b * 0.114f;
        return {glm::mix(glm::vec3(grey), glm::vec3(colour), saturation), colour.a * alpha};
    }
    // Canvas units to screen pixels for lengths (corner radii, outlines, blur).
    float pixelsPerUnit() const {
        return std::min(std::abs(frame.scale.x), std::abs(frame.scale.y));
    }
};

// The frame of a child with this placement and local scale inside its parent's frame.
ElementFrame placeChild(const ElementFrame& parent, const RectPlacement& p, glm::vec2 localScale);

}  // namespace engine
