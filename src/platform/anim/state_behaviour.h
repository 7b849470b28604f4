#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Animator;

// A snapshot of one layer's current state, as hooks and game code read it.
struct StateInfo {
    std::string_view name;  // empty when the layer has no state
    // 0 at the start of the state, 1 at the end of one pass; loops count on (2.5 is halfway
    // through the third pass); a finished state that stays reads 1.
    float normalizedTime = 0;
    float length = 0;  // seconds of one pass of the clip at speed 1
    float speed = 1;   // the state's speed (negative: the clip plays backwards)
    bool loop = false;

    bool isName(std::string_view state) const { return name == state; }
};

// Behaviour attached to controller states by type name ("behaviours": ["Name"]). Each
// animator playing the controller owns its own instance per state.
class StateBehaviour {
  public:
    virtual ~StateBehaviour() = default;
    // The state this behaviour is attached to has reached its end and is about to move on
    // to its next state; the state is still the layer's current one during the call. See
    // Animator for where this falls in the frame. A play() made here replaces the move.
    virtual void onStateExit(Animator& /*animator*/, const StateInfo& /*state*/,
                             int /*layerIndex*/) {}
};

// Behaviour types that controllers can name. Each type registers once, next to its code,
// with GLIMMET_REGISTER_STATE_BEHAVIOUR.
class StateBehaviourRegistry {
  public:
    using Factory = std::unique_ptr<StateBehaviour> (*)();
    static bool add(std::string name, Factory factory);
    template <class T>
    static bool add(std::string name) {
        return add(std::move(name),
                   [] { return std::unique_ptr<StateBehaviour>(std::make_unique<T>()); });
    }
    // Null when no type of that name was registered.
    static Factory find(std::string_view name);
};

#define GLIMMET_BEHAVIOUR_CONCAT_INNER(a, b) a##b
#define GLIMMET_BEHAVIOUR_CONCAT(a, b) GLIMMET_BEHAVIOUR_CONCAT_INNER(a, b)
// Registers Type under Name, e.g.
// GLIMMET_REGISTER_STATE_BEHAVIOUR(GlimmetAnimationController, "GlimmetAnimationController").
#define GLIMMET_REGISTER_STATE_BEHAVIOUR(Type, Name)                                              \
    [[maybe_unused]] static const bool GLIMMET_BEHAVIOUR_CONCAT(glimmetBehaviour_, __COUNTER__) = \
        ::engine::StateBehaviourRegistry::add<Type>(Name)

}  // namespace engine
