// The cost of the module lock on an uncontended export: the same cheap
// getter called as the export layer calls it (the lock held around the
// call and any exception caught) and bare, in the same run.
#include <benchmark/benchmark.h>

#include "common/module_lock.h"
#include "module.h"
#include "platform/native_platform.h"

namespace {

trellis::NativePlatform g_platform;
trellis::Module g_module(g_platform);

void BM_GetterWithoutLock(benchmark::State& state) {
    for (auto _ : state) {
        int32_t r;
        try {
            r = g_module.session.GetUserType();
        } catch (...) {
            r = 0;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_GetterWithoutLock);

void BM_GetterWithLock(benchmark::State& state) {
    for (auto _ : state) {
        int32_t r;
        try {
            trellis::ModuleLockHold hold;
            r = g_module.session.GetUserType();
        } catch (...) {
            r = 0;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_GetterWithLock);

// A call nested in another (a callback from the item-master library): the
// lock is already held by this thread.
void BM_GetterNestedLock(benchmark::State& state) {
    trellis::ModuleLockHold outer;
    for (auto _ : state) {
        trellis::ModuleLockHold hold;
        benchmark::DoNotOptimize(g_module.session.GetUserType());
    }
}
BENCHMARK(BM_GetterNestedLock);

}  // namespace

BENCHMARK_MAIN();
