#include "platform/platform.h"

namespace trellis {

std::optional<std::string> Platform::formatLocalTime(const char* format) {
    if (format == nullptr) return std::string();
    std::tm tm{};
    if (!localTime(tm)) return std::nullopt;
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

}  // namespace trellis
