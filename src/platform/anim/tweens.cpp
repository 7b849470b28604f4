/*
 * Turns calls on tween and sequence handles into changes to slots held by the current TweenModule.
 * A handle carries just a TweenId, looked up afresh when used, so a setting made on a finished or
 * killed tween finds no slot and changes nothing. The tween factories create a slot first and then
 * store its end value; the start value is read later, when the tween starts. Steps join a sequence
 * only before it starts.
 */
#include "platform/anim/tweens.h"

#include "platform/anim/tween_module.h"
#include "platform/core/game_object.h"

namespace engine {

// --- Tween -------------------------------------------------------------------------------

Tween& Tween::setEase(Ease curve) {
    if (auto* s = TweenModule::current().find(id_)) s->ease = curve;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    // A negative or NaN delay fails the comparison and is stored as 0, so setDelay(-2) adds no
    // wait.
    if (auto* s = TweenModule::current().find(id_)) s->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> action) {
    if (auto* s = TweenModule::current().find(id_)) s->onComplete = std::move(action);
    return *this;
}

bool Tween::isActive() const {
    return TweenModule::current().find(id_) != nullptr;
}

void Tween::kill() {
    TweenModule& m = TweenModule::current();
    // killSlot takes a bare index without a generation, so find must first confirm that the handle
    // is still current; otherwise an old handle could stop a newer tween that took over the slot.
    if (m.find(id_)) m.killSlot(id_.index);
}

// --- Sequence ----------------------------------------------------------------------------

Sequence& Sequence::append(Tween tween) {
    TweenModule::current().addToSequence(id_, tween, false);
    return *this;
}

Sequence& Sequence::join(Tween tween) {
    TweenModule::current().addToSequence(id_, tween, true);
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    // Start times are laid out once, when the sequence starts, so a step pushed later would have
    // none; a started sequence ignores the call.
    if (auto* s = TweenModule::current().find(id_); s && !s->started) {
        TweenModule::Step step;
        step.type = TweenModule::Step::Type::Interval;
        step.length = seconds > 0 ? seconds : 0;
        s->steps.push_back(std::move(step));
    }
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> action) {
    if (auto* s = TweenModule::current().find(id_); s && !s->started) {
        TweenModule::Step step;
        step.type = TweenModule::Step::Type::Callback;
        step.action = std::move(action);
        s->steps.push_back(std::move(step));
    }
    return *this;
}

Sequence& Sequence::setDelay(float seconds) {
    if (auto* s = TweenModule::current().find(id_)) s->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Sequence& Sequence::onComplete(std::function<void()> action) {
    if (auto* s = TweenModule::current().find(id_)) s->onComplete = std::move(action);
    return *this;
}

bool Sequence::isActive() const {
    return TweenModule::current().find(id_) != nullptr;
}

void Sequence::kill() {
    TweenModule& m = TweenModule::current();
    if (m.find(id_)) m.killSlot(id_.index);
}

// --- Tweens ------------------------------------------------------------------------------

Tween Tweens::move(GameObject& target, const glm::vec3& worldPosition, float duration) {
    TweenModule& m = TweenModule::current();
    const TweenId id = m.create(TweenModule::Kind::WorldPosition, &target, target.id(), duration);
    // The id was created one line earlier and nothing has run since to release it, so the result
    // of find is used without a null check.
    m.find(id)->toV = worldPosition;
    return Tween(id);
}

Tween Tweens::moveLocal(GameObject& target, const glm::vec3& localPosition, float duration) {
    TweenModule& m = TweenModule::current();
    const TweenId id = m.create(TweenModule::Kind::LocalPosition, &target, target.id(), duration);
    m.find(id)->toV = localPosition;
    return Tween(id);
}

Tween Tweens::rotate(GameObject& target, const glm::vec3& worldEuler, float duration) {
    TweenModule& m = TweenModule::current();
    const TweenId id = m.create(TweenModule::Kind::WorldRotation, &target, target.id(), duration);
    // The end is kept as an orientation, not as angles: a yaw of 370 degrees ends exactly where 10
    // does, so full extra turns are lost.
    m.find(id)->toQ = quatFromEuler(worldEuler);
    return Tween(id);
}

Tween Tweens::rotateLocal(GameObject& target, const glm::vec3& localEuler, float duration) {
    TweenModule& m = TweenModule::current();
    const TweenId id = m.create(TweenModule::Kind::LocalRotation, &target, target.id(), duration);
    m.find(id)->toQ = quatFromEuler(localEuler);
    return Tween(id);
}

Tween Tweens::scale(GameObject& target, const glm::vec3& localScale, float duration) {
    TweenModule& m = TweenModule::current();
    const TweenId id = m.create(TweenModule::Kind::LocalScale, &target, target.id(), duration);
    m.find(id)->toV = localScale;
    return Tween(id);
}

Tween Tweens::to(GameObject& target, std::function<float()> get, std::function<void(float)> set,
                 float endValue, float duration) {
    TweenModule& m = TweenModule::current();
    const TweenId id = m.create(TweenModule::Kind::Float, &target, target.id(), duration);
    auto* s = m.find(id);
    s->get = std::move(get);
    s->set = std::move(set);
    s->toF = endValue;
    return Tween(id);
}

Tween Tweens::to(Component& target, std::function<float()> get, std::function<void(float)> set,
                 float endValue, float duration) {
    TweenModule& m = TweenModule::current();
    // Owner and guard differ here: the game object is the owner, so kill(object) reaches this
    // tween, while the component is the guard, so destroying it alone also stops the tween.
    const TweenId id =
        m.create(TweenModule::Kind::Float, &target.gameObject(), target.id(), duration);
    auto* s = m.find(id);
    s->get = std::move(get);
    s->set = std::move(set);
    s->toF = endValue;
    return Tween(id);
}

Sequence Tweens::sequence() {
    // A sequence starts with no owner, no guard and a duration of 0; its length comes from its
    // steps once they are laid out.
    return Sequence(
        TweenModule::current().create(TweenModule::Kind::Sequence, nullptr, ObjectId{}, 0));
}

int Tweens::kill(const GameObject& target) {
    return TweenModule::current().kill(target.id());
}

int Tweens::killAll() {
    return TweenModule::current().killAll();
}

int Tweens::activeCount() {
    return TweenModule::current().activeCount();
}

void Tweens::setCapacity(int tweens, int sequences) {
    TweenModule::current().setCapacity(tweens, sequences);
}

void Tweens::setLogLevel(LogLevel level) {
    // The level is stored in the module, so a new TweenModule begins at Warning again.
    TweenModule::current().logLevel_ = level;
}

}  // namespace engine
