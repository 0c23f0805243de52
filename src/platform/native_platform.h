// The backend of the platform seam that this build talks to the operating
// system with: Win32Platform on Windows, LinuxPlatform elsewhere. Tests derive
// their platforms from NativePlatform so that they run on either.
#pragma once

#if defined(_WIN32)
#include "platform/win32_platform.h"
namespace trellis {
using NativePlatform = Win32Platform;
}
#else
#include "platform/linux_platform.h"
namespace trellis {
using NativePlatform = LinuxPlatform;
}
#endif
