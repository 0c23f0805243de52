// Link data through the exports against std::unordered_map holding the same
// 276-byte items under the same keys: look-up, store over an existing key,
// store of new keys into an empty store, and take followed by a new store.
// Special keys against a plain key's store and look-up.
#include <trellis/trellis.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "table.h"

namespace trellis::bench {
namespace {

using Map = std::unordered_map<std::string, TrellisLinkDataItem>;

// The key counts at which each link data benchmark and its map baseline run.
const int kSizes[] = {10, 1000, 100000};
// A power of two so that at() wraps its counter with a mask over the 65536 order entries.
constexpr size_t kOrderSize = size_t{1} << 16;  // a power of two

// N keys like those of a large client, and a fixed random order in which the
// benchmarks visit them (the same order for Trellis and the baseline).
struct Keys {
    // Every name ends in its index, so names stay distinct even where i % 9973 repeats.
    std::vector<std::string> names;
    // Indexes into names, in visiting order; an index can repeat.
    std::vector<uint32_t> order;

    explicit Keys(int n) {
        char buf[32];
        for (int i = 0; i < n; ++i) {
            // For example, i = 9973 gives SCR0000_KEY_9973, and the largest name,
            // SCR9972_KEY_99999, is 17 characters, well inside buf.
            std::snprintf(buf, sizeof buf, "SCR%04d_KEY_%d", i % 9973, i);
            names.emplace_back(buf);
        }
        // A fixed seed, so the store and the map, each building Keys(n) the same way, visit keys
        // in the same order.
        std::mt19937 rng(12345);
        order.resize(kOrderSize);
        for (auto& o : order) o = static_cast<uint32_t>(rng() % static_cast<uint32_t>(n));
    }
    const std::string& at(size_t i) const { return names[order[i & (kOrderSize - 1)]]; }
};

// The key must fit in item.key together with the terminator written after it.
void setKey(TrellisLinkDataItem& item, const std::string& key) {
    std::memcpy(item.key, key.data(), key.size());
    item.key[key.size()] = '\0';
}

// Zeroes the whole field first, so nothing is left from an earlier value and a shorter value ends
// in a zero byte.
void setValue(TrellisLinkDataItem& item, const char* value) {
    std::memset(item.value, 0, sizeof item.value);
    std::memcpy(item.value, value, std::strlen(value));
}

// Every field starts at zero, mode and stamp included.
TrellisLinkDataItem blankItem() {
    TrellisLinkDataItem item;
    std::memset(&item, 0, sizeof item);
    return item;
}

// Clears the store, then stores every key with the same value.
void fillStore(const Keys& keys) {
    ClearCtiLinkData();
    TrellisLinkDataItem item = blankItem();
    setValue(item, "005930");
    for (const std::string& k : keys.names) {
        setKey(item, k);
        SetLinkDataItem(&item);
    }
}

// Does the same for the map, so both sides start from the same content.
void fillMap(Map& map, const Keys& keys) {
    map.clear();
    TrellisLinkDataItem item = blankItem();
    setValue(item, "005930");
    for (const std::string& k : keys.names) {
        setKey(item, k);
        map.emplace(k, item);
    }
}

// ---- look-up

void lookUp(benchmark::State& state, int n) {
    // Setup runs before the timed loop, so only the look-ups are measured.
    Keys keys(n);
    fillStore(keys);
    TrellisLinkDataItem probe = blankItem();
    size_t i = 0;
    for (auto _ : state) {
        setKey(probe, keys.at(i++));
        benchmark::DoNotOptimize(GetLinkDataItem(&probe));
        benchmark::ClobberMemory();
    }
    // Empties the store, so the next benchmark starts with nothing in it.
    ClearCtiLinkData();
}

void lookUpBaseline(benchmark::State& state, int n) {
    Keys keys(n);
    Map map;
    fillMap(map, keys);
    TrellisLinkDataItem out = blankItem();
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(keys.at(i++));
        if (it != map.end()) {
            // The stamp and value are copied out of the found entry, so the baseline also does a
            // copy per look-up.
            out.stamp = it->second.stamp;
            std::memcpy(out.value, it->second.value, sizeof out.value);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// ---- store over an existing key

void store(benchmark::State& state, int n) {
    Keys keys(n);
    fillStore(keys);
    TrellisLinkDataItem item = blankItem();
    // A value different from the filled one, so each store replaces what is there.
    setValue(item, "000660");
    size_t i = 0;
    for (auto _ : state) {
        setKey(item, keys.at(i++));
        benchmark::DoNotOptimize(SetLinkDataItem(&item));
        benchmark::ClobberMemory();
    }
    ClearCtiLinkData();
}

void storeBaseline(benchmark::State& state, int n) {
    Keys keys(n);
    Map map;
    fillMap(map, keys);
    TrellisLinkDataItem item = blankItem();
    setValue(item, "000660");
    size_t i = 0;
    for (auto _ : state) {
        const std::string& k = keys.at(i++);
        setKey(item, k);
        // Replaces the existing entry for the key, since every key was filled beforehand.
        map.insert_or_assign(k, item);
        benchmark::ClobberMemory();
    }
}

// ---- n new keys into an empty store

void fill(benchmark::State& state, int n) {
    Keys keys(n);
    // Each iteration stores all n keys into a store that fillStore has just cleared.
    for (auto _ : state) fillStore(keys);
    ClearCtiLinkData();
}

void fillBaseline(benchmark::State& state, int n) {
    Keys keys(n);
    Map map;
    // fillMap clears the map first, so each iteration inserts n new keys.
    for (auto _ : state) fillMap(map, keys);
}

// ---- take (look-up with mode 2) and store the key again, at the end

void takeAndStore(benchmark::State& state, int n) {
    Keys keys(n);
    fillStore(keys);
    TrellisLinkDataItem probe = blankItem();
    // Mode 2 makes the look-up a take, and the store that follows puts the key back.
    probe.mode = 2;
    TrellisLinkDataItem item = blankItem();
    setValue(item, "000660");
    size_t i = 0;
    for (auto _ : state) {
        const std::string& k = keys.at(i++);
        setKey(probe, k);
        benchmark::DoNotOptimize(GetLinkDataItem(&probe));
        setKey(item, k);
        benchmark::DoNotOptimize(SetLinkDataItem(&item));
        benchmark::ClobberMemory();
    }
    ClearCtiLinkData();
}

void takeAndStoreBaseline(benchmark::State& state, int n) {
    Keys keys(n);
    Map map;
    fillMap(map, keys);
    TrellisLinkDataItem out = blankItem();
    TrellisLinkDataItem item = blankItem();
    setValue(item, "000660");
    size_t i = 0;
    for (auto _ : state) {
        const std::string& k = keys.at(i++);
        auto it = map.find(k);
        if (it != map.end()) {
            out.stamp = it->second.stamp;
            std::memcpy(out.value, it->second.value, sizeof out.value);
            // Erases the entry and then emplaces it again, mirroring the take followed by a store.
            map.erase(it);
        }
        benchmark::DoNotOptimize(out);
        setKey(item, k);
        map.emplace(k, item);
        benchmark::ClobberMemory();
    }
}

// ---- special keys: store and look-up of one key through the exports

void storeAndLookUp(benchmark::State& state, const char* key, const char* value) {
    // Stores and looks up one key per iteration in a store that holds only that key.
    ClearCtiLinkData();
    TrellisLinkDataItem item = blankItem();
    TrellisLinkDataItem probe = blankItem();
    const std::string k = key;
    setValue(item, value);
    // The probe key is set once, while the item key is set again on every iteration.
    setKey(probe, k);
    for (auto _ : state) {
        setKey(item, k);
        benchmark::DoNotOptimize(SetLinkDataItem(&item));
        benchmark::DoNotOptimize(GetLinkDataItem(&probe));
        benchmark::ClobberMemory();
    }
    ClearCtiLinkData();
}

// Registers a benchmark with three repetitions of at least 0.2 seconds, reporting only aggregates.
template <class F>
void add(const std::string& name, F f) {
    benchmark::RegisterBenchmark(name.c_str(), f)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.2);
}

}  // namespace

void registerLinkData() {
    // One kind of benchmark: its name part, table text, the subject and baseline loops, and
    // whether its figure is reported per key.
    struct Kind {
        const char* id;
        const char* what;
        void (*subject)(benchmark::State&, int);
        void (*baseline)(benchmark::State&, int);
        bool perKey;
    };
    const Kind kinds[] = {
        {"look_up", "link data look-up", lookUp, lookUpBaseline, false},
        {"store", "link data store over an existing key", store, storeBaseline, false},
        {"fill", "link data store of new keys (fill), per key", fill, fillBaseline, true},
        {"take_store", "link data take (mode 2) + store again", takeAndStore, takeAndStoreBaseline,
         false},
    };
    for (const Kind& kind : kinds) {
        for (int n : kSizes) {
            const std::string name = std::string("link_") + kind.id + "/" + std::to_string(n);
            // The lambdas capture kind and n by value, since the registered benchmarks run after
            // this loop has ended.
            add(name, [kind, n](benchmark::State& s) { kind.subject(s, n); });
            add(name + "/unordered_map", [kind, n](benchmark::State& s) { kind.baseline(s, n); });
            Row row;
            row.what = std::string(kind.what) + ", " + std::to_string(n) + " keys";
            row.subject = name;
            row.baseline = name + "/unordered_map";
            // Each row sets the Trellis figure against its map baseline, with a goal of 2.
            row.goal = 2;
            // A fill iteration stores n keys, so the row gets n per iteration and the unit key.
            if (kind.perKey) {
                row.perIteration = n;
                row.unit = "key";
            }
            addRow(row);
        }
    }
}

// Each key starting with & is measured against the plain key ORDER_PRICE, each storing its own
// value.
void registerSpecialKeys() {
    add("special/plain_key",
        [](benchmark::State& s) { storeAndLookUp(s, "ORDER_PRICE", "12500"); });
    const struct {
        const char* key;
        const char* value;
    } keys[] = {{"&ORDER_PRICE", "12500"}, {"&KCODE", "005930"}, {"&ACCOUNT", "00112345678"}};
    for (const auto& k : keys) {
        const std::string name = std::string("special/") + k.key;
        // k is captured by value, because the array is gone by the time the benchmark runs.
        add(name, [k](benchmark::State& s) { storeAndLookUp(s, k.key, k.value); });
        Row row;
        row.what = std::string("special key store + look-up \"") + k.key + "\" vs plain key";
        row.subject = name;
        row.baseline = "special/plain_key";
        row.goal = 2;
        addRow(row);
    }
}

}  // namespace trellis::bench
