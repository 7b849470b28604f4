// The pose half of the animation player: finding the objects its curves drive and writing
// their values.
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/core/animatable.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"

namespace engine {

// Resolves curve paths to objects once, so that writePose need not search. layers_ must already
// match the controller's layers and states, because both are walked with the same indices. A path
// without an object gets no binding and no message; an object added later is not driven until this
// runs again.
void Animator::bindTargets() {
    // Rotation bindings hold indices into this list, so it is rebuilt together with them.
    eulerMemory_.clear();
    if (!controller_) return;
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorLayer& layer = controller_->layers[l];
        for (size_t s = 0; s < layer.states.size(); ++s) {
            std::vector<Binding>& bindings = layers_[l].states[s].bindings;
            bindings.clear();
            for (const ClipCurve& curve : layer.states[s].clip->curves)
                if (GameObject* target = gameObject().find(curve.path))
                    bind(bindings, curve, *target);
        }
    }
}

// Rotation curves of one object share a binding, since separate axis curves must end in one
// rotation write. Other curves get a binding each. Bindings point at the clip's curves, so the
// clip must outlive them.
void Animator::bind(std::vector<Binding>& bindings, const ClipCurve& curve, GameObject& target) {
    if (curve.property == ClipProperty::LocalEulerAngles) {
        auto it = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) {
            return b.property == ClipProperty::LocalEulerAngles && b.target.get() == &target;
        });
        if (it == bindings.end()) {
            it = bindings.emplace(bindings.end());
            it->property = curve.property;
            it->target = &target;
            const auto m =
                std::find_if(eulerMemory_.begin(), eulerMemory_.end(),
                             [&](const EulerMemory& e) { return e.target.get() == &target; });
            // If nothing was found, m is end() and the index equals the current size, the very
            // place push_back fills next. It is taken first because push_back can invalidate m.
            it->memory = size_t(m - eulerMemory_.begin());
            if (m == eulerMemory_.end()) eulerMemory_.push_back({&target});
        }
        // A lone y curve has firstAxis 1: axisCurve[1] is set and reads component 0 of the curve's
        // value. A later curve for the same axis replaces the earlier one.
        for (int a = 0; a < curve.axes; ++a) {
            it->axisCurve[size_t(curve.firstAxis + a)] = &curve;
            it->axisValue[size_t(curve.firstAxis + a)] = curve.axes == 3 ? a : 0;
        }
        return;
    }
    Binding b;
    b.property = curve.property;
    b.target = &target;
    b.curve = &curve;
    if (curve.property == ClipProperty::Channel) {
        for (const auto& c : target.components()) {
            auto* a = dynamic_cast<Animatable*>(c.get());
            if (a && ComponentRegistry::nameOf(typeid(*a)) == curve.component) {
                b.component = c.get();
                b.animatable = a;
                break;
            }
        }
        if (!b.animatable) return;
    }
    bindings.push_back(b);
}

// Layers are written in order, so where two drive the same property the later one wins. False
// means the player stopped partway and the rest of the pose was not written.
bool Animator::writePose() {
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        if (run.state < 0) continue;
        const AnimatorState& state = stateAt(l);
        const float length = state.clip->length;
        // A negative speed mirrors the progress: length 2 and progress 0.5 give clip time 1.5.
        const float t = float(state.speed < 0 ? length - run.progress : run.progress);
        for (Binding& b : run.states[size_t(run.state)].bindings) {
            writeBinding(b, t);
            // An activation curve may switch this very player off.
            if (b.property == ClipProperty::Active && !running()) return false;
        }
    }
    return true;
}

void Animator::writeBinding(Binding& b, float clipTime) {
    GameObject* go = b.target.get();
    if (!go) return;
    if (b.property == ClipProperty::LocalEulerAngles) return writeRotation(b, clipTime);
    const ClipCurve& c = *b.curve;
    const glm::vec3 v = c.curve.evaluate(clipTime);
    Transform& t = go->transform();
    // A single-axis curve must leave the other two components as they are.
    const auto merged = [&](glm::vec3 current) {
        if (c.axes == 3) return v;
        current[c.firstAxis] = v.x;
        return current;
    };
    switch (c.property) {
        case ClipProperty::LocalPosition:
            t.setLocalPosition(merged(t.localPosition()));
            break;
        case ClipProperty::LocalScale:
            t.setLocalScale(merged(t.localScale()));
            break;
        case ClipProperty::Active:
            go->setActive(v.x >= 0.5f);
            break;
        case ClipProperty::Channel:
            if (b.component) b.animatable->setAnimatedValue(c.channel, v.x);
            break;
        case ClipProperty::LocalEulerAngles:
            break;
    }
}

// Starts from the angles written last time if the rotation is unchanged since: converting a
// quaternion back to Euler angles can give another triple for the same rotation, and axes without
// a curve would jump. A rotation changed elsewhere fails the comparison and is read afresh.
void Animator::writeRotation(Binding& b, float clipTime) {
    Transform& t = b.target->transform();
    EulerMemory& last = eulerMemory_[b.memory];
    glm::vec3 euler =
        last.wrote && t.localRotation() == last.rotation ? last.euler : t.localEulerAngles();
    const ClipCurve* evaluated = nullptr;
    glm::vec3 value{0};
    for (size_t axis = 0; axis < 3; ++axis) {
        const ClipCurve* c = b.axisCurve[axis];
        if (!c) continue;
        if (c != evaluated) {
            value = c->curve.evaluate(clipTime);
            evaluated = c;
        }
        euler[int(axis)] = value[b.axisValue[axis]];
    }
    t.setLocalEulerAngles(euler);
    last.euler = euler;
    // Read back after the write, so that the exact comparison in the next call is made against the
    // value the transform really holds.
    last.rotation = t.localRotation();
    last.wrote = true;
}

}  // namespace engine
