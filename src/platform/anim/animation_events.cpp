/*
 * Keeps a table from operation names to registered calls and runs the matching ones on an object's
 * components.
 */
#include "platform/anim/animation_events.h"

#include <map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace engine {
namespace {

std::map<std::string, std::vector<std::function<bool(Component&)>>, std::less<>>& operations() {
    // Made on first use, because registrations run during static initialisation, in no fixed order
    // between source files.
    static std::map<std::string, std::vector<std::function<bool(Component&)>>, std::less<>> m;
    return m;
}

}  // namespace

bool AnimationEvents::addErased(std::string name, Call call) {
    operations()[std::move(name)].push_back(std::move(call));
    return true;
}

int AnimationEvents::send(GameObject& object, std::string_view name) {
    const auto it = operations().find(name);
    if (it == operations().end()) return 0;
    // An operation may add or remove components: walk handles taken before the first call.
    std::vector<Ref<Component>> targets;
    for (const auto& c : object.components()) targets.emplace_back(c.get());
    int called = 0;
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.get();
        if (!c) continue;
        // Stops at the first match, so a component registered through both its base and its own
        // type is called and counted once.
        for (const Call& call : it->second)
            if (call(*c)) {
                ++called;
                break;
            }
    }
    return called;
}

}  // namespace engine
