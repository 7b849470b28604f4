/*
 * Keeps one process-wide table from type names to factory functions, which add fills and find
 * searches.
 */
#include "platform/anim/state_behaviour.h"

#include <cassert>
#include <map>

namespace engine {
namespace {

std::map<std::string, StateBehaviourRegistry::Factory, std::less<>>& factories() {
    // Built on first use, because registrations run during static initialization, whose order
    // across sources is not fixed.
    static std::map<std::string, StateBehaviourRegistry::Factory, std::less<>> m;
    return m;
}

}  // namespace

bool StateBehaviourRegistry::add(std::string name, Factory factory) {
    const bool fresh = factories().emplace(std::move(name), factory).second;
    assert(fresh && "a state behaviour name is registered twice");
    return fresh;
}

StateBehaviourRegistry::Factory StateBehaviourRegistry::find(std::string_view name) {
    const auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second;
}

}  // namespace engine
