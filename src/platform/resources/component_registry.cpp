/*
 * Keeps two look-ups filled together by add(): from a registered name to its factory, and from a
 * C++ type back to that name.
 */
#include "platform/resources/component_registry.h"

#include <cassert>
#include <map>
#include <unordered_map>

namespace engine {
namespace {

struct Table {
    std::map<std::string, ComponentRegistry::Factory, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> names;
};

// The table is built on first use, so registrations made by static initialisers in other source
// files find it ready, whatever order they run in.
Table& table() {
    static Table t;
    return t;
}

}  // namespace

bool ComponentRegistry::add(std::string name, std::type_index type, Factory factory) {
    Table& t = table();
    assert(!t.byName.count(name) && "component name registered twice");
    t.names[type] = name;
    t.byName.emplace(std::move(name), factory);
    return true;
}

ComponentRegistry::Factory ComponentRegistry::find(std::string_view name) {
    const Table& t = table();
    const auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

std::string ComponentRegistry::nameOf(std::type_index type) {
    const Table& t = table();
    const auto it = t.names.find(type);
    return it == t.names.end() ? type.name() : it->second;
}

}  // namespace engine
