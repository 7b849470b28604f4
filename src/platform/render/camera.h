#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/active_list.h"
#include "platform/render/texture.h"

namespace engine {

enum class CameraClear { SolidColor, Depth, Nothing };

struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};  // unit length
};

// Renders the scene as seen from its object, looking along the object's +z with +y up
// (so +x appears to the right). Cameras render in order of `depth` (lower first), into
// `targetTexture` or else the screen; the image effects on the camera's object then work on
// the picture, and the UI is drawn over the screen after all cameras.
//
// Screen positions are pixels of the camera's picture measured from its bottom-left corner,
// y up; the third coordinate is the distance in front of the camera along its view axis.
//
// Template fields: "orthographic" (bool), "size" (orthographic half height), "fieldOfView"
// (vertical degrees), "near", "far", "backgroundColor" [r, g, b, a], "clear" ("color",
// "depth" or "nothing"), "depth", "cullingMask" (a list of layer names, or a number).
class Camera : public Component {
  public:
    bool orthographic = true;
    float orthographicSize = 5;
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1};
    CameraClear clear = CameraClear::SolidColor;
    float depth = 0;
    uint32_t cullingMask = ~0u;
    std::shared_ptr<RenderTexture> targetTexture;

    // The enabled camera tagged "MainCamera" (the first of them), else the first enabled
    // camera that draws to the screen; null when there is none.
    static Camera* main();
    // Enabled cameras in render order.
    static std::vector<Camera*> allInOrder();

    // Size of the picture in pixels: the target texture's, else the screen's.
    glm::ivec2 pixelSize() const;
    float aspect() const;
    // World to camera space (OpenGL convention: looking along -z).
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    glm::vec3 screenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 worldToScreenPoint(glm::vec3 world) const;
    // The ray from the camera through a screen position (from the near plane).
    Ray screenPointToRay(glm::vec2 screen) const;

    void readFields(FieldReader& r) override;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    ActiveSlot activeSlot_;
};

// Camera::worldToScreenPoint for many points: the camera's matrices and picture size are taken
// once, when the projector is made (a camera that moves afterwards is not followed).
class ScreenProjector {
  public:
    explicit ScreenProjector(const Camera& camera);
    glm::vec3 operator()(glm::vec3 world) const;

  private:
    glm::mat4 view_;
    glm::mat4 projection_;
    glm::vec2 size_;
};

}  // namespace engine
