#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "platform/anim/easing.h"
#include "platform/core/log.h"

namespace engine {

class Component;
class GameObject;

// Identity of a tween or sequence inside the tween module; zero is "none". A finished or
// killed tween's id never resolves again.
struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool isNone() const { return generation == 0; }
    friend constexpr bool operator==(TweenId, TweenId) = default;
};

// Handle to one tween. Settings made on it right after creation apply from its first
// advance (the tween step of the next frame). Every call on a handle whose tween has finished
// or was killed does nothing, so handles may be kept freely.
class Tween {
  public:
    Tween() = default;
    explicit Tween(TweenId id) : id_(id) {}

    Tween& setEase(Ease curve);
    // Seconds of game time to wait before the tween starts; its start value is read when the
    // delay is over, not at creation.
    Tween& setDelay(float seconds);
    // Runs once, right after the tween wrote its end value, inside the tween step.
    Tween& onComplete(std::function<void()> action);
    // Still waiting or running.
    bool isActive() const;
    // Stops where it is; the completion does not run.
    void kill();
    TweenId id() const { return id_; }

  private:
    TweenId id_;
};

// A chain of tweens, pauses and callbacks played one after another (or side by side with
// join). Build it completely in the frame it is created; the tweens added to it no longer run
// on their own: the sequence drives them, each one starting when its turn comes.
class Sequence {
  public:
    Sequence() = default;
    explicit Sequence(TweenId id) : id_(id) {}

    // Starts the tween once everything appended before has finished.
    Sequence& append(Tween tween);
    // Starts the tween together with the item appended last.
    Sequence& join(Tween tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> action);
    Sequence& setDelay(float seconds);
    // Runs once after the last item has finished.
    Sequence& onComplete(std::function<void()> action);
    bool isActive() const;
    // Stops the sequence and every tween in it; no completion runs.
    void kill();
    TweenId id() const { return id_; }

  private:
    TweenId id_;
};

// Tweens of transforms and of any float, advanced by the TweenModule in game time (scaled by
// the time scale) at the tween step of the frame, after tasks and before animation players.
//
// Timing: a tween created during frame N (in a per-frame hook, a task, or a completion that
// runs inside the tween step) is first advanced in frame N + 1, by that frame's game time;
// a tween of d seconds created between frames therefore ends after exactly d seconds of game
// time. The end value is written exactly, then the completion runs.
//
// Several tweens may drive the same property: starting one does not stop another (both run,
// the one created later writes last). Tweens keep running on inactive objects. A tween whose
// target object (or target component) has been destroyed stops silently, without completion.
// Main thread only; requires a TweenModule on the running engine.
class Tweens {
  public:
    // Tweens an object's world position, local position, world or local rotation (the target
    // as Euler degrees; the rotation turns the shortest way), and local scale. Easing default:
    // Ease::OutQuad.
    static Tween move(GameObject& target, const glm::vec3& worldPosition, float duration);
    static Tween moveLocal(GameObject& target, const glm::vec3& localPosition, float duration);
    static Tween rotate(GameObject& target, const glm::vec3& worldEuler, float duration);
    static Tween rotateLocal(GameObject& target, const glm::vec3& localEuler, float duration);
    static Tween scale(GameObject& target, const glm::vec3& localScale, float duration);
    // Tweens any float through a getter and a setter (a camera's orthographic size, a
    // colour's alpha...). The tween belongs to target: it is killed with the object's tweens
    // and stops when target is destroyed; get and set must stay valid as long as target lives.
    static Tween to(GameObject& target, std::function<float()> get, std::function<void(float)> set,
                    float endValue, float duration);
    // The same, stopping when the component is destroyed; killed with its object's tweens.
    static Tween to(Component& target, std::function<float()> get, std::function<void(float)> set,
                    float endValue, float duration);

    static Sequence sequence();

    // Kills every tween whose target is this object or one of its components, and every
    // sequence holding such a tween. No completion runs. Returns the number of tweens and
    // sequences killed.
    static int kill(const GameObject& target);
    // Kills every tween and sequence of the game.
    static int killAll();
    // Running tweens and sequences (a tween inside a sequence counts with its sequence).
    static int activeCount();

    // Sizes the pools up front. Going beyond a capacity still works: the pool grows and a
    // warning asks for a larger setting.
    static void setCapacity(int tweens, int sequences);
    // Messages of the tween library below this level are dropped (default: Warning).
    static void setLogLevel(LogLevel level);
};

}  // namespace engine
