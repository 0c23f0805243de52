// Shared plumbing of the export layer: the process-wide module and the guard
// that keeps every exception inside the library.
#pragma once

#include "module.h"
#include "trellis/trellis.h"

namespace trellis::exports {

// The module of this process, made on first use and torn down at unload.
Module& module();

// Runs f and turns any exception into the export's neutral result.
template <class R, class F>
R guard(R neutral, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return neutral;
    }
}

template <class F>
void guardVoid(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

}  // namespace trellis::exports
