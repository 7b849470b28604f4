#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Component;
class GameObject;

// The operations animation events may call. A clip event {"function": "RecordThrow"} calls
// the operation of that name on every component of the player's object whose type
// registered it (also on switched-off components; a component derived from a registered type
// counts). Register next to the component's code:
//     GLIMMET_ANIMATION_EVENT(NewTrajectory, "RecordThrow", &NewTrajectory::RecordThrow);
class AnimationEvents {
  public:
    template <class T, class F>
    requires std::derived_from<T, Component> && std::invocable<F, T&>
    static bool add(std::string name, F operation) {
        return addErased(std::move(name), [op = std::move(operation)](Component& c) {
            T* t = dynamic_cast<T*>(&c);
            if (t) std::invoke(op, *t);
            return t != nullptr;
        });
    }

    // Calls the operation on the object's components in their order; returns the number of
    // components that had it.
    static int send(GameObject& object, std::string_view name);

  private:
    // Calls the operation when the component has it; false when it does not.
    using Call = std::function<bool(Component&)>;
    static bool addErased(std::string name, Call call);
};

#define GLIMMET_EVENT_CONCAT_INNER(a, b) a##b
#define GLIMMET_EVENT_CONCAT(a, b) GLIMMET_EVENT_CONCAT_INNER(a, b)
#define GLIMMET_ANIMATION_EVENT(Type, Name, Operation)                                        \
    [[maybe_unused]] static const bool GLIMMET_EVENT_CONCAT(glimmetAnimEvent_, __COUNTER__) = \
        ::engine::AnimationEvents::add<Type>(Name, Operation)

}  // namespace engine
