// File helpers of the Linux backend, shared by its system calls
// (linux_platform.cpp) and its INI replace protocol (linux_ini_files.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace trellis::posix {

// The path with slashes and without a drive; `plain` when it has no repeated
// or trailing slash for mapPath to tidy, so that if it exists as written it
// is its own mapping.
std::string slashed(const std::string& windowsPath, bool& plain);

// Records errno's reason for the system call that just failed, when there
// is a platform to keep it; false, for a failure path to return.
bool failed(Platform* platform, const char* call);

// read() to the end of the file; false with errno set on failure.
bool readWhole(int fd, std::string& bytes);

// write() of all n bytes; false with errno set on failure.
bool writeAll(int fd, const void* data, size_t n);

}  // namespace trellis::posix
