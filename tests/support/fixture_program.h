// Where a fixture program of the test build is. Under Wine the build's own
// paths are POSIX paths, which a Windows program does not take, so on
// Windows it is found beside the running test program.
#pragma once

#include <filesystem>
#include <string>

#include "platform/native_platform.h"

namespace trellis::test {

inline std::string fixtureProgram(const char* built) {
#ifdef _WIN32
    NativePlatform platform;
    const std::string self = platform.modulePath();
    return self.substr(0, self.find_last_of("\\/") + 1) +
           std::filesystem::path(built).filename().string();
#else
    return built;
#endif
}

}  // namespace trellis::test
