// The cross-promotion feed reader: any downloaded or cached text reads as a feed or gives an
// error, the same each time, and a failed read leaves the feed the game holds as it was.
#include <string>

#include "fuzz_support.h"
#include "services/b_apps.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::text(data, size));
    B_Apps held;
    held.apps.emplace_back().Title = "held";
    std::string error, again;
    const bool ok = B_Apps::Read(text, held, error);
    FUZZ_CHECK(ok == error.empty());
    if (!ok) FUZZ_CHECK(held.apps.size() == 1 && held.apps[0].Title == "held");
    B_Apps second;
    FUZZ_CHECK(B_Apps::Read(text, second, again) == ok);
    FUZZ_CHECK(error == again);
    if (ok) {
        FUZZ_CHECK(second.apps.size() == held.apps.size());
        for (size_t i = 0; i < second.apps.size(); ++i) {
            FUZZ_CHECK(second.apps[i].Title == held.apps[i].Title);
            FUZZ_CHECK(second.apps[i].URL == held.apps[i].URL);
            FUZZ_CHECK(second.apps[i].VideoURL == held.apps[i].VideoURL);
        }
    }
    return 0;
}
