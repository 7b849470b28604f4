/*
 * Keeps the scene tree consistent while nodes change parent, order or activation, and runs
 * component hooks as a result. A node's active state is its own flag combined with its parent's
 * state, cached and pushed down by refreshActive, which setActive and setParent both end in. Root
 * objects have no parent and are listed by the scene instead. Hooks run inside these calls and may
 * change the tree again, so enabling and the walk over children re-check state as they go.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/pose_driver.h"
#include "platform/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer >= 32) {
        logError("GameObject '" + path() + "': layer " + std::to_string(layer) +
                 " is outside 0..31; kept " + std::to_string(layer_));
        return;
    }
    layer_ = layer;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// The cached state is set before the hooks run, so they see the new value. An unchanged state ends
// the walk here.
void GameObject::refreshActive(bool parentActive) {
    const bool nowActive = activeSelf_ && parentActive;
    if (nowActive == activeInHierarchy_) return;
    activeInHierarchy_ = nowActive;
    scene_->runningChanged();
    if (nowActive) {
        if (!constructing_) runEnableHooks();
    } else {
        ++deactivations_;
        if (!constructing_) runDisableHooks();
    }
    if (children_.empty()) return;
    // A hook may have re-parented or toggled children; walk a snapshot and re-check.
    const std::vector<GameObject*> kids = children_;
    // Passes the current field rather than nowActive, since a hook may have switched this object
    // back.
    for (GameObject* c : kids)
        if (c->parent_ == this) c->refreshActive(activeInHierarchy_);
}

void GameObject::runEnableHooks() {
    scene_->mayStart();
    // Indexing survives a hook that attaches a component and reallocates the vector; growth does
    // not move the component c refers to.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
        }
        // awake may have disabled, destroyed or already enabled the component, or deactivated the
        // object.
        if (c.enabled_ && !c.enableCalled_ && activeInHierarchy_ && !c.destroyed_) {
            c.enableCalled_ = true;
            c.onEnable();
        }
    }
}

void GameObject::runDisableHooks() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        // Only components whose onEnable was called get onDisable; clearing the flag first keeps a
        // nested pass from repeating it.
        if (c.enableCalled_) {
            c.enableCalled_ = false;
            c.onDisable();
        }
    }
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    if (const auto* driver = dynamic_cast<const PoseDriver*>(&c)) poseDrivers_.push_back(driver);
    components_.push_back(std::move(component));
    // A cached null for this type would otherwise hide the new component from getComponent.
    forgetLookups();
    scene_->registerComponent(c);
    if (activeInHierarchy_ && !constructing_) {
        c.awoken_ = true;
        c.awake();
        if (c.enabled_ && activeInHierarchy_ && !c.enableCalled_ && !c.destroyed_) {
            c.enableCalled_ = true;
            c.onEnable();
        }
    }
    return c;
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void GameObject::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The index applies after removal: moving A to 1 in A, B, C gives B, A, C. Negative values go
    // first, large ones last.
    const size_t at = std::clamp<size_t>(size_t(std::max(index, 0)), 0, list.size());
    list.insert(list.begin() + std::ptrdiff_t(at), this);
}

bool GameObject::isDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->isDescendantOf(*this))) {
        logError("GameObject '" + path() + "' cannot become a child of its own descendant");
        return;
    }
    // Read before unlinking, while the transform still resolves against the old parent.
    const glm::vec3 worldPos = transform_.position();
    const glm::quat worldRot = transform_.rotation();
    const glm::vec3 worldScale = transform_.lossyScale();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else {
        scene_->setRoot(*this, false);
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        scene_->setRoot(*this, true);
    transform_.parentChanged();

    if (worldPositionStays) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
        const glm::vec3 parentScale = parent_ ? parent_->transform_.lossyScale() : glm::vec3(1);
        glm::vec3 local = worldScale;
        // World scale 6 under parent scale 2 becomes local 3; an axis where the parent has 0 keeps
        // the world value, avoiding a division by zero.
        for (int i = 0; i < 3; ++i)
            if (parentScale[i] != 0.0f) local[i] = worldScale[i] / parentScale[i];
        transform_.setLocalScale(local);
    }
    // Runs last so that hooks see the finished links and placement.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skipping these parts makes "A//B" and "A/./B" mean "A/B".
        if (part.empty() || part == ".") continue;
        const GameObject* next = nullptr;
        // The first child with a matching name wins; a later namesake is not tried if the rest of
        // the path fails.
        for (const GameObject* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

}  // namespace engine
