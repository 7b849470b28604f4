// libmpv is opened on demand: a program that shows no video never maps it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/net/mpv_library.h"

namespace {

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

TEST(MpvLibraryTest, OpensOnFirstUseWithEveryEntryPoint) {
    EXPECT_FALSE(mapped("libmpv.so")) << "the program links libmpv: every run would map it";
    std::string error;
    const engine::MpvLibrary* mpv = engine::mpvLibrary(error);
    ASSERT_TRUE(mpv) << error;
    EXPECT_TRUE(mapped("libmpv.so"));
    // A client made and destroyed through the resolved entry points.
    mpv_handle* handle = mpv->create();
    ASSERT_TRUE(handle);
    EXPECT_EQ(mpv->setOptionString(handle, "vo", "null"), 0);
    EXPECT_EQ(mpv->initialize(handle), 0);
    EXPECT_STRNE(mpv->errorString(MPV_ERROR_INVALID_PARAMETER), "");
    mpv->terminateDestroy(handle);
    EXPECT_EQ(engine::mpvLibrary(error), mpv) << "loaded once for the run";
}

}  // namespace
