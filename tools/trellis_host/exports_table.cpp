#include "exports_table.h"

namespace trellis_host {
namespace {

using namespace kinds;

// The export list's parenthesised kinds, unwrapped into a braced list.
#define TRELLIS_HOST_KINDS(...) __VA_ARGS__

// The kinds of every export must describe its declaration in the public
// header; a difference is a build error naming the export.
#define TRELLIS_EXPORT_FN(part, result, name, neutral, params) \
    static_assert(Signature<decltype(&::name)>::agrees(result, {TRELLIS_HOST_KINDS params}), \
                  #name ": the export list's kinds differ from the header's declaration");
#include "exports/export_list.h"
#undef TRELLIS_EXPORT_FN

}  // namespace

const std::vector<ExportEntry>& exportTable() {
    using namespace kinds;
#define TRELLIS_EXPORT_FN(part, result, name, neutral, params) \
    {#name, result, {TRELLIS_HOST_KINDS params}, &Signature<decltype(&::name)>::invoke},
    static const std::vector<ExportEntry> table = {
#include "exports/export_list.h"
    };
#undef TRELLIS_EXPORT_FN
    return table;
}

const ExportEntry* findExport(const std::string& name) {
    for (const ExportEntry& e : exportTable())
        if (name == e.name) return &e;
    return nullptr;
}

const char* kindName(Kind kind) { return kinds::scriptName(kind); }

std::string signatureText(const std::vector<Kind>& params, Kind result) {
    std::string text;
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0) text += ',';
        text += kindName(params[i]);
    }
    return text + "->" + kindName(result);
}

}  // namespace trellis_host
