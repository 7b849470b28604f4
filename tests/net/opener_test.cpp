// Opening an address: only http and https, and the address reaches the opener as one
// argument, never through a shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/net/opener.h"
#include "platform/net/service_threads.h"

namespace {

TEST(OpenerTest, OnlyWebAddressesWithAHostAreOpenable) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/app?id=1", true},
        {"HTTP://example.org", true},
        {"http://127.0.0.1:8080/x", true},
        {"", false},
        {"example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.org/%0aalert(1)", false},
        {"http://", false},
        {"https:///path", false},
        {"http://exa mple.org", false},
        {"http://example.org/\n--help", false},
        {"-http://example.org", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(engine::Opener::isOpenable(url), ok) << url;
}

TEST(OpenerTest, RefusedAddressesAreLoggedAndStartNothing) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it has to be taken off before lines goes away. That
    // happens ahead of ASSERT_EQ, which leaves the test at once when it fails.
    engine::setLogSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    engine::Opener::setProgram("/nonexistent/opener-that-must-not-run");
    EXPECT_FALSE(engine::Opener::open("file:///etc/passwd"));
    EXPECT_FALSE(engine::Opener::open("javascript:alert(1)"));
    engine::setLogSink({});
    engine::Opener::setProgram("xdg-open");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("file:"), std::string::npos);
    EXPECT_NE(lines[1].find("javascript:"), std::string::npos);
    for (const auto& l : lines) EXPECT_NE(l.find("only http and https"), std::string::npos);
}

TEST(OpenerTest, TheAddressArrivesAsOneUntouchedArgument) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("glimmet-opener-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "opener";
    const auto record = dir / "args";
    {
        std::ofstream s(script);
        // The script writes its argument count and first argument under a temporary name and then
        // renames it, so the record is complete as soon as it exists.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " << (dir / "args.tmp").string() << "\nmv "
          << (dir / "args.tmp").string() << " " << record.string() << "\n";
    }
    // The stream was closed by the block above: Linux refuses to run a file still open for
    // writing.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    engine::Opener::setProgram(script.string());
    const std::string url = "https://example.org/a?b=1;touch${IFS}pwned&c=$(id)";
    EXPECT_TRUE(engine::Opener::open(url));
    // Waits at most 2000 times 5 ms, about 10 seconds. If the record never comes, the comparison
    // below fails on empty text.
    for (int i = 0; i < 2000 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine::ServiceThreads::stopAll();
    engine::Opener::setProgram("xdg-open");
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    std::filesystem::remove_all(dir);
}

}  // namespace
