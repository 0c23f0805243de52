// Shared plumbing of the export layer: the process-wide module and the guard
// that holds the module lock and keeps every exception inside the library.
#pragma once

#include "common/module_lock.h"
#include "module.h"
#include "trellis/trellis.h"

namespace trellis::exports {

// The module of this process, made on first use and torn down at unload.
// Called with the module lock held (from inside guard). After the teardown it
// throws, so that a late call gets its export's neutral result.
Module& module();

// Runs f with the module lock held and turns any exception into the export's
// neutral result.
template <class R, class F>
R guard(R neutral, F&& f) noexcept {
    try {
        ModuleLockHold hold;
        return f();
    } catch (...) {
        return neutral;
    }
}

template <class F>
void guardVoid(F&& f) noexcept {
    try {
        ModuleLockHold hold;
        f();
    } catch (...) {
    }
}

}  // namespace trellis::exports
