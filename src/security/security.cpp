// Session reads shared by the security services.
#include "security/security.h"

#include <ctime>
#include <vector>

#include "common/fields.h"

namespace trellis {
namespace {

// The PC clock formatted with strftime; empty when the local time cannot be had.
std::string pcClock(Platform& platform, const char* format) {
    std::tm tm{};
    if (!platform.localTime(tm)) return std::string();
    char buf[32];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

}  // namespace

bool Security::installPath(const char* suffix, std::string& path) const {
    const char* run = session_.runPath();
    const uint32_t runLength = boundedLength(run, Session::kPathSize);
    if (runLength == 0) return false;
    path.assign(run, runLength);
    path += suffix;
    return path.size() < Session::kPathSize;
}

std::string Security::fieldText(FieldSpec field, uint32_t bufferSize) const {
    const uint8_t* bytes = session_.field(field);
    if (bytes == nullptr || bufferSize == 0) return std::string();
    std::vector<char> buf(bufferSize + 1, '\0');  // one spare zero ends a full copy
    getFixed(bytes, field.width, buf.data(), bufferSize);
    return std::string(buf.data(), boundedLength(buf.data(), bufferSize));
}

std::string Security::hostDate() {
    // The date getter answers from the PC clock before the first intake and
    // when the installation's "USE_PC_TIME" option is set.
    bool usePcTime = !session_.hasBlock();
    if (!usePcTime) {
        std::string exe = platform_.modulePath();
        size_t cut = exe.find_last_of("\\/");
        std::string dir = cut == std::string::npos ? std::string() : exe.substr(0, cut);
        if (!dir.empty())
            usePcTime = platform_.iniGetInt("OPTION", "USE_PC_TIME", 0,
                                            (dir + "\\User\\CommData.ini").c_str()) != 0;
    }
    if (usePcTime) return pcClock(platform_, "%Y%m%d").substr(0, 8);
    return fieldText(layout::kHostDate, 9);
}

std::string Security::hostTime() {
    if (!session_.hasBlock()) return pcClock(platform_, "%H%M%S").substr(0, 6);
    return fieldText(layout::kHostTime, 7);
}

}  // namespace trellis
