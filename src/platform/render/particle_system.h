#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/active_list.h"
#include "platform/render/material.h"

namespace engine {

enum class SimulationSpace {
    Local,  // particles move with the object
    World,  // particles stay where they were emitted
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
    void readFields(FieldReader& r);
};

struct Particle {
    glm::vec3 position{0};  // in the system's space
    glm::vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    glm::vec4 startColor{1};
};

// Emits, moves and ages particles drawn as soft round camera-facing billboards. The
// simulation runs in the component's per-frame hook on game time, so it behaves the same
// with or without a GPU.
//
// Particles leave within `spread` degrees of the object's +y (180: every direction), from
// a random point inside a sphere of `radius`. Ranges are [min, max]; a template may give one
// number for both. Over its life a particle's size is its start size times sizeOverLife and
// its colour its start colour times colorOverLife (keys spread evenly over the life).
//
// Template fields: "duration", "looping", "playOnAwake", "rate" (per second), "bursts"
// [{"time": 0, "count": 20}], "maxParticles", "lifetime", "speed", "size", "color", "spread",
// "radius", "gravity" (times 9.81 downwards), "drag", "space" ("local" or "world"),
// "sizeOverLife" [1, 0], "colorOverLife" [[1, 1, 1, 1], [1, 1, 1, 0]], "material" (as for
// MeshRenderer; default shader "Particles/Soft"), "seed".
class ParticleSystem : public Component {
  public:
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float rate = 10;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    glm::vec2 lifetime{1, 1};
    glm::vec2 speed{5, 5};
    glm::vec2 size{1, 1};
    glm::vec4 color{1};
    float spread = 25;
    float radius = 0;
    float gravity = 0;
    float drag = 0;
    SimulationSpace space = SimulationSpace::Local;
    std::vector<float> sizeOverLife;
    std::vector<glm::vec4> colorOverLife;
    std::shared_ptr<const Material> material;

    // Starts (or restarts the cycle of) emission.
    void play();
    // Stops emitting; the particles alive finish their lives unless clear is set.
    void stop(bool clear = false);
    void clear() { particles_.clear(); }
    // Emits count particles now (also while stopped).
    void emit(int count);
    // From play() until stop(), or, without looping, until the cycle is over and the last
    // particle has died.
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle.
    float cycleTime() const { return time_; }

    float sizeOf(const Particle& p) const;
    glm::vec4 colorOf(const Particle& p) const;
    glm::vec3 worldPosition(const Particle& p) const;
    // The material drawn with (the default one when none is set).
    const Material& drawMaterial() const;

    // Advances the system by dt seconds.
    void simulate(float dt);

    void readFields(FieldReader& r) override;

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    float random01();
    float randomIn(glm::vec2 range) { return range.x + (range.y - range.x) * random01(); }
    void spawn();

    std::vector<Particle> particles_;
    float time_ = 0;
    float toEmit_ = 0;
    size_t nextBurst_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    uint32_t seed_ = 0;
    uint32_t rng_ = 0;
    ActiveSlot activeSlot_;
};

}  // namespace engine
