#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/anim/state_behaviour.h"
#include "platform/core/component.h"
#include "platform/core/pose_driver.h"
#include "platform/core/ref.h"

namespace engine {

class Animatable;

// Animation player ("Animator" in templates): plays an AnimatorController on its object and
// the object's descendants.
//
//   { "type": "Animator", "controller": "Animators/Player", "speed": 1,
//     "unscaledTime": false }
//
// The frame. At the animation step (after tweens, before rendering) every player that is
// enabled, whose object is active in the hierarchy and that has a controller advances every
// layer by the frame's game time (real time with unscaledTime) times `speed`. What happens
// inside that time is handled in time order, across all layers:
//   - An event fires when the playhead reaches its time. An event at time 0 fires on the
//     first step after the state began (even when no time passes); one at the clip's end
//     fires as the end is reached.
//   - A state that is not looping and has a next state ends when its playhead reaches the
//     end of its clip: first the events at the end fire, then the onStateExit hooks of its
//     behaviours run, in their order, while the ending state is still the current state of
//     its layer; then the layer moves to the next state, which begins at once and plays on
//     with the time left in the frame. A play() made inside a hook replaces that move.
//   - A looping state starts its next pass (its events fire again); it never ends by itself.
//   - A state without a next state stays on its last pose; it never exits.
// Two things at the same moment: the lower layer's first; within a layer, events before the
// end. Before each event and each end, the pose of that moment is written, so hooks and
// events see the hierarchy where the animation has it; the pose is written again at the end
// of the step. An event or hook that switches the player off or deactivates its object ends
// the step at once: nothing more fires. Layers write their poses in layer order (a later
// layer wins on a property both animate); states change without blending.
//
// The throw (how the player character's controller is laid out): layer 0 plays the body
// animation, "Throw" (its clip holds the release event RecordThrow) and "Throw_Rev", both
// moving on to "Idle". Layer 1 has states of the same names whose clips end at the moment the
// ball leaves the hand (before the release event) and carry the hook behaviour; they return
// to an empty state. play("Throw") starts both layers; layer 1's "Throw" ends first and its
// hook runs while layer 0 is in "Throw"; the release event fires later while layer 0 is still
// in "Throw"; then layer 0 moves to "Idle". play("Throw_Rev") runs its hook the same way
// while layer 0 is in "Throw_Rev", then layer 0 reaches "Idle".
//
// Events call operations on the components of the player's object (AnimationEvents).
//
// Switching on. When the player is enabled or its object activated, every layer restarts
// at its entry state, except a layer on which play() was called while the player was off
// (also before its object was first active).
// Curve targets (paths of child names) are looked up then and when the controller is set;
// a path that names nothing is skipped. Switched off (or inactive), a player neither poses
// nor fires anything, and animation-driven physics bodies under it are simulated
// (PoseDriver).
//
// Main thread only. Requires an AnimationModule on the running engine.
class Animator final : public Component, public PoseDriver {
  public:
    Animator();
    ~Animator() override;

    void readFields(FieldReader& r) override;

    // Sets the controller and restarts every layer at its entry state. Not from inside a
    // hook or event of this player.
    void setController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Starts the state from its beginning, also when it is the current state: on the given
    // layer, or with layer -1 on every layer that has a state of that name. Takes effect at
    // once (currentStateName reads it); the state cut short runs no exit hooks. A name that no
    // layer has logs a warning and changes nothing.
    void play(std::string_view state, int layer = -1);
    bool hasState(std::string_view state, int layer = 0) const;

    int layerCount() const { return int(layers_.size()); }
    // The current state of the layer; empty when there is no controller or no such layer.
    std::string_view currentStateName(int layer = 0) const;
    float normalizedTime(int layer = 0) const;
    StateInfo currentStateInfo(int layer = 0) const;

    // Multiplies the time of every layer (0 freezes the player; never negative).
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed > 0 ? speed : 0; }
    bool unscaledTime() const { return unscaledTime_; }
    void setUnscaledTime(bool unscaled) { unscaledTime_ = unscaled; }

    // Enabled, active in the hierarchy and holding a controller.
    bool posesHierarchy() const override;

    // The animation step for this player; called by AnimationModule.
    void advance(float dt);

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    // One animated property of one target object.
    struct Binding {
        ClipProperty property = ClipProperty::LocalPosition;
        Ref<GameObject> target;
        const ClipCurve* curve = nullptr;  // all properties but rotations
        Ref<Component> component;          // channels
        Animatable* animatable = nullptr;  // valid while component resolves
        // Rotations: the curves of a state that turn one target are written together, one
        // curve (or none) per Euler axis, reading that value of the curve.
        std::array<const ClipCurve*, 3> axisCurve{};
        std::array<int, 3> axisValue{};
        size_t memory = 0;  // index in eulerMemory_
    };
    // The Euler angles last written to a turned target. Axes a curve does not drive keep
    // these, so that a pitch past 90 degrees is not read back from the rotation (which would
    // give other, equivalent angles); if something else turned the target since, its
    // angles are read back instead.
    struct EulerMemory {
        Ref<GameObject> target;
        glm::vec3 euler{0};
        glm::quat rotation{1, 0, 0, 0};
        bool wrote = false;
    };
    // What this player keeps for one state of its controller.
    struct StateRun {
        std::vector<Binding> bindings;
        std::vector<std::unique_ptr<StateBehaviour>> behaviours;
        // Event moments as progress through the pass (reversed for negative speeds), sorted.
        std::vector<float> eventAt;
        std::vector<const std::string*> eventFunction;
    };
    struct LayerRun {
        int state = -1;
        double progress = 0;   // clip seconds into the current pass, 0 .. length
        uint32_t passes = 0;   // finished passes of a looping state
        size_t nextEvent = 0;  // first event of this pass still to fire
        uint32_t plays = 0;    // grows on every change of state
        bool restartOnEnable = true;
        std::vector<StateRun> states;
    };
    enum class Happening { None, Event, End };

    void build();
    void bindTargets();
    void bind(std::vector<Binding>& bindings, const ClipCurve& curve, GameObject& target);
    void enterState(int layer, int state);
    // The current state of a layer that has one.
    const AnimatorState& stateAt(size_t layer) const;
    // Clip seconds per second of player time.
    double rate(size_t layer) const;
    // Seconds of player time until the layer's next event or end, and which it is.
    Happening nextHappening(size_t layer, double& when) const;
    void moveAll(double seconds);
    // Write the pose of every layer; false when that switched the player off.
    bool writePose();
    void writeBinding(Binding& b, float clipTime);
    void writeRotation(Binding& b, float clipTime);
    void fireEvent(int layer);
    void endState(int layer);
    bool running() const { return isActiveAndEnabled() && controller_ != nullptr; }
    const AnimatorState* stateOf(int layer) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<LayerRun> layers_;
    float speed_ = 1;
    bool unscaledTime_ = false;
    bool attached_ = false;  // awake ran
    bool built_ = false;     // layers_ made for controller_
    bool advancing_ = false;
    bool warnedFlood_ = false;
    std::vector<EulerMemory> eulerMemory_;
    std::set<std::string, std::less<>> warnedEvents_;
};

}  // namespace engine
