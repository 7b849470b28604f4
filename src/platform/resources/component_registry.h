#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/core/component.h"

namespace engine {

// Component types that templates and scene files can name. Each type registers once, next to
// its own code, with GLIMMET_REGISTER_COMPONENT; its fields are read by its readFields().
class ComponentRegistry {
  public:
    using Factory = std::unique_ptr<Component> (*)();

    static bool add(std::string name, std::type_index type, Factory factory);
    template <class T>
    static bool add(std::string name) {
        return add(std::move(name), typeid(T), [] { return std::unique_ptr<Component>(new T()); });
    }

    // Null when no type of that name was registered.
    static Factory find(std::string_view name);
    // The registered name of a type, or its compiler name when it was never registered.
    static std::string nameOf(std::type_index type);
};

#define GLIMMET_CONCAT_INNER(a, b) a##b
#define GLIMMET_CONCAT(a, b) GLIMMET_CONCAT_INNER(a, b)
// Registers Type under Name, e.g. GLIMMET_REGISTER_COMPONENT(Anim::Grow, "Grow").
#define GLIMMET_REGISTER_COMPONENT(Type, Name)                                          \
    [[maybe_unused]] static const bool GLIMMET_CONCAT(glimmetComponent_, __COUNTER__) = \
        ::engine::ComponentRegistry::add<Type>(Name)

}  // namespace engine
