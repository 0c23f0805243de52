// The call table of the host: every export of the library with the kinds of
// its parameters and result and a typed caller, made from the library's
// export list (src/exports/export_list.h). The kinds say what a parameter
// carries, which is what a script writes for it; the kinds, their C types and
// their names in scripts are the library's own table (src/exports/
// export_kinds.h).
//
// The caller of an export is made from its declaration in the public header,
// and the build checks that the list's kinds match that declaration, so a
// script never calls through a wrong function type.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "exports/export_kinds.h"
#include "trellis/trellis.h"

namespace trellis_host {

namespace kinds = trellis::kinds;
using kinds::Kind;

// The kind as scripts' error messages write it: "buf", "isize", "void", ...
const char* kindName(Kind kind);
// "buf,size->int": an export's parameters and result, for error messages.
std::string signatureText(const std::vector<Kind>& params, Kind result);

// What a caller passes for one parameter: the pointer for the pointer kinds,
// the integer for the others.
struct CallArg {
    void* pointer = nullptr;
    int64_t integer = 0;
};

struct CallResult {
    bool hasValue = false;  // false for a void export
    int64_t value = 0;
};

// Calls the export at fn with the arguments args[0..], converted to the
// parameter types of the function type F.
using Invoker = CallResult (*)(void* fn, const CallArg* args);

struct ExportEntry {
    const char* name;
    Kind result;
    std::vector<Kind> params;
    Invoker invoke;
};

// All exports, in the order of the export list.
const std::vector<ExportEntry>& exportTable();

// The entry of an export, or null for a name that is no export.
const ExportEntry* findExport(const std::string& name);

// ---- typed callers ---------------------------------------------------------

template <class F>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> {
    // True when the kinds describe exactly this function type.
    static constexpr bool agrees(Kind result, std::initializer_list<Kind> params) {
        return describes<R>(result) && params.size() == sizeof...(A) &&
               describesAll(params.begin(), std::index_sequence_for<A...>{});
    }

    static CallResult invoke(void* fn, const CallArg* args) {
        return call(reinterpret_cast<R (*)(A...)>(fn), args, std::index_sequence_for<A...>{});
    }

private:
    template <class T>
    static constexpr bool describes(Kind k) {
        switch (k) {
#define TRELLIS_HOST_DESCRIBES(name, type, script) \
    case kinds::name: \
        return std::is_same_v<T, kinds::CType<kinds::name>>;
            TRELLIS_EXPORT_KINDS(TRELLIS_HOST_DESCRIBES)
#undef TRELLIS_HOST_DESCRIBES
        }
        return false;
    }

    template <size_t... I>
    static constexpr bool describesAll(const Kind* params, std::index_sequence<I...>) {
        (void)params;  // unused by exports without parameters
        return (describes<A>(params[I]) && ... && true);
    }

    template <class T>
    static T convert(const CallArg& a) {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<T>(a.pointer);
        else
            return static_cast<T>(a.integer);
    }

    template <size_t... I>
    static CallResult call(R (*f)(A...), const CallArg* args, std::index_sequence<I...>) {
        (void)args;  // unused by exports without parameters
        CallResult r;
        if constexpr (std::is_void_v<R>) {
            f(convert<A>(args[I])...);
        } else {
            r.hasValue = true;
            r.value = static_cast<int64_t>(f(convert<A>(args[I])...));
        }
        return r;
    }
};

}  // namespace trellis_host
