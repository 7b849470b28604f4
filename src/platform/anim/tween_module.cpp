/*
 * Runs tweens and sequences out of one pool of reusable slots. create takes a slot and appends its
 * handle to order_, advanceTweens walks that list, and advanceTween or advanceSequence moves an
 * item on and releases its slot at the end. A tween inside a sequence is driven by that sequence,
 * with time counted from its step's start. Setters and callbacks are game code that may create or
 * kill items, so handles are looked up again after them.
 */
#include "platform/anim/tween_module.h"

#include <algorithm>
#include <cassert>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace engine {
namespace {

// Slack for float time sums: 30 frames of 1/30 s must end a 1 s tween on the 30th frame.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

// Generations start high for every run, so a handle kept from an earlier engine never
// resolves to a tween of this one.
TweenModule::TweenModule() : firstGeneration_(uint32_t(Engine::runId() << 20)) {
    setCapacity(tweenCapacity_, sequenceCapacity_);
}

// create counts the generation up before use, so the first handle of a slot carries
// firstGeneration_ + 1.
void TweenModule::addSlot() {
    free_.push_back(uint32_t(slots_.size()));
    slots_.emplace_back();
    slots_.back().generation = firstGeneration_;
}

TweenModule& TweenModule::current() {
    auto* m = Engine::current().module<TweenModule>();
    assert(m && "no TweenModule: engine.addModule(std::make_unique<engine::TweenModule>())");
    return *m;
}

// A handle resolves while its slot is live and the generations match, so one kept past release
// stays dead even when the slot is reused.
TweenModule::Slot* TweenModule::find(TweenId id) {
    if (id.isNone() || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.live && s.generation == id.generation ? &s : nullptr;
}

const TweenModule::Slot* TweenModule::find(TweenId id) const {
    return const_cast<TweenModule*>(this)->find(id);
}

// The pool does not shrink: smaller figures lower the limits that create warns about, but the
// slots stay. Tweens and sequences draw from the same slots.
void TweenModule::setCapacity(int tweens, int sequences) {
    tweenCapacity_ = std::max(tweens, 1);
    sequenceCapacity_ = std::max(sequences, 1);
    const size_t wanted = size_t(tweenCapacity_) + size_t(sequenceCapacity_);
    while (slots_.size() < wanted) addSlot();
}

void TweenModule::message(LogLevel level, const std::string& text) const {
    if (level >= logLevel_) log(level, "tweens: " + text);
}

// Capacity decides when to warn, not whether to create: with a capacity of 8, the ninth live tween
// raises it to 16, logs, and is created all the same.
TweenId TweenModule::create(Kind kind, const GameObject* owner, ObjectId guard, float duration) {
    int& live = kind == Kind::Sequence ? liveSequences_ : liveTweens_;
    int& capacity = kind == Kind::Sequence ? sequenceCapacity_ : tweenCapacity_;
    if (++live > capacity) {
        capacity *= 2;
        message(LogLevel::Warning, std::string(kind == Kind::Sequence ? "sequence" : "tween") +
                                       " capacity exceeded, grown to " + std::to_string(capacity) +
                                       "; raise Tweens::setCapacity");
    }
    if (free_.empty()) addSlot();
    const uint32_t index = free_.back();
    free_.pop_back();
    Slot& s = slots_[index];
    // Read before the reset below wipes it. Counting up makes older handles to this slot stale,
    // and a wrap skips 0.
    const uint32_t generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s = Slot{};
    s.generation = generation;
    s.live = true;
    s.kind = kind;
    s.owner = owner ? owner->id() : ObjectId{};
    s.guard = guard;
    s.createdFrame = Time::frameCount();
    s.duration = std::max(duration, 0.0f);
    const TweenId id{index, generation};
    order_.push_back(id);
    return id;
}

// A second call on the same slot does nothing, which keeps the live counts right and the index
// from entering free_ twice.
void TweenModule::release(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    s.live = false;
    --(s.kind == Kind::Sequence ? liveSequences_ : liveTweens_);
    // Drop the callbacks now: they may hold resources of the game.
    s.get = nullptr;
    s.set = nullptr;
    s.onComplete = nullptr;
    s.steps.clear();
    free_.push_back(index);
}

// A sequence takes its remaining tweens with it; finished ones no longer resolve and are passed
// over. onComplete is dropped without being called.
void TweenModule::killSlot(uint32_t index) {
    Slot& s = slots_[index];
    if (s.kind == Kind::Sequence) {
        const std::vector<Step> steps = std::move(s.steps);
        for (const Step& step : steps)
            if (find(step.tween)) release(step.tween.index);
    }
    release(index);
}

// Runs when the delay is over, not at creation, so a tween that follows another starts from where
// the first one left the object.
void TweenModule::capture(Slot& s) {
    GameObject* go = static_cast<GameObject*>(resolveObject(s.owner));
    switch (s.kind) {
        case Kind::WorldPosition:
            s.fromV = go->transform().position();
            break;
        case Kind::LocalPosition:
            s.fromV = go->transform().localPosition();
            break;
        case Kind::WorldRotation:
            s.fromQ = go->transform().rotation();
            break;
        case Kind::LocalRotation:
            s.fromQ = go->transform().localRotation();
            break;
        case Kind::LocalScale:
            s.fromV = go->transform().localScale();
            break;
        case Kind::Float:
            s.fromF = s.get();
            break;
        case Kind::Sequence:
            break;
    }
}

// At the end the target itself is written, so no rounding from the interpolation remains.
void TweenModule::apply(Slot& s, float eased, bool atEnd) {
    GameObject* go = static_cast<GameObject*>(resolveObject(s.owner));
    const glm::vec3 v = atEnd ? s.toV : s.fromV + (s.toV - s.fromV) * eased;
    switch (s.kind) {
        case Kind::WorldPosition:
            go->transform().setPosition(v);
            break;
        case Kind::LocalPosition:
            go->transform().setLocalPosition(v);
            break;
        case Kind::WorldRotation:
            go->transform().setRotation(atEnd ? s.toQ : glm::slerp(s.fromQ, s.toQ, eased));
            break;
        case Kind::LocalRotation:
            go->transform().setLocalRotation(atEnd ? s.toQ : glm::slerp(s.fromQ, s.toQ, eased));
            break;
        case Kind::LocalScale:
            go->transform().setLocalScale(v);
            break;
        case Kind::Float:
            s.set(atEnd ? s.toF : s.fromF + (s.toF - s.fromF) * eased);
            break;
        case Kind::Sequence:
            break;
    }
}

// Takes the total elapsed time, not a time step, so that a sequence can drive the tween by its own
// clock. Returns true once the tween is gone, whether it finished, was killed or lost its owner or
// guard; just a finish calls onComplete.
bool TweenModule::advanceTween(uint32_t index, double elapsed) {
    Slot& s = slots_[index];
    const TweenId id{index, s.generation};
    s.elapsed = elapsed;
    if (!resolveObject(s.guard) || !resolveObject(s.owner)) {
        release(index);
        return true;
    }
    if (elapsed + kTimeEpsilon < s.delay) return false;
    if (!s.started) {
        s.started = true;
        capture(s);
    }
    const double run = elapsed - s.delay;
    // A duration of 0 is at its end at once, which keeps the division below from being by zero.
    // run can lie slightly below 0 because of the slack above; ease clamps that to 0.
    const bool atEnd = run + kTimeEpsilon >= s.duration;
    apply(s, atEnd ? 1.0f : ease(s.ease, float(run / s.duration)), atEnd);
    // A float setter is game code: it may have killed this very tween.
    Slot* after = find(id);
    if (!after) return true;
    if (!atEnd) return false;
    // Moved out before release clears it and called last, so the callback finds the tween already
    // gone and may start a new one in the same slot.
    std::function<void()> done = std::move(after->onComplete);
    release(index);
    if (done) done();
    return true;
}

// A joined step starts together with the step before it, any other at the latest end so far. Steps
// of 1 s, 2 s joined and 1 s start at 0, 0 and 2, and the sequence ends at 3. A tween that is
// already gone takes no time.
void TweenModule::layOut(Slot& seq) {
    double end = 0, lastStart = 0;
    for (Step& step : seq.steps) {
        double length = 0;
        if (step.type == Step::Type::Tween) {
            if (const Slot* t = find(step.tween)) length = t->delay + t->duration;
        } else if (step.type == Step::Type::Interval) {
            length = step.length;
        }
        step.at = step.joined ? lastStart : end;
        lastStart = step.at;
        end = std::max(end, step.at + length);
    }
    seq.end = end;
}

// Runs the steps that are due in list order within one call, so a long frame can pass several. A
// tween gets the time since its own start: local time 2.5 with a step at 2 hands it 0.5.
bool TweenModule::advanceSequence(uint32_t index, double elapsed) {
    const TweenId id{index, slots_[index].generation};
    Slot& seq = slots_[index];
    seq.elapsed = elapsed;
    const double local = elapsed - seq.delay;
    if (local + kTimeEpsilon < 0) return false;
    if (!seq.started) {
        seq.started = true;
        layOut(seq);
    }
    for (size_t k = 0;; ++k) {
        // Callbacks and tween setters are game code: look the sequence up again each time.
        Slot* s = find(id);
        if (!s) return true;
        if (k >= s->steps.size()) break;
        Step& step = s->steps[k];
        if (step.done || local + kTimeEpsilon < step.at) continue;
        switch (step.type) {
            case Step::Type::Interval:
                step.done = true;
                break;
            case Step::Type::Callback: {
                step.done = true;
                // Copied, because the callback may kill the sequence and with it the step that
                // holds the action.
                const std::function<void()> action = step.action;
                if (action) action();
                break;
            }
            case Step::Type::Tween: {
                const TweenId tween = step.tween;
                const double at = step.at;
                // A tween killed on its own counts as finished, or the sequence could never end.
                const bool finished = !find(tween) || advanceTween(tween.index, local - at);
                if (Slot* again = find(id); again && finished) again->steps[k].done = true;
                break;
            }
        }
    }
    // The loop ended right after a successful lookup, with no game code in between, so the slot
    // still belongs to this sequence.
    Slot& s = slots_[index];
    if (local + kTimeEpsilon < s.end) return false;
    for (const Step& step : s.steps)
        if (!step.done) return false;
    std::function<void()> done = std::move(s.onComplete);
    release(index);
    if (done) done();
    return true;
}

void TweenModule::advanceTweens(float dt) {
    const uint64_t frame = Time::frameCount();
    // Items created during this pass (by completions) are appended and wait for next frame.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        const TweenId id = order_[i];
        const Slot* s = find(id);
        // A tween in a sequence gets its time from there; advancing it here as well would count it
        // twice.
        if (!s || s->inSequence || s->createdFrame == frame) continue;
        const double elapsed = s->elapsed + double(dt);
        if (s->kind == Kind::Sequence)
            advanceSequence(id.index, elapsed);
        else
            advanceTween(id.index, elapsed);
    }
    // Removal waits until the pass is over, so the indices used above stay valid while callbacks
    // create or kill items.
    std::erase_if(order_, [this](TweenId id) {
        const Slot* s = find(id);
        return !s || s->inSequence;
    });
}

bool TweenModule::addToSequence(TweenId sequence, Tween tween, bool joined) {
    Slot* seq = find(sequence);
    if (!seq) return false;
    // layOut runs once, at the start, so a step added later would get no place in time.
    if (seq->started) {
        message(LogLevel::Error, "a sequence cannot grow once it has started");
        return false;
    }
    Slot* t = find(tween.id());
    if (!t || t->kind == Kind::Sequence || t->inSequence || t->started) {
        message(LogLevel::Error,
                "only a fresh tween that is in no other sequence can join a sequence");
        return false;
    }
    t->inSequence = true;
    Step step;
    step.type = Step::Type::Tween;
    step.joined = joined;
    step.tween = tween.id();
    seq->steps.push_back(std::move(step));
    return true;
}

// One matching tween that is still live takes its whole sequence along, including tweens of other
// owners, and the sequence counts as one.
int TweenModule::kill(ObjectId owner) {
    int killed = 0;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.live || s.inSequence) continue;
        bool hit = s.kind != Kind::Sequence && s.owner == owner;
        if (s.kind == Kind::Sequence)
            for (const Step& step : s.steps)
                if (const Slot* t = find(step.tween); t && t->owner == owner) hit = true;
        if (hit) {
            killSlot(i);
            ++killed;
        }
    }
    return killed;
}

// Tweens inside a sequence go with it and are not counted, which matches activeCount.
int TweenModule::killAll() {
    int killed = 0;
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live && !slots_[i].inSequence) {
            killSlot(i);
            ++killed;
        }
    return killed;
}

int TweenModule::activeCount() const {
    int n = 0;
    for (const Slot& s : slots_)
        if (s.live && !s.inSequence) ++n;
    return n;
}

}  // namespace engine
