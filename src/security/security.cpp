// Session reads shared by the security services.
#include "security/security.h"

#include <vector>

#include "common/fields.h"

namespace trellis {
bool Security::installPath(install::File file, std::string& path) const {
    const char* run = session_.runPath();
    const uint32_t runLength = boundedLength(run, Session::kPathSize);
    if (runLength == 0) return false;
    return install::path(file, std::string(run, runLength), path);
}

std::string Security::sessionText(int32_t (Session::*getter)(char*, uint32_t),
                                  uint32_t size) const {
    std::vector<char> buf(size + 1, '\0');  // one spare zero ends a full copy
    // The host date and time answer 0 when they are to come from the PC clock
    // and the local time cannot be had: the text is then empty and the lock
    // log line is still written.
    const int32_t n = (session_.*getter)(buf.data(), size);
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace trellis
