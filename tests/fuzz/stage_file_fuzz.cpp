// The stage file reader and its key map: any text reads or gives an error, and what reads
// writes back and reads again to the same record; a key map that reads, written out again,
// reads to the same map.
#include <string>

#include "fuzz_support.h"
#include "platform/storage/record_json.h"
#include "stage/key_map.h"
#include "stage/stage_records.h"

namespace {

void checkKeyMap(const std::string& text) {
    const KeyMapResult keys = parseKeyMap(text);
    FUZZ_CHECK(keys.ok() || keys.dicts.empty() || !keys.error.empty());
    if (!keys.ok()) return;
    std::string again;
    for (const auto& [key, path] : keys.dicts)
        again += (again.empty() ? "" : "|") + std::to_string(key) + ";" + path;
    const KeyMapResult back = parseKeyMap(again);
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(back.dicts == keys.dicts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    E_Environment stage;
    if (engine::readRecord(input, stage)) {
        const std::string written = engine::writeRecord(stage);
        E_Environment back;
        FUZZ_CHECK(engine::readRecord(written, back).ok());
        FUZZ_CHECK(engine::writeRecord(back) == written);
        checkKeyMap(stage.ds);
    }
    checkKeyMap(std::string(input));
    return 0;
}
