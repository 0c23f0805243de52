// The per-server feature switch: section "CHECK_KEYWORD" of
// "\system\appdata.ini" lists, per keyword, the host IPs on which the feature
// is on, or "all".
#include <cstring>
#include <string>

#include "security/security.h"

namespace trellis {

int32_t Security::IsIniCheck(const char* keyword) {
    if (keyword == nullptr) return 0;
    // Host IP as its getter gives it into a 128-byte buffer (32 characters);
    // empty before the first intake, which no listed item can equal.
    const std::string hostIp = sessionText(&Session::GetHostIP, 128);

    std::string path;
    if (!installPath(install::File::kAppData, path)) return 0;
    char value[260] = {};
    platform_.iniGetString("CHECK_KEYWORD", keyword, "", value, sizeof value, path.c_str());

    std::string remaining = value;
    while (!remaining.empty()) {
        platform_.debugOutput(remaining);
        if (remaining == "all") return 1;
        // The item runs to the first comma; a comma in first place (an empty
        // item) makes the whole rest one last item.
        std::string item;
        const size_t comma = remaining.find(',');
        if (comma != std::string::npos && comma > 0) {
            item = remaining.substr(0, comma);
            remaining.erase(0, comma + 1);
        } else {
            item.swap(remaining);
            remaining.clear();
        }
        if (item == hostIp) return 1;
    }
    return 0;
}

}  // namespace trellis
