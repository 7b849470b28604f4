// The saved player record read from any stored text: it reads (whole, in part, or as a new
// record) within range; what it writes reads back to the same text; and a Save followed by a
// Load gives the same record.

#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/storage/kv_store.h"
#include "platform/storage/record_json.h"
#include "platform/storage/shared_store.h"
#include "shop/user_data.h"

namespace {

std::unique_ptr<engine::KeyValueStore> gStore;
// The shared store belongs to a run: one engine for the whole fuzzing process (never destroyed,
// so nothing of it runs after the process's own statics are gone).
engine::Engine* gEngine = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every input saves (a synchronous commit): memory-backed files keep that quick.
    const std::filesystem::path shm = "/dev/shm";
    const auto dir = fuzz::scratchDir(
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path(),
        "glimmet-fuzz-record");
    auto opened = engine::KeyValueStore::open(dir / "store.sqlite3");
    FUZZ_CHECK(opened);
    gStore = std::move(opened.store);
    gEngine = new engine::Engine();
    engine::setSharedStore(gStore.get());
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string stored(fuzz::text(data, size));
    gStore->setString(UserData::STORE_KEY, stored);
    UserData record = UserData::Load();
    FUZZ_CHECK(record.level >= 1 && record.level <= UserData::LEVEL_COUNT);
    FUZZ_CHECK(record.gem >= 0);
    FUZZ_CHECK(gStore->getString(UserData::STORE_KEY) == stored);  // reading changes nothing

    const std::string written = engine::writeRecord(record);
    UserData back;
    FUZZ_CHECK(engine::readRecord(written, back).ok());
    FUZZ_CHECK(engine::writeRecord(back) == written);

    record.Save();
    FUZZ_CHECK(!record.saveFailed());
    FUZZ_CHECK(gStore->pendingCount() == 0);
    FUZZ_CHECK(engine::writeRecord(UserData::Load()) == written);
    return 0;
}
