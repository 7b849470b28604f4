/*
 * Converts between world space, camera space and picture pixels, and answers which enabled cameras
 * exist and in what order they draw. Enabling and disabling keep a camera in a shared active list,
 * which the static lookups read. The two directions of conversion are computed separately: screen
 * to world builds the point from the object's axes, world to screen goes through the view and
 * projection matrices in a ScreenProjector. A change to the lens or axis convention therefore has
 * to be made on both sides.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/render/active_list.h"
#include "platform/render/painter2d.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Camera, "Camera");

// Two passes, so a tagged camera wins even when it draws into a texture and stands later in the
// list than an untagged one.
Camera* Camera::main() {
    const auto& cams = ActiveList<Camera>::items();
    for (Camera* c : cams)
        if (c->gameObject().compareTag("MainCamera")) return c;
    for (Camera* c : cams)
        if (!c->targetTexture) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allInOrder() {
    // Sorts a copy, as the active list itself must keep its order; the stable sort leaves cameras
    // of equal depth in list order.
    std::vector<Camera*> out = ActiveList<Camera>::items();
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

glm::ivec2 Camera::pixelSize() const {
    if (targetTexture) return {targetTexture->width(), targetTexture->height()};
    return screenSize();
}

float Camera::aspect() const {
    const glm::ivec2 s = pixelSize();
    // A picture of zero height counts as square, which avoids a division by zero.
    return s.y > 0 ? float(s.x) / float(s.y) : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    // The object's frame has +z forward; GL's view space looks along -z.
    const Transform& t = transform();
    const glm::mat4 world =
        glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // The inverse gives object-frame coordinates, then z is mirrored: a point 5 units ahead has z
    // = 5 there and -5 in view space.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic) {
        const float h = orthographicSize, w = h * a;
        return glm::ortho(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspective(glm::radians(fieldOfView), a, nearClip, farClip);
}

glm::vec3 Camera::screenToWorldPoint(glm::vec3 screen) const {
    const glm::vec2 size = pixelSize();
    const glm::vec2 ndc = glm::vec2(screen) / size * 2.0f - 1.0f;
    const Transform& t = transform();
    const glm::quat q = t.rotation();
    const glm::vec3 right = q * glm::vec3(1, 0, 0), up = q * glm::vec3(0, 1, 0),
                    forward = q * glm::vec3(0, 0, 1);
    glm::vec2 offset;  // in the camera's right/up units, at the point's distance
    if (orthographic) {
        offset = ndc * glm::vec2(orthographicSize * aspect(), orthographicSize);
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // Half the picture's height grows with distance: at 60 degrees tanHalf is about 0.577, so
        // the top edge lies 5.77 units up at distance 10.
        offset = ndc * glm::vec2(tanHalf * aspect(), tanHalf) * screen.z;
    }
    return t.position() + right * offset.x + up * offset.y + forward * screen.z;
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
    return ScreenProjector(*this)(world);
}

ScreenProjector::ScreenProjector(const Camera& camera)
    : view_(camera.viewMatrix()),
      projection_(camera.projectionMatrix()),
      size_(camera.pixelSize()) {}

glm::vec3 ScreenProjector::operator()(glm::vec3 world) const {
    const glm::vec4 view = view_ * glm::vec4(world, 1);
    const glm::vec4 clip = projection_ * view;
    // In perspective w is the distance ahead, so a point in the camera's own plane has w = 0; it
    // maps to the picture's centre instead of dividing by zero.
    const glm::vec2 ndc = std::abs(clip.w) > 1e-12f ? glm::vec2(clip) / clip.w : glm::vec2(0);
    return {(ndc * 0.5f + 0.5f) * size_, -view.z};
}

Ray Camera::screenPointToRay(glm::vec2 screen) const {
    // Two points at depths one unit apart give the direction in both projections: parallel rays
    // when orthographic, spreading ones in perspective.
    const glm::vec3 a = screenToWorldPoint({screen, nearClip});
    const glm::vec3 b = screenToWorldPoint({screen, nearClip + 1});
    return {a, glm::normalize(b - a)};
}

void Camera::readFields(FieldReader& r) {
    r("orthographic", orthographic);
    r("size", orthographicSize);
    r("fieldOfView", fieldOfView);
    r("near", nearClip);
    r("far", farClip);
    r("backgroundColor", backgroundColor);
    r("depth", depth);
    r("clear", clear,
      {{"color", CameraClear::SolidColor},
       {"depth", CameraClear::Depth},
       {"nothing", CameraClear::Nothing}});
    // A number is taken as the bits themselves. A list starts from no layers, so an empty one
    // shows nothing, and reading stops at the first unknown name.
    if (const nlohmann::json* m = r.take("cullingMask")) {
        if (m->is_number_integer()) {
            cullingMask = m->get<uint32_t>();
        } else if (m->is_array()) {
            cullingMask = 0;
            for (const auto& name : *m) {
                const int layer =
                    name.is_string() ? Layers::nameToLayer(name.get<std::string>()) : -1;
                if (layer < 0) return r.fail("cullingMask", "unknown layer " + name.dump());
                cullingMask |= 1u << layer;
            }
        } else {
            r.fail("cullingMask", "expected a list of layer names or a number");
        }
    }
}

void Camera::onEnable() {
    ActiveList<Camera>::add(this, activeSlot_);
}

void Camera::onDisable() {
    ActiveList<Camera>::remove(this, activeSlot_);
}

}  // namespace engine
