// The host program's script parser over arbitrary text. Syntax errors are
// its documented way of refusing a script; anything else escaping is a bug.
#include "script_parse.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    trellis_host::Variables vars{{"RUN", "/tmp/run"}, {"X", "1"}};
    try {
        trellis_host::parseScript(text, "fuzz.trellis", vars, "/nonexistent-fuzz-dir");
    } catch (const trellis_host::SyntaxError&) {
    }
    return 0;
}
