#include "platform/platform.h"

#include <stdexcept>

namespace trellis {

std::string Platform::formatLocalTime(const char* format) {
    if (format == nullptr) return std::string();
    std::tm tm{};
    if (!localTime(tm)) throw std::invalid_argument("local time unavailable");
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

}  // namespace trellis
