/*
 * Checks loading a shared library at run time, looking up functions by name, and the error text
 * kept after a failed load or lookup.
 */
#include <gtest/gtest.h>

#include "platform/core/shared_library.h"

namespace {

using engine::SharedLibrary;

TEST(SharedLibrary, TakesEntryPointsAndSaysWhatIsMissing) {
    // The second argument is the label used when an entry point is missing, while a failed load
    // names the file.
    SharedLibrary maths("libm.so.6", "libm");
    ASSERT_TRUE(maths.opened()) << maths.error();
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(maths.take("cos", cosine));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    void (*missing)() = nullptr;
    EXPECT_FALSE(maths.take("no_such_entry_point", missing));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(maths.error(), "libm has no no_such_entry_point");
}

TEST(SharedLibrary, ALibraryThatIsNotThereTakesNothing) {
    SharedLibrary absent("libglimmet-absent.so.1", "absent");
    EXPECT_FALSE(absent.opened());
    // Searching from position 0 tests only the prefix, leaving the rest of the message free.
    EXPECT_EQ(absent.error().rfind("cannot load libglimmet-absent.so.1", 0), 0u) << absent.error();
    void (*entry)() = nullptr;
    EXPECT_FALSE(absent.take("anything", entry));
    EXPECT_EQ(absent.error().rfind("cannot load", 0), 0u) << "the first reason stays";
}

}  // namespace
