#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace engine {

// Owns every tween and sequence of a run and advances them at the tween step of the frame
// (EngineModule::advanceTweens). Add one to the engine:
//     engine.addModule(std::make_unique<engine::TweenModule>());
// Game code talks to it through Tweens and the Tween / Sequence handles (tweens.h).
class TweenModule final : public EngineModule {
  public:
    TweenModule();
    void advanceTweens(float dt) override;

  private:
    friend class Tweens;
    friend class Tween;
    friend class Sequence;

    enum class Kind : uint8_t {
        WorldPosition,
        LocalPosition,
        WorldRotation,
        LocalRotation,
        LocalScale,
        Float,
        Sequence,
    };
    // One item of a sequence, laid out in time when the sequence starts.
    struct Step {
        enum class Type : uint8_t { Tween, Interval, Callback };
        Type type = Type::Tween;
        bool joined = false;  // starts with the item before it
        TweenId tween;
        float length = 0;  // intervals
        std::function<void()> action;
        double at = 0;  // start within the sequence, set by the layout
        bool done = false;
    };
    struct Slot {
        uint32_t generation = 0;
        bool live = false;
        bool started = false;     // start value read (tweens) or layout made (sequences)
        bool inSequence = false;  // driven by a sequence, not by the frame
        Kind kind = Kind::Float;
        Ease ease = Ease::OutQuad;
        ObjectId owner;  // the object whose tweens kill(object) stops
        ObjectId guard;  // the tween stops once this object or component is gone
        uint64_t createdFrame = 0;
        double delay = 0;
        double duration = 0;
        double elapsed = 0;  // including the delay
        glm::vec3 fromV{0}, toV{0};
        glm::quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
        float fromF = 0, toF = 0;
        std::function<float()> get;
        std::function<void(float)> set;
        std::function<void()> onComplete;
        std::vector<Step> steps;  // sequences
        double end = 0;           // sequences: length of the laid-out items
    };

    static TweenModule& current();
    void addSlot();
    Slot* find(TweenId id);
    const Slot* find(TweenId id) const;
    TweenId create(Kind kind, const GameObject* owner, ObjectId guard, float duration);
    void release(uint32_t index);
    void killSlot(uint32_t index);
    // Advance a slot to an elapsed time; true once it has finished or stopped.
    bool advanceTween(uint32_t index, double elapsed);
    bool advanceSequence(uint32_t index, double elapsed);
    void layOut(Slot& sequence);
    void capture(Slot& s);
    void apply(Slot& s, float eased, bool atEnd);
    bool addToSequence(TweenId sequence, Tween tween, bool joined);
    int kill(ObjectId owner);
    int killAll();
    int activeCount() const;
    void setCapacity(int tweens, int sequences);
    void message(LogLevel level, const std::string& text) const;

    std::deque<Slot> slots_;  // a deque: slots stay in place while callbacks add more
    std::vector<uint32_t> free_;
    std::vector<TweenId> order_;  // top-level tweens and sequences in creation order
    int tweenCapacity_ = 200;
    int sequenceCapacity_ = 50;
    int liveTweens_ = 0;
    int liveSequences_ = 0;
    LogLevel logLevel_ = LogLevel::Warning;
    uint32_t firstGeneration_;
};

}  // namespace engine
