// The C signature of every export of the library, as the script runner and
// the demo call them. A signature is written "arg,arg->result" with these
// kinds:
//   text    const char*           a NUL-ended text (account numbers too)
//   mtext   char*                 a text the export may change in place
//   buf     char*                 an output buffer, zero-filled by the caller
//   size    uint32_t              a buffer size
//   isize   int32_t               a buffer size passed as a signed count
//   int     int32_t
//   uint    uint32_t
//   char    char                  one byte
//   item    TrellisLinkDataItem*  a 276-byte link data item
//   record  const char*           a login record
//   intout  int32_t*              an integer the export writes
//   ptr     void*                 an opaque pointer (only null from outside)
// Results: int (int32_t), uint (uint32_t), char, void.
#pragma once

#include <string>
#include <vector>

namespace trellis_host {

struct ExportSignature {
    const char* name;
    const char* signature;
};

// All exports, in the order of the public header's sections.
const std::vector<ExportSignature>& exportSignatures();

// The signature of an export, or null for a name that is no export.
const ExportSignature* findExport(const std::string& name);

// The argument kinds and the result kind of a signature.
std::vector<std::string> argumentKinds(const std::string& signature);
std::string resultKind(const std::string& signature);

}  // namespace trellis_host
