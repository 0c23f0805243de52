// The C++ runtime linked into the Windows DLL, given back at unload (see
// win32_runtime.cpp).
#pragma once

namespace trellis::win32 {

// Frees what the runtime keeps for the life of the DLL: its reserve for
// exceptions and the semaphores of its mutexes. Called last at unload, when
// no thread runs the library's code any more: the runtime must not take a
// contended lock or throw after it.
void releaseRuntime();

}  // namespace trellis::win32
