/*
 * Keeps the test platform's clock and environment in plain fields that tests set directly.
 */
#include "support/test_platform.h"

namespace trellis::test {

TestPlatform::TestPlatform() { setNow(2026, 12, 13, 10, 20, 30); }

// The struct is cleared first so that fields not set here stay zero; e.g. 2026 and 12 give tm_year
// 126 and tm_mon 11.
void TestPlatform::setNow(int year, int month, int day, int hour, int minute, int second) {
    now = std::tm{};
    now.tm_year = year - 1900;
    now.tm_mon = month - 1;
    now.tm_mday = day;
    now.tm_hour = hour;
    now.tm_min = minute;
    now.tm_sec = second;
}

bool TestPlatform::localTime(std::tm& out) {
    // A tm_year of 0, the year 1900, makes the call report failure.
    if (now.tm_year == 0) return false;
    out = now;
    return true;
}

bool TestPlatform::getEnv(const char* name, std::string& value) {
    auto it = env.find(name);
    if (it == env.end()) return false;
    value = it->second;
    return true;
}

bool TestPlatform::setEnv(const char* name, const char* value) {
    // A null value removes the variable; the call always reports success.
    if (value == nullptr)
        env.erase(name);
    else
        env[name] = value;
    return true;
}

}  // namespace trellis::test
