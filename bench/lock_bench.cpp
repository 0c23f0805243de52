// The cost of the module lock on an uncontended export: the same cheap
// getter called as the export layer calls it (the lock held around the call
// and any exception caught) and bare, in the same run; and a call nested in
// another (a callback from the item-master library), whose thread already
// holds the lock.
#include "common/module_lock.h"
#include "module.h"
#include "platform/native_platform.h"
#include "table.h"

namespace trellis::bench {
namespace {

Module& module() {
    static NativePlatform platform;
    static Module m(platform);
    return m;
}

void getterWithoutLock(benchmark::State& state) {
    Module& m = module();
    for (auto _ : state) {
        int32_t r;
        try {
            r = m.session.GetUserType();
        } catch (...) {
            r = 0;
        }
        benchmark::DoNotOptimize(r);
    }
}

void getterWithLock(benchmark::State& state) {
    Module& m = module();
    for (auto _ : state) {
        int32_t r;
        try {
            ModuleLockHold hold;
            r = m.session.GetUserType();
        } catch (...) {
            r = 0;
        }
        benchmark::DoNotOptimize(r);
    }
}

void getterNestedLock(benchmark::State& state) {
    Module& m = module();
    ModuleLockHold outer;
    for (auto _ : state) {
        ModuleLockHold hold;
        benchmark::DoNotOptimize(m.session.GetUserType());
    }
}

}  // namespace

void registerLock() {
    for (auto* b : {benchmark::RegisterBenchmark("lock/getter_without_lock", getterWithoutLock),
                    benchmark::RegisterBenchmark("lock/getter_with_lock", getterWithLock),
                    benchmark::RegisterBenchmark("lock/getter_nested_lock", getterNestedLock)})
        b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.2);
    // The goal is an absolute one (a few tens of nanoseconds more than a call
    // without the lock): the rows inform, the figures say the cost.
    for (const char* s : {"lock/getter_with_lock", "lock/getter_nested_lock"}) {
        Row row;
        row.what = std::string("uncontended export lock: ") + (s + 12) + " vs a bare getter";
        row.subject = s;
        row.baseline = "lock/getter_without_lock";
        addRow(row);
    }
}

}  // namespace trellis::bench
