// The shader file reader (pragmas, includes of the shipped shader files, stage sections): any
// text gives a shader or an error, the same each time.
#include <string>

#include "fuzz_support.h"
#include "platform/render/shader.h"
#include "platform/resources/resources.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Resources::setRoot(fuzz::contentDir() / "resources");
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::text(data, size);
    engine::Shader first, second;
    std::string error, again;
    const bool ok = engine::Shader::parse("Fuzz/Input", text, first, error);
    FUZZ_CHECK(ok == error.empty());
    FUZZ_CHECK(engine::Shader::parse("Fuzz/Input", text, second, again) == ok);
    FUZZ_CHECK(error == again);
    if (ok) {
        FUZZ_CHECK(first.source == second.source);
        FUZZ_CHECK(first.queue == second.queue);
    }
    return 0;
}
