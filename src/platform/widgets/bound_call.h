#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/ref.h"

namespace engine {

class GameObject;
class FieldReader;

// A call written in a template: the named operation `call` on the components of `target`
// (the declaring object when no target is given), as in
//   "onClick": [{"target": {"ref": "Pause"}, "call": "Resume"}].
// Widgets do not know the game's operations; the program installs the dispatcher that runs
// them (the same registry that animation events call into).
struct BoundCall {
    Ref<GameObject> target;
    std::string call;

    void readFields(FieldReader& r);
};

// Runs `call` on the components of target; false when none of them has that operation.
// Installed for the running engine's run; a new run starts without one.
using BoundCallDispatcher = std::function<bool(GameObject& target, std::string_view call)>;
void setBoundCallDispatcher(BoundCallDispatcher dispatcher);

// Runs a bound call for the object `owner` declared it on. Logs an error, and does nothing
// else, when no dispatcher is installed, the target is gone or the operation is unknown.
void invokeBoundCall(const BoundCall& bound, GameObject& owner);

}  // namespace engine
