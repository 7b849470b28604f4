/*
 * Holds a body's settings and hands them to a Bullet body that exists from construction on,
 * whether or not a world has taken it in. Velocities, constraints and gravity therefore go
 * straight to Bullet even before the component is enabled. Mass, forces and the kinematic switch
 * are only noted here, for the world to pick up in its next sync or step. Waking and sleeping act
 * only on a dynamic body that is in the world.
 */
#include "platform/physics/rigid_body.h"

#include "platform/core/game_object.h"
#include "platform/core/pose_driver.h"
#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"

namespace engine {
namespace {

// A body not registered with a world reads default settings, so its setters and getters work
// before it is enabled.
const PhysicsSettings& settingsOf(const BodyState& s) {
    static const PhysicsSettings defaults;
    return s.world ? s.world->settings() : defaults;
}

}  // namespace

GLIMMET_REGISTER_COMPONENT(RigidBody, "RigidBody");

RigidBody::RigidBody() : state_(std::make_unique<BodyState>()) {
    BodyState& s = *state_;
    s.tag.body = this;
    s.compound = std::make_unique<btCompoundShape>(true, 0);
    s.motion = std::make_unique<TargetMotionState>();
    btRigidBody::btRigidBodyConstructionInfo info(mass_, s.motion.get(), s.compound.get(),
                                                  s.inertia * (0.1f * mass_));
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    s.body = std::make_unique<btRigidBody>(info);
    // The tag lives in the heap-allocated state, so its address holds as long as the Bullet body
    // does.
    s.body->setUserPointer(&s.tag);
    // Gravity is set per body (useGravity), never copied from the world.
    s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
}

// Bullet must let go of the body before state_ frees it. After onDisable the world pointer is null
// and nothing is left to do.
RigidBody::~RigidBody() {
    if (state_->world) state_->world->removeBody(*this);
}

void RigidBody::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::find())
        world->addBody(*this);
    else
        warnNoPhysicsWorld("RigidBody");
}

void RigidBody::onDisable() {
    if (state_->world) state_->world->removeBody(*this);
}

void RigidBody::onDestroy() {
    onDisable();
}

void RigidBody::setMass(float mass) {
    // The floor keeps the divisions in addForce finite and the body dynamic, as Bullet treats mass
    // 0 as static. Both 0 and -5 become 1e-6.
    mass_ = mass < 1e-6f ? 1e-6f : mass;
    state_->massDirty = true;
}

void RigidBody::setUseGravity(bool use) {
    useGravity_ = use;
    BodyState& s = *state_;
    s.body->setGravity(use ? toBt(settingsOf(s).gravity) : btVector3(0, 0, 0));
    // A sleeping body would not notice the new gravity and would hang where it is.
    if (use && s.inWorld && !s.kinematic) s.body->activate(true);
}

bool RigidBody::followsTransform() const {
    return animationDriven_ ? isPosedByDriver(gameObject()) : isKinematic_;
}

// A factor of 0 locks an axis and 1 leaves it free: FreezePositionY gives linear (1, 0, 1). The
// factors act on forces and impulses only, so the present velocities are multiplied too; (2, 3, 0)
// becomes (2, 0, 0), where otherwise the body would keep drifting along y.
void RigidBody::setConstraints(uint32_t constraints) {
    constraints_ = constraints;
    const auto free = [constraints](uint32_t bit) { return constraints & bit ? 0.0f : 1.0f; };
    const btVector3 linear(free(FreezePositionX), free(FreezePositionY), free(FreezePositionZ));
    const btVector3 angular(free(FreezeRotationX), free(FreezeRotationY), free(FreezeRotationZ));
    btRigidBody& body = *state_->body;
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
}

glm::vec3 RigidBody::velocity() const {
    return isSleeping() ? glm::vec3(0.0f) : toGlm(state_->body->getLinearVelocity());
}

void RigidBody::setVelocity(const glm::vec3& velocity) {
    // Frozen axes are masked out here because Bullet stores a velocity as given.
    state_->body->setLinearVelocity(toBt(velocity) * state_->body->getLinearFactor());
    wakeUp();
}

glm::vec3 RigidBody::angularVelocity() const {
    return isSleeping() ? glm::vec3(0.0f) : toGlm(state_->body->getAngularVelocity());
}

void RigidBody::setAngularVelocity(const glm::vec3& angularVelocity) {
    state_->body->setAngularVelocity(toBt(angularVelocity) * state_->body->getAngularFactor());
    wakeUp();
}

float RigidBody::maxAngularVelocity() const {
    // A limit of 0 that was set counts as a limit; only an unset one falls back to the default.
    return maxAngularVelocity_.value_or(settingsOf(*state_).defaultMaxAngularVelocity);
}

// Calls add up until the next step uses them. Mass is divided out at the time of the call, so a
// later setMass does not change what is pending: with mass 2, a force of 10 adds an acceleration
// of 5 and an impulse of 10 a velocity change of 5.
void RigidBody::addForce(const glm::vec3& force, ForceMode mode) {
    BodyState& s = *state_;
    switch (mode) {
        case ForceMode::Force:
            s.pendingAcceleration += force / mass_;
            break;
        case ForceMode::Acceleration:
            s.pendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            s.pendingVelocityChange += force / mass_;
            break;
        case ForceMode::VelocityChange:
            s.pendingVelocityChange += force;
            break;
    }
    wakeUp();
}

bool RigidBody::isSleeping() const {
    const BodyState& s = *state_;
    // A kinematic body, or one outside the world, never counts as asleep, so its velocity getters
    // return what Bullet holds.
    return s.inWorld && !s.kinematic && s.body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
    // Activating also restarts Bullet's sleep timer, so the body stays awake for at least another
    // sleepTime.
    if (state_->inWorld && !state_->kinematic) state_->body->activate(true);
}

void RigidBody::sleep() {
    BodyState& s = *state_;
    if (!s.inWorld || s.kinematic) return;
    s.body->setActivationState(ISLAND_SLEEPING);
    // Cleared so that the body does not resume its old motion when something wakes it.
    s.body->setLinearVelocity(btVector3(0, 0, 0));
    s.body->setAngularVelocity(btVector3(0, 0, 0));
}

glm::vec3 RigidBody::worldCenterOfMass() const {
    const BodyState& s = *state_;
    // Bullet's position dates from the last sync or step; a transform written since then does not
    // show. Outside the world the point is worked out from the transform and the last known body
    // frame.
    if (s.inWorld) return toGlm(s.body->getCenterOfMassPosition());
    return toGlm((worldPose(gameObject()).rigid() * s.principal).getOrigin());
}

void RigidBody::readFields(FieldReader& r) {
    float mass = mass_;
    r("mass", mass);
    setMass(mass);
    r("drag", drag_);
    r("angularDrag", angularDrag_);
    bool gravity = useGravity_;
    r("useGravity", gravity);
    setUseGravity(gravity);
    r("isKinematic", isKinematic_);
    r("animationDriven", animationDriven_);
    // The limit is optional, so it is set only when the field is present; otherwise 0 would
    // replace the world's default.
    if (r.has("maxAngularVelocity")) {
        float limit = 0;
        r("maxAngularVelocity", limit);
        setMaxAngularVelocity(limit);
    }
    uint32_t constraints = constraints_;
    bool freezeAll = false, freezeRotation = false;
    r("constraints", constraints);
    r("freezeAll", freezeAll);
    r("freezeRotation", freezeRotation);
    // The switches only add bits: constraints 4 with freezeRotation (112) gives 116, which locks y
    // movement and all turning.
    if (freezeAll) constraints |= FreezeAll;
    if (freezeRotation) constraints |= FreezeRotation;
    setConstraints(constraints);
}

}  // namespace engine
