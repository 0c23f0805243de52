#include "common/module_lock.h"

#include <mutex>

namespace trellis {
namespace {
// std::mutex is constant-initialised and trivially destroyed: taking it is
// safe before any constructor and after every destructor of this library ran.
// The recursion is counted per thread beside it.
std::mutex g_moduleMutex;
thread_local unsigned t_holds = 0;
unsigned g_outside = 0;  // changed only with the mutex held
}  // namespace

void lockModule() {
    if (t_holds == 0) g_moduleMutex.lock();
    ++t_holds;
}

bool tryLockModule() {
    if (t_holds == 0 && !g_moduleMutex.try_lock()) return false;
    ++t_holds;
    return true;
}

void unlockModule() {
    if (--t_holds == 0) g_moduleMutex.unlock();
}

ModuleLockRelease::ModuleLockRelease() : released_(t_holds == 1) {
    if (released_) {
        t_holds = 0;
        ++g_outside;
        g_moduleMutex.unlock();
    }
}

ModuleLockRelease::~ModuleLockRelease() {
    if (released_) {
        g_moduleMutex.lock();
        --g_outside;
        t_holds = 1;
    }
}

unsigned moduleLockDepth() { return t_holds; }

unsigned threadsOutsideModuleLock() { return g_outside; }

}  // namespace trellis
