/*
 * Simulates a particle effect on the CPU and answers what a renderer needs to draw it. Enabling
 * puts the system on a shared active list and may start emission; each update then ages, moves and
 * removes particles before spawning new ones. Positions and velocities are stored either in object
 * space or in world space, according to the space field, so spawning, gravity and worldPosition
 * must agree on it. Size and colour over life are computed on demand from a particle's age, not
 * stored.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/active_list.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(ParticleSystem, "ParticleSystem");

namespace {

constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 0.01f;

// Evenly spaced keys, linearly interpolated at t in [0, 1].
template <class T>
T sampleKeys(const std::vector<T>& keys, float t, T none) {
    if (keys.empty()) return none;
    if (keys.size() == 1) return keys[0];
    const float x = std::clamp(t, 0.0f, 1.0f) * float(keys.size() - 1);
    // Capping i at the second-last key keeps i + 1 in range at t = 1: three keys give x = 2, i = 1
    // and a weight of 1, which is the last key exactly.
    const size_t i = std::min(size_t(x), keys.size() - 2);
    return glm::mix(keys[i], keys[i + 1], x - float(i));
}

// A [min, max] range given as one number or two.
void readRange(FieldReader& r, std::string_view key, glm::vec2& out) {
    const nlohmann::json* v = r.take(key);
    // With no value, out keeps what it held; a malformed one also leaves it alone but is reported.
    if (!v) return;
    if (v->is_number()) {
        out = glm::vec2(v->get<float>());
    } else if (v->is_array() && v->size() == 2 && (*v)[0].is_number() && (*v)[1].is_number()) {
        out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    } else {
        r.fail(std::string(key), "expected a number or [min, max]");
    }
}

}  // namespace

void ParticleBurst::readFields(FieldReader& r) {
    r("time", time);
    r("count", count);
}

void ParticleSystem::play() {
    // Particles still alive from an earlier run are kept; only the cycle clock and the emission
    // remainder restart.
    playing_ = emitting_ = true;
    time_ = 0;
    toEmit_ = 0;
}

void ParticleSystem::stop(bool clearParticles) {
    playing_ = emitting_ = false;
    if (clearParticles) clear();
}

float ParticleSystem::random01() {
    // xorshift32: each system has its own sequence, so particles never disturb the game's
    // seeded randomness.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return float(rng_ >> 8) / float(1u << 24);
}

void ParticleSystem::spawn() {
    Particle p;
    const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
    // Drawing the cosine uniformly, not the angle, spreads directions evenly over the cone's solid
    // angle instead of crowding them round +y. A spread of 180 gives cosines from 1 down to -1,
    // the whole sphere.
    const float cosTheta = 1 - random01() * (1 - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = random01() * glm::two_pi<float>();
    const glm::vec3 dir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    glm::vec3 start{0};
    if (radius > 0) {
        // The cube root makes points uniform by volume; a plain random radius would bunch them at
        // the centre.
        const float r = radius * std::cbrt(random01());
        const float z = random01() * 2 - 1, a = random01() * glm::two_pi<float>();
        const float s = std::sqrt(std::max(0.0f, 1 - z * z));
        start = glm::vec3(s * std::cos(a), z, s * std::sin(a)) * r;
    }
    const glm::vec3 velocity = dir * randomIn(speed);
    if (space == SimulationSpace::World) {
        p.position = transform().transformPoint(start);
        p.velocity = transform().rotation() * velocity;
    } else {
        p.position = start;
        p.velocity = velocity;
    }
    // The floor keeps age / lifetime defined in sizeOf and colorOf.
    p.lifetime = std::max(randomIn(lifetime), 1e-4f);
    p.startSize = randomIn(size);
    p.startColor = color;
    particles_.push_back(p);
}

void ParticleSystem::emit(int count) {
    // Particles over the cap are dropped, not queued for later.
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) spawn();
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0) return;
    glm::vec3 fall(0, -kGravity * gravity, 0);
    // Local velocities turn with the object, so world down is rotated into its space.
    if (space == SimulationSpace::Local) fall = glm::inverse(transform().rotation()) * fall;
    // Clamped so that a long step stops a particle rather than reversing it: drag 2 over 0.6 s
    // would give -0.2.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, so order is not preserved, and i stays put so that
            // the moved one is processed too.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + fall * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }

    // A zero-length cycle would make every step zero and the loop below endless.
    const float cycle = std::max(duration, kMinDuration);
    float remaining = dt;
    while (emitting_ && remaining > 0) {
        // Steps end at the cycle boundary, so a long dt can span several cycles: 12 s on a looping
        // 5 s cycle runs as 5, 5 and 2.
        const float step = std::min(remaining, cycle - time_);
        const float t0 = time_, t1 = time_ + step;
        for (const ParticleBurst& b : bursts)
            if (b.time >= t0 && b.time < t1) emit(b.count);
        // The fraction carries over: rate 10 over 0.25 s gives 2.5, emitting 2 and keeping 0.5 for
        // the next step.
        toEmit_ += rate * step;
        const int n = int(toEmit_);
        toEmit_ -= float(n);
        emit(n);
        time_ = t1;
        remaining -= step;
        if (time_ >= cycle) {
            if (looping) {
                time_ = 0;
            } else {
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

float ParticleSystem::sizeOf(const Particle& p) const {
    return p.startSize * sampleKeys(sizeOverLife, p.age / p.lifetime, 1.0f);
}

glm::vec4 ParticleSystem::colorOf(const Particle& p) const {
    return p.startColor * sampleKeys(colorOverLife, p.age / p.lifetime, glm::vec4(1));
}

glm::vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return space == SimulationSpace::World ? p.position : transform().transformPoint(p.position);
}

const Material& ParticleSystem::drawMaterial() const {
    if (material) return *material;
    return *Material::shared("Particles/Soft");
}

void ParticleSystem::readFields(FieldReader& r) {
    r("duration", duration);
    r("looping", looping);
    r("playOnAwake", playOnAwake);
    r("rate", rate);
    r("bursts", bursts);
    r("maxParticles", maxParticles);
    readRange(r, "lifetime", lifetime);
    readRange(r, "speed", speed);
    readRange(r, "size", size);
    r("color", color);
    r("spread", spread);
    r("radius", radius);
    r("gravity", gravity);
    r("drag", drag);
    r("sizeOverLife", sizeOverLife);
    r("colorOverLife", colorOverLife);
    // Takes effect in awake, where the generator is seeded; zero means derive one from the
    // object's id.
    r("seed", seed_);
    r("space", space, {{"local", SimulationSpace::Local}, {"world", SimulationSpace::World}});
    readMaterialField(r, "material", material);
}

void ParticleSystem::awake() {
    // Each system draws its own sequence; a fixed seed per object keeps runs repeatable.
    rng_ = seed_ ? seed_ : 0x9E3779B9u ^ (id().index * 2654435761u);
    // Xorshift never leaves zero, so every draw would be 0.
    if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::onEnable() {
    ActiveList<ParticleSystem>::add(this, activeSlot_);
    if (playOnAwake) {
        clear();
        play();
    }
}

void ParticleSystem::onDisable() {
    ActiveList<ParticleSystem>::remove(this, activeSlot_);
}

void ParticleSystem::update() {
    simulate(Time::deltaTime());
}

}  // namespace engine
