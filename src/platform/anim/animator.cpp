/*
 * Plays an AnimatorController's layers as a series of moments. build prepares a run record for
 * each layer and state; advance then repeats a cycle until the frame's time is used up:
 * nextHappening finds the soonest event or state end, moveAll brings the layers to it, the pose is
 * written, and fireEvent or endState handles it. Code called from there may call play or switch
 * the player off, so running() is tested again after each moment and the plays counter reveals a
 * changed state.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/anim/animation_events.h"
#include "platform/anim/animation_module.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/run_context.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/template.h"

namespace engine {
namespace {

// More events, loops and state changes than this in one frame means a cycle of empty
// states or a tiny looping clip: the rest of the frame's time is dropped.
constexpr int kMaxHappeningsPerFrame = 1000;
constexpr double kNever = std::numeric_limits<double>::infinity();

AnimationModule* animationModule() {
    return Engine::exists() ? Engine::current().module<AnimationModule>() : nullptr;
}

}  // namespace

GLIMMET_REGISTER_COMPONENT(Animator, "Animator");
namespace {
// A template read in the background brings its animators' controllers with it.
const bool kControllerReference =
    (registerTemplateReference("Animator", "controller", typeid(AnimatorController)), true);
}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::readFields(FieldReader& r) {
    r("controller", controller_);
    r("speed", speed_);
    r("unscaledTime", unscaledTime_);
    // Passes the raw value through the setter, which turns a negative speed into 0.
    setSpeed(speed_);
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    assert(!advancing_ && "setController cannot be called from a hook or event of this player");
    // advance holds references into layers_, which a rebuild would destroy, so the call is ignored
    // when asserts are off.
    if (advancing_) return;
    controller_ = std::move(controller);
    built_ = false;
    if (attached_) build();
}

void Animator::awake() {
    attached_ = true;
    // play() may have built the layers already; building again would lose the state it chose.
    if (!built_) build();
}

void Animator::build() {
    built_ = true;
    layers_.clear();
    warnedEvents_.clear();
    warnedFlood_ = false;
    if (!controller_) return;
    layers_.resize(controller_->layers.size());
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorLayer& layer = controller_->layers[l];
        LayerRun& run = layers_[l];
        run.states.resize(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s) {
            const AnimatorState& state = layer.states[s];
            StateRun& sr = run.states[s];
            for (const AnimatorState::Behaviour& b : state.behaviours)
                sr.behaviours.push_back(b.create());
            const float length = state.clip->length;
            for (const ClipEvent& e : state.clip->events) {
                // Progress counts up from 0 even when the clip plays backwards: with length 0.8
                // and negative speed, an event at 0.35 is due at progress 0.45.
                sr.eventAt.push_back(state.speed < 0 ? length - e.time : e.time);
                sr.eventFunction.push_back(&e.function);
            }
            // Mirroring leaves the times descending; both lists are turned together so that they
            // ascend again and each time keeps its function.
            if (state.speed < 0) {
                std::reverse(sr.eventAt.begin(), sr.eventAt.end());
                std::reverse(sr.eventFunction.begin(), sr.eventFunction.end());
            }
        }
        enterState(int(l), layer.entry);
        // The layer is already at its entry, so the first onEnable need not restart it.
        run.restartOnEnable = false;
    }
    bindTargets();
}

void Animator::onEnable() {
    if (controller_) {
        // onDisable marked the layers; a play() since then has cleared the mark of its layer,
        // whose chosen state is kept.
        for (size_t l = 0; l < layers_.size(); ++l)
            if (layers_[l].restartOnEnable) enterState(int(l), controller_->layers[l].entry);
        bindTargets();
    }
    if (AnimationModule* m = animationModule()) {
        m->add(*this);
    } else {
        static PerRun<bool> warned;
        if (!warned) {
            warned = true;
            logError("Animator on '" + gameObject().path() +
                     "' will not play: add engine::AnimationModule to the engine");
        }
    }
}

void Animator::onDisable() {
    for (LayerRun& l : layers_) l.restartOnEnable = true;
    if (AnimationModule* m = animationModule()) m->remove(*this);
}

bool Animator::posesHierarchy() const {
    return running();
}

void Animator::enterState(int layer, int state) {
    LayerRun& run = layers_[size_t(layer)];
    run.state = state;
    run.progress = 0;
    run.passes = 0;
    run.nextEvent = 0;
    // Counted even when the state is the same one, so endState can tell that a hook replayed it.
    ++run.plays;
}

void Animator::play(std::string_view state, int layer) {
    // Also before the object was first active: the state is kept for its activation.
    if (!built_) build();
    bool found = false;
    for (int l = 0; l < layerCount(); ++l) {
        if (layer >= 0 && l != layer) continue;
        const int s = controller_->layers[size_t(l)].find(state);
        if (s < 0) continue;
        enterState(l, s);
        layers_[size_t(l)].restartOnEnable = false;
        found = true;
    }
    if (!found)
        logWarning("Animator on '" + gameObject().path() + "' has no state '" + std::string(state) +
                   "'" + (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
}

bool Animator::hasState(std::string_view state, int layer) const {
    return layer >= 0 && layer < layerCount() &&
           controller_->layers[size_t(layer)].find(state) >= 0;
}

const AnimatorState* Animator::stateOf(int layer) const {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    const LayerRun& run = layers_[size_t(layer)];
    return run.state < 0 ? nullptr : &controller_->layers[size_t(layer)].states[size_t(run.state)];
}

std::string_view Animator::currentStateName(int layer) const {
    const AnimatorState* s = stateOf(layer);
    return s ? std::string_view(s->name) : std::string_view();
}

float Animator::normalizedTime(int layer) const {
    return currentStateInfo(layer).normalizedTime;
}

StateInfo Animator::currentStateInfo(int layer) const {
    StateInfo info;
    const AnimatorState* s = stateOf(layer);
    if (!s) return info;
    const LayerRun& run = layers_[size_t(layer)];
    info.name = s->name;
    info.length = s->clip->length;
    info.speed = s->speed;
    info.loop = s->loop;
    // Two finished passes of a 0.8 second clip plus 0.2 seconds give 1.8 / 0.8 = 2.25. A clip of
    // no length counts as complete.
    info.normalizedTime =
        info.length > 0 ? float((run.passes * double(info.length) + run.progress) / info.length)
                        : 1.0f;
    return info;
}

const AnimatorState& Animator::stateAt(size_t layer) const {
    return controller_->layers[layer].states[size_t(layers_[layer].state)];
}

double Animator::rate(size_t layer) const {
    return std::abs(double(stateAt(layer).speed)) * speed_;
}

Animator::Happening Animator::nextHappening(size_t l, double& when) const {
    when = kNever;
    const LayerRun& layer = layers_[l];
    if (layer.state < 0) return Happening::None;
    const AnimatorState& s = stateAt(l);
    const StateRun& run = layer.states[size_t(layer.state)];
    const double r = rate(l);
    // A moment already reached is due at once, even at rate 0; a later one takes distance over
    // rate: 0.35 from progress 0.15 at rate 2 is 0.1 seconds away.
    const auto timeTo = [&](double at) {
        const double d = at - layer.progress;
        return d <= 0 ? 0.0 : r > 0 ? d / r : kNever;
    };
    Happening what = Happening::None;
    if (layer.nextEvent < run.eventAt.size()) {
        when = timeTo(run.eventAt[layer.nextEvent]);
        what = Happening::Event;
    }
    const double length = s.clip->length;
    // A looping clip of no length has no end here, as its passes would repeat without using time.
    // Without looping, only a next state makes an end.
    const bool ends = s.loop ? length > 0 : s.next >= 0;
    if (ends) {
        const double end = timeTo(length);
        // At the same moment the events go first.
        if (end < when || what == Happening::None) {
            when = end;
            what = end < kNever ? Happening::End : Happening::None;
        }
    }
    return what;
}

void Animator::moveAll(double seconds) {
    if (seconds <= 0) return;
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& layer = layers_[l];
        if (layer.state < 0) continue;
        const double length = stateAt(l).clip->length;
        // The cap holds a state without a successor on its last pose.
        layer.progress = std::min(layer.progress + seconds * rate(l), length);
    }
}

void Animator::advance(float dt) {
    if (!running()) return;
    advancing_ = true;
    // Zero time still goes through the loop, which lets events at time 0 fire.
    double budget = dt > 0 ? double(dt) : 0.0;
    for (int count = 0;; ++count) {
        int first = -1;
        double soonest = kNever;
        Happening what = Happening::None;
        for (int l = 0; l < layerCount(); ++l) {
            double when = kNever;
            const Happening h = nextHappening(size_t(l), when);
            // Strictly less leaves a tie with the lower layer and drops moments at kNever.
            if (h != Happening::None && when < soonest) {
                soonest = when;
                first = l;
                what = h;
            }
        }
        if (count >= kMaxHappeningsPerFrame && !warnedFlood_) {
            warnedFlood_ = true;
            logWarning("Animator on '" + gameObject().path() + "': over " +
                       std::to_string(kMaxHappeningsPerFrame) +
                       " events and state changes in one frame; are empty states chained in a "
                       "circle, or a looping clip very short?");
        }
        // A moment exactly at the budget is still handled in this frame. At the limit, events
        // passed over by the last move stay pending and come due at once in the next step.
        if (first < 0 || soonest > budget || count >= kMaxHappeningsPerFrame) {
            moveAll(budget);
            break;
        }
        // With 0.25 seconds to spend and an end 0.1 away, the layers move 0.1 and the next state
        // receives the remaining 0.15.
        moveAll(soonest);
        budget -= soonest;
        LayerRun& layer = layers_[size_t(first)];
        const StateRun& run = layer.states[size_t(layer.state)];
        // Land exactly on the moment, whatever the rounding of the sums above.
        layer.progress = what == Happening::Event
                             ? std::max(layer.progress, double(run.eventAt[layer.nextEvent]))
                             : double(stateAt(size_t(first)).clip->length);
        if (!writePose()) break;
        if (what == Happening::Event)
            fireEvent(first);
        else
            endState(first);
        if (!running()) break;
    }
    if (running()) writePose();
    advancing_ = false;
}

void Animator::fireEvent(int layer) {
    LayerRun& run = layers_[size_t(layer)];
    const std::string& function = *run.states[size_t(run.state)].eventFunction[run.nextEvent];
    // Done before the call, because the operation may play() a state and reset nextEvent to 0;
    // adding afterwards would skip that state's first event.
    ++run.nextEvent;
    // insert runs only when no component answered, and its result limits the warning to once per
    // name until the next build.
    if (AnimationEvents::send(gameObject(), function) == 0 && warnedEvents_.insert(function).second)
        logWarning("animation event '" + function + "' on '" + gameObject().path() +
                   "': no component of the object registered that operation");
}

void Animator::endState(int layer) {
    LayerRun& run = layers_[size_t(layer)];
    const AnimatorState& state = stateAt(size_t(layer));
    if (state.loop) {
        run.progress = 0;
        ++run.passes;
        run.nextEvent = 0;
        return;
    }
    const uint32_t plays = run.plays;
    // Taken before the hooks, so each hook gets the same info even if an earlier one called
    // play().
    const StateInfo info = currentStateInfo(layer);
    // The list is chosen once, so the ending state's remaining hooks still run after one of them
    // calls play().
    for (const auto& behaviour : run.states[size_t(run.state)].behaviours) {
        behaviour->onStateExit(*this, info, layer);
        if (!running()) return;
    }
    // A different count means a state was started on this layer during the hooks, and that state
    // stands.
    if (layers_[size_t(layer)].plays == plays) enterState(layer, state.next);
}

}  // namespace engine
