// The host program's login-description parser over arbitrary text: it
// builds a record of the full size or refuses the text with a syntax error.
#include <cstdlib>

#include "login_description.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<char> record = trellis_host::buildLoginRecord(text);
        if (record.size() != 9165) std::abort();
    } catch (const trellis_host::SyntaxError&) {
    }
    return 0;
}
