// The kinds of the export list's parameters and results, once: each kind's
// name as the list writes it, the C type it stands for, and the name the
// host program's scripts and messages give it. The export layer makes its
// forwarders' types from this table (export_support.h), and the host program
// its call table's type checks and kind names (tools/trellis_host/).
//
//   X(name, C type, script name)                    what a parameter carries
#pragma once

#include <cstdint>

#include "trellis/trellis.h"

#define TRELLIS_EXPORT_KINDS(X) \
    X(Text, const char*, "text")          /* a NUL-ended text (account numbers too) */ \
    X(MText, char*, "mtext")              /* a text the export may change in place */ \
    X(Buf, char*, "buf")                  /* an output buffer, zero-filled by the caller */ \
    X(Size, uint32_t, "size")             /* a buffer size */ \
    X(ISize, int32_t, "isize")            /* a buffer size passed as a signed count */ \
    X(Int, int32_t, "int")                /* an integer; also a result */ \
    X(UInt, uint32_t, "uint")             /* an unsigned integer; also a result */ \
    X(Char, char, "char")                 /* one character; also a result */ \
    X(Item, TrellisLinkDataItem*, "item") /* a 276-byte link data item */ \
    X(Record, const void*, "record")      /* a login record */ \
    X(IntOut, int32_t*, "intout")         /* an integer the export writes */ \
    X(List, TrellisAccountList*, "list")  /* an account list the export sorts */ \
    X(Void, void, "void")                 /* no result */

namespace trellis::kinds {

// Unscoped, so that the export list's "(Buf, Size)" reads as a list of kinds
// where this namespace is in use. The names are CamelCase because TEXT,
// VOID, INT and CHAR are macros or types of windows.h.
enum Kind : unsigned char {
#define TRELLIS_KIND_ENUM(name, type, script) name,
    TRELLIS_EXPORT_KINDS(TRELLIS_KIND_ENUM)
#undef TRELLIS_KIND_ENUM
};

template <Kind K>
struct TypeOf;
#define TRELLIS_KIND_TYPE_OF(name, ctype, script) \
    template <> \
    struct TypeOf<name> { \
        using type = ctype; \
    };
TRELLIS_EXPORT_KINDS(TRELLIS_KIND_TYPE_OF)
#undef TRELLIS_KIND_TYPE_OF

// The C type of a kind: CType<Buf> is char*.
template <Kind K>
using CType = typename TypeOf<K>::type;

// The kind as scripts and their messages write it: "buf", "isize", "void".
constexpr const char* scriptName(Kind kind) {
    switch (kind) {
#define TRELLIS_KIND_SCRIPT_NAME(name, type, script) \
    case name: \
        return script;
        TRELLIS_EXPORT_KINDS(TRELLIS_KIND_SCRIPT_NAME)
#undef TRELLIS_KIND_SCRIPT_NAME
    }
    return "?";
}

}  // namespace trellis::kinds

// The C type of the kind written as in the export list: TRELLIS_KIND_TYPE(Buf).
#define TRELLIS_KIND_TYPE(kind) ::trellis::kinds::CType<::trellis::kinds::kind>
