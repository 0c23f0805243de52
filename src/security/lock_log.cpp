// The order-password lock count, kept in the session block as two characters
// ("%2d"), and the lock log that records every read and change of it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/fields.h"
#include "security/security.h"

namespace trellis {
namespace {

constexpr uint32_t kMaxMessage = 1023;

}  // namespace

int32_t Security::GetOrderPwdLockCount() {
    const uint8_t* field = session_.field(layout::kOrderPwdLockCount);
    if (field == nullptr) return 0;
    std::memcpy(countText_, field, 2);
    countText_[2] = '\0';
    const std::string message = std::string("GetOrderPwdLockCount: ") + countText_;
    platform_.debugOutput(message);
    SaveLogFile(message.c_str(), static_cast<uint32_t>(message.size()));
    // Read as atoi reads: leading white space, an optional sign, digits.
    return static_cast<int32_t>(std::atoi(countText_));
}

void Security::SetOrderPwdLockCount(int32_t count) {
    uint8_t* field = session_.field(layout::kOrderPwdLockCount);
    if (field == nullptr) return;
    char formatted[16];
    std::snprintf(formatted, sizeof formatted, "%2d", static_cast<int>(count));
    // Only the first two characters are kept: 100 becomes "10", -10 "-1".
    std::memset(countText_, 0, sizeof countText_);
    std::memcpy(countText_, formatted, 2);
    std::memcpy(field, countText_, 2);
    const std::string message = std::string("SetOrderPwdLockCount: ") + countText_;
    platform_.debugOutput(message);
    SaveLogFile(message.c_str(), static_cast<uint32_t>(message.size()));
}

void Security::SaveLogFile(const char* message, uint32_t length) {
    if (message == nullptr) return;
    std::string path;
    // Without a run path, or with one too long for the path, the line is skipped.
    if (!installPath(install::File::kLockLog, path)) return;

    // PC time; a machine whose local time cannot be had still logs the line,
    // with a zero stamp.
    char pcTime[64] = "0000-00-00 / 00:00:00";
    std::tm tm{};
    if (platform_.localTime(tm))
        std::snprintf(pcTime, sizeof pcTime, "%04d-%02d-%02d / %02d:%02d:%02d", tm.tm_year + 1900,
                      tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);

    // The message: at most 1023 bytes, ending at its first zero byte.
    const uint32_t n = length < kMaxMessage ? length : kMaxMessage;
    const std::string text(message, boundedLength(message, n));

    // One line; the bytes go to the file unchanged (CP949) except that, as
    // in a file written in text mode, every line feed goes out as CR LF.
    std::string line = "[PC ";
    line += pcTime;
    line += "][BP ";
    line += sessionText(&Session::GetHostDate, 8);
    line += ' ';
    line += sessionText(&Session::GetHostTime, 6);
    line += "] ";
    line += text;
    line += " - ID : ";
    line += sessionText(&Session::GetHtsID, 9);
    line += '\n';
    std::string bytes;
    bytes.reserve(line.size() + 8);
    for (char c : line) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    platform_.appendToFile(path.c_str(), bytes);  // a log that cannot be opened loses the line
}

}  // namespace trellis
