// Shared plumbing of the export layer: the process-wide module, the guard
// that holds the module lock and keeps every exception inside the library,
// and the macros that make one forwarder of each entry of export_list.h.
#pragma once

#include <cstdint>
#include <exception>

#include "common/module_lock.h"
#include "exports/export_kinds.h"
#include "module.h"
#include "trellis/trellis.h"

namespace trellis::exports {

// The module of this process, made on first use and torn down at unload.
// Called with the module lock held (from inside guard). After the teardown it
// throws, so that a late call gets its export's neutral result.
Module& module();

// Sends one debug line naming the export whose call ended in an exception,
// with the exception's text, through the module's platform. Does nothing
// once the module is gone; never throws.
void reportSwallowed(const char* exportName, const char* reason) noexcept;

// Runs f with the module lock held and turns any exception into the export's
// neutral result, reported by a debug line. The lock is given up before the
// report, which takes it again.
template <class R, class F>
R guard(const char* exportName, R neutral, F&& f) noexcept {
    try {
        ModuleLockHold hold;
        return f();
    } catch (const std::exception& e) {
        reportSwallowed(exportName, e.what());
    } catch (...) {
        reportSwallowed(exportName, "unknown exception");
    }
    return neutral;
}

template <class F>
void guardVoid(const char* exportName, F&& f) noexcept {
    try {
        ModuleLockHold hold;
        f();
    } catch (const std::exception& e) {
        reportSwallowed(exportName, e.what());
    } catch (...) {
        reportSwallowed(exportName, "unknown exception");
    }
}

// A login record reaches the intake as bytes; every other argument is passed
// on as it is.
inline const uint8_t* pass(const void* record) { return static_cast<const uint8_t*>(record); }
template <class T>
T pass(T value) {
    return value;
}

}  // namespace trellis::exports

// ---- Forwarders made from export_list.h ----------------------------------

// The number of kinds of a parenthesised list, 0 to 6 (__VA_OPT__, which GCC
// and clang accept in C++17 too, keeps an empty list from counting as one).
#define TRELLIS_CAT_(a, b) a##b
#define TRELLIS_CAT(a, b) TRELLIS_CAT_(a, b)
#define TRELLIS_NARGS(...) TRELLIS_NARGS_(__VA_ARGS__ __VA_OPT__(, ) 6, 5, 4, 3, 2, 1, 0)
#define TRELLIS_NARGS_(a, b, c, d, e, f, n, ...) n

// The parameter declarations a1..an of a list of kinds.
#define TRELLIS_PARAMS(kinds) TRELLIS_CAT(TRELLIS_PARAMS_, TRELLIS_NARGS kinds) kinds
#define TRELLIS_PARAMS_0() void
#define TRELLIS_PARAMS_1(k1) TRELLIS_KIND_TYPE(k1) a1
#define TRELLIS_PARAMS_2(k1, k2) TRELLIS_PARAMS_1(k1), TRELLIS_KIND_TYPE(k2) a2
#define TRELLIS_PARAMS_3(k1, k2, k3) TRELLIS_PARAMS_2(k1, k2), TRELLIS_KIND_TYPE(k3) a3
#define TRELLIS_PARAMS_4(k1, k2, k3, k4) TRELLIS_PARAMS_3(k1, k2, k3), TRELLIS_KIND_TYPE(k4) a4
#define TRELLIS_PARAMS_5(k1, k2, k3, k4, k5) \
    TRELLIS_PARAMS_4(k1, k2, k3, k4), TRELLIS_KIND_TYPE(k5) a5
#define TRELLIS_PARAMS_6(k1, k2, k3, k4, k5, k6) \
    TRELLIS_PARAMS_5(k1, k2, k3, k4, k5), TRELLIS_KIND_TYPE(k6) a6

// The arguments a1..an handed on to the module's member.
#define TRELLIS_ARGS(kinds) TRELLIS_CAT(TRELLIS_ARGS_, TRELLIS_NARGS kinds)
#define TRELLIS_ARGS_0
#define TRELLIS_ARGS_1 pass(a1)
#define TRELLIS_ARGS_2 TRELLIS_ARGS_1, pass(a2)
#define TRELLIS_ARGS_3 TRELLIS_ARGS_2, pass(a3)
#define TRELLIS_ARGS_4 TRELLIS_ARGS_3, pass(a4)
#define TRELLIS_ARGS_5 TRELLIS_ARGS_4, pass(a5)
#define TRELLIS_ARGS_6 TRELLIS_ARGS_5, pass(a6)

// One export: the C function of the list's entry, which runs the module
// member of the same name under the guard. Its type must agree with the
// public header's declaration, or the C function is declared twice with
// different types and the build stops.
#define TRELLIS_FORWARD(part, result, name, neutral, kinds) \
    TRELLIS_API TRELLIS_KIND_TYPE(result) \
    TRELLIS_CALL name(TRELLIS_PARAMS(kinds)) { \
        TRELLIS_GUARD(result, name, neutral, module().part.name(TRELLIS_ARGS(kinds))); \
    }
#define TRELLIS_GUARD(result, ...) TRELLIS_CAT(TRELLIS_GUARD_, result)(__VA_ARGS__)
#define TRELLIS_GUARD_RESULT(type, name, neutral, call) \
    return guard<type>(#name, neutral, [&]() -> type { return call; })
#define TRELLIS_GUARD_Int(name, neutral, call) \
    TRELLIS_GUARD_RESULT(TRELLIS_KIND_TYPE(Int), name, neutral, call)
#define TRELLIS_GUARD_UInt(name, neutral, call) \
    TRELLIS_GUARD_RESULT(TRELLIS_KIND_TYPE(UInt), name, neutral, call)
#define TRELLIS_GUARD_Char(name, neutral, call) \
    TRELLIS_GUARD_RESULT(TRELLIS_KIND_TYPE(Char), name, neutral, call)
#define TRELLIS_GUARD_Void(name, neutral, call) guardVoid(#name, [&] { call; })
