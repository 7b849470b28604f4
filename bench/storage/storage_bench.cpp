// Cost of saving and loading: a durable commit of the player record, a read of it, and the JSON
// reader and writer on a stage-sized record.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/kv_store.h"
#include "platform/storage/record_json.h"

namespace {

// A record type describes itself through fields, which passes each member by reference with its
// key to a visitor. One list can therefore serve a visitor that reads the members and one that
// fills them, as writeRecord and readRecord need for Layout.
struct Vec {
    int x = 0, y = 0, z = 0;
    template <class V>
    void fields(V& v) {
        v("x", x);
        v("y", y);
        v("z", z);
    }
};

struct Piece {
    int k = 0;
    Vec p, s, r;
    template <class V>
    void fields(V& v) {
        v("k", k);
        v("p", p);
        v("s", s);
        v("r", r);
    }
};

struct Layout {
    std::string l;
    std::vector<Piece> objs;
    std::string ds;
    template <class V>
    void fields(V& v) {
        v("l", l);
        v("objs", objs);
        v("ds", ds);
    }
};

// Gives the same record for the same count, so runs stay comparable. Piece i = 49, for example,
// gets k = 1, p = (49000, 250, -24500) and r.y = 735000. The products are int: at 15000 per piece
// they fit up to i = 143165, far above the 400 used here.
Layout makeLayout(int pieces) {
    Layout layout{"7", {}, "1;Prefabs/Stage/Block|2;Prefabs/Stage/Ramp"};
    for (int i = 0; i < pieces; ++i) {
        layout.objs.push_back(
            {i % 3, {i * 1000, 250, -i * 500}, {1000, 1000, 1000}, {0, i * 15000, 0}});
    }
    return layout;
}

const std::string kPlayerRecord =
    R"({"level":12,"gem":840,"equips":["HE001","HE004"],"equipped":["HE004"],"sound":true,)"
    R"("vibrate":false,"balls":["BA001","BA003"],"ball":"Ball3"})";

class ScratchStore {
  public:
    ScratchStore() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "glimmet-bench-XXXXXX");
        dir_ = mkdtemp(pattern.data());
        store_ = std::move(engine::KeyValueStore::open(dir_ / "store.sqlite3").store);
    }
    ~ScratchStore() {
        // The store has to close before its directory goes; as a member it would otherwise be
        // destroyed only after this body, when remove_all has already run.
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    engine::KeyValueStore& store() { return *store_; }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::KeyValueStore> store_;
};

void BM_CommitPlayerRecord(benchmark::State& state) {
    ScratchStore scratch;
    for (auto _ : state) {
        scratch.store().setString("data", kPlayerRecord);
        benchmark::DoNotOptimize(scratch.store().commit());
    }
}
BENCHMARK(BM_CommitPlayerRecord)->Unit(benchmark::kMicrosecond);

void BM_ReadCommittedValue(benchmark::State& state) {
    ScratchStore scratch;
    // Stored and committed ahead of the loop, so only the look-up is timed.
    scratch.store().setString("data", kPlayerRecord);
    scratch.store().commit();
    for (auto _ : state) benchmark::DoNotOptimize(scratch.store().getString("data"));
}
BENCHMARK(BM_ReadCommittedValue);

void BM_WriteLayout(benchmark::State& state) {
    Layout layout = makeLayout(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = engine::writeRecord(layout);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteLayout)->Arg(50)->Arg(400);

void BM_ReadLayout(benchmark::State& state) {
    std::string text = engine::writeRecord(makeLayout(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // A new Layout per pass gives the reader an empty objs vector each time; building and
        // freeing it is part of the measured time.
        Layout layout;
        benchmark::DoNotOptimize(engine::readRecord(text, layout));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLayout)->Arg(50)->Arg(400);

}  // namespace

BENCHMARK_MAIN();
