// Account queries with 50 accounts through the exports against a memcmp scan
// of 50 12-byte account numbers.
#include <trellis/trellis.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "table.h"

namespace trellis::bench {
namespace {

// The number of accounts added to the store and scanned by the baseline.
constexpr int kAccounts = 50;
// A power of two so that at() can wrap its counter with a mask: i = 1025 gives 1025 & 1023 = 1.
constexpr size_t kOrderSize = 1024;  // a power of two

// Holds the 50 account numbers and holder names, plus a fixed random order of account indexes
// shared by the query and baseline loops.
struct Numbers {
    char no[kAccounts][12] = {};
    char name[kAccounts][21] = {};
    std::vector<uint8_t> order;

    Numbers() {
        for (int i = 0; i < kAccounts; ++i) {
            // Each number is 11 digits plus its terminator, which fills the 12 bytes: i = 0 gives
            // 00110001000 and i = 49 gives 00110002813.
            std::snprintf(no[i], sizeof no[i], "0011%07d", 1000 + 37 * i);
            std::snprintf(name[i], sizeof name[i], "HOLDER %d", i);
        }
        // A fixed seed, so every run visits the accounts in the same sequence.
        std::mt19937 rng(7);
        order.resize(kOrderSize);
        for (auto& o : order) o = static_cast<uint8_t>(rng() % kAccounts);
    }
    // Returns the account number for the i-th visit, wrapping i with a mask over the 1024-entry
    // order.
    const char* at(size_t i) const { return no[order[i & (kOrderSize - 1)]]; }
};

// Built once, on first use, and shared by all three benchmarks.
const Numbers& numbers() {
    static const Numbers n;
    return n;
}

void addAccounts() {
    // Clears the store first, so repeated runs of a benchmark start with exactly these 50
    // accounts.
    RemoveAllAccount();
    const Numbers& n = numbers();
    for (int i = 0; i < kAccounts; ++i) AddAccountWithName(n.no[i], "pw1234", n.name[i]);
}

// One loop serves both exports, since GetAccountName and GetAccountPassword have the same
// signature.
template <int32_t (*Query)(const char*, char*, uint32_t)>
void query(benchmark::State& state) {
    addAccounts();
    const Numbers& n = numbers();
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        // The output buffer is cleared on each pass, as the baseline does, so both sides pay for
        // the same memset.
        std::memset(out, 0, sizeof out);
        benchmark::DoNotOptimize(Query(n.at(i++), out, sizeof out));
        benchmark::ClobberMemory();
    }
    // Empties the store, so the next benchmark starts without these accounts.
    RemoveAllAccount();
}

void scanBaseline(benchmark::State& state) {
    const Numbers& n = numbers();
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        std::memset(out, 0, sizeof out);
        const char* account = n.at(i++);
        for (int k = 0; k < kAccounts; ++k) {
            // Compares all 12 bytes, including the terminator, so only an exact number matches.
            if (std::memcmp(n.no[k], account, 12) == 0) {
                // Copies the whole 21-byte name field, like a query filling its output.
                std::memcpy(out, n.name[k], sizeof n.name[k]);
                break;
            }
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

}  // namespace

void registerAccounts() {
    // Each benchmark runs three repetitions of at least 0.2 seconds, and only their aggregates are
    // reported.
    for (auto* b :
         {benchmark::RegisterBenchmark("accounts/GetAccountName", query<GetAccountName>),
          benchmark::RegisterBenchmark("accounts/GetAccountPassword", query<GetAccountPassword>),
          benchmark::RegisterBenchmark("accounts/memcmp_scan_50", scanBaseline)})
        b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.2);
    // Each query gets a row against the memcmp scan, with a goal of 3.
    for (const char* q : {"GetAccountName", "GetAccountPassword"}) {
        Row row;
        row.what = std::string(q) + ", 50 accounts vs memcmp scan";
        row.subject = std::string("accounts/") + q;
        row.baseline = "accounts/memcmp_scan_50";
        row.goal = 3;
        addRow(row);
    }
}

}  // namespace trellis::bench
