// A platform for tests: the real backend of the build for files, INI, libraries and
// spawned programs, with the tick counter, local time, environment, module
// path, process list and debug output under the test's control.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/native_platform.h"

namespace trellis::test {

class TestPlatform : public NativePlatform {
public:
    uint32_t tick = 1000000;
    std::tm now{};  // local time; tm_year 0 means "fail"
    std::map<std::string, std::string> env;
    std::string exePath;                  // what modulePath() answers
    std::vector<std::string> processes;   // what processNames() answers
    std::vector<std::string> debugLines;  // every debugOutput message

    TestPlatform();

    // Sets the local time to the given calendar date and time of day.
    void setNow(int year, int month, int day, int hour, int minute, int second);

    uint32_t tickCount() override { return tick; }
    bool localTime(std::tm& out) override;
    bool getEnv(const char* name, std::string& value) override;
    bool setEnv(const char* name, const char* value) override;
    std::string modulePath() override { return exePath; }
    std::vector<std::string> processNames() override { return processes; }
    void debugOutput(const std::string& message) override { debugLines.push_back(message); }
};

}  // namespace trellis::test
