// The CP949 texts of the library (debug messages, names, table entries), as
// escaped bytes. Each list names a text, gives its CP949 bytes and, for
// readers and for the test that checks the bytes against an encoder, the same
// text in UTF-8. Each subsystem keeps its own list.
//
//   X(name, "cp949 bytes", "readable UTF-8")
#pragma once

// ---- session ----
#define TRELLIS_TEXTS_SESSION(X)

// ---- link data ----
#define TRELLIS_TEXTS_LINKDATA(X)

// ---- accounts ----
#define TRELLIS_TEXTS_ACCOUNTS(X)

// ---- security ----
#define TRELLIS_TEXTS_SECURITY(X)

// ---- bookkeeping ----
#define TRELLIS_TEXTS_BOOKKEEPING(X)

#define TRELLIS_TEXTS_ALL(X) \
    TRELLIS_TEXTS_SESSION(X) \
    TRELLIS_TEXTS_LINKDATA(X) \
    TRELLIS_TEXTS_ACCOUNTS(X) \
    TRELLIS_TEXTS_SECURITY(X) \
    TRELLIS_TEXTS_BOOKKEEPING(X)

namespace trellis::texts {
#define TRELLIS_DEFINE_TEXT(name, bytes, readable) inline constexpr char name[] = bytes;
TRELLIS_TEXTS_ALL(TRELLIS_DEFINE_TEXT)
#undef TRELLIS_DEFINE_TEXT
}  // namespace trellis::texts
