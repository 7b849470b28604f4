#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/kv_store.h"
#include "platform/storage/shared_store.h"

// An engine, a fresh key-value store in a scratch directory installed as the run's shared
// store, and the error lines written while the test runs.
class StoreTest : public ::testing::Test {
  protected:
    StoreTest() {
        openStore();
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            lines.push_back(std::string(level == engine::LogLevel::Error     ? "[error] "
                                        : level == engine::LogLevel::Warning ? "[warning] "
                                                                             : "[info] ") +
                            std::string(line));
        });
    }
    ~StoreTest() override { engine::setLogSink({}); }

    std::filesystem::path file() const { return dir / "store.sqlite"; }
    // Closes the store (dropping what was not committed) and opens the file again, as the
    // next run of the game would.
    void openStore() {
        engine::setSharedStore(nullptr);
        store.reset();
        auto opened = engine::KeyValueStore::open(file());
        ASSERT_TRUE(opened) << opened.error;
        store = std::move(opened.store);
        engine::setSharedStore(store.get());
    }
    size_t errorCount() const {
        size_t n = 0;
        for (const auto& l : lines) n += l.rfind("[error] ", 0) == 0;
        return n;
    }

    // Removed last, once the engine and the store are gone.
    struct ScratchDir {
        std::filesystem::path path;
        ScratchDir() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "glimmet-assets-XXXXXX").string();
            if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
            path = pattern;
        }
        ~ScratchDir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } scratch;
    std::filesystem::path dir = scratch.path;
    std::unique_ptr<engine::KeyValueStore> store;
    std::vector<std::string> lines;
    // Goes first: destroy hooks may still save.
    engine::Engine eng;
};
