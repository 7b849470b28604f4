// Template instantiation with every component type the game registers, nested templates
// resolving to the shipped ones: any object tree builds or is refused with nothing left in
// the scene, and a built one runs a few frames and is destroyed.
#include <nlohmann/json.hpp>
#include <vector>

#include "boot/game_runtime.h"
#include "fuzz_support.h"
#include "platform/core/game_object.h"
#include "platform/resources/template.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::game(false);
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Template t;
    t.path = "Fuzz/Input";
    t.root = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (t.root.is_discarded() || !t.root.is_object()) return 0;

    engine::Engine& eng = fuzz::game(false).engine();
    const size_t before = eng.scene().objectCount();
    engine::GameObject* built = engine::instantiate(t);
    if (!built) {
        eng.frame();
        FUZZ_CHECK(eng.scene().objectCount() == before);
        return 0;
    }
    eng.runFrames(3);
    // Components may have made objects of their own at the root; all go with the frame.
    const std::vector<engine::GameObject*> roots = eng.scene().roots();
    for (engine::GameObject* root : roots) eng.scene().destroy(*root);
    eng.frame();
    FUZZ_CHECK(eng.scene().objectCount() == 0);
    return 0;
}
