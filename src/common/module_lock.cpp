#include "common/module_lock.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "platform/mutex.h"

namespace trellis {
namespace {

struct ModuleLock {
    // The system's own exclusive lock, without recursion: it starts as all
    // zero bytes and needs no destruction.
    Mutex system;
    // The thread that holds the lock (0: none). Another thread may read it
    // at any time, and never finds its own id there unless it holds the lock:
    // only the owner writes its id, and clears it before it lets go.
    std::atomic<ThreadId> owner{0};
    unsigned holds = 0;               // the owner's holds; changed only by the owner
    unsigned outside = 0;             // threads in a ModuleLockRelease; changed with the lock held
    std::atomic<unsigned> inside{0};  // see threadsInModule
};

// The process detach of the library takes the lock after every destructor of
// the library may have run, and a call may come in before any constructor
// has: the lock must be constant-initialised (checked by the compiler) and
// never destroyed.
static_assert(std::is_trivially_destructible_v<ModuleLock>,
              "the module lock must outlive every destructor of the library");
#if defined(__clang__)
[[clang::require_constant_initialization]]
#elif defined(__GNUC__)
__constinit
#endif
ModuleLock g_lock;

bool ownedHere() { return g_lock.owner.load(std::memory_order_relaxed) == currentThreadId(); }

void becomeOwner() {
    g_lock.owner.store(currentThreadId(), std::memory_order_relaxed);
    g_lock.holds = 1;
}

void giveUpOwnership() {
    g_lock.holds = 0;
    g_lock.owner.store(0, std::memory_order_relaxed);
}

}  // namespace

void lockModule() {
    if (ownedHere()) {
        ++g_lock.holds;
        return;
    }
    g_lock.inside.fetch_add(1);
    g_lock.system.lock();
    becomeOwner();
}

bool tryLockModule() {
    if (ownedHere()) {
        ++g_lock.holds;
        return true;
    }
    if (!g_lock.system.try_lock()) return false;
    g_lock.inside.fetch_add(1);
    becomeOwner();
    return true;
}

void unlockModule() {
    if (--g_lock.holds != 0) return;
    giveUpOwnership();
    g_lock.system.unlock();
    g_lock.inside.fetch_sub(1);
}

ModuleLockRelease::ModuleLockRelease() : released_(ownedHere() && g_lock.holds == 1) {
    if (released_) {
        ++g_lock.outside;
        giveUpOwnership();
        g_lock.system.unlock();
    }
}

ModuleLockRelease::~ModuleLockRelease() {
    if (released_) {
        g_lock.system.lock();
        becomeOwner();
        --g_lock.outside;
    }
}

unsigned moduleLockDepth() { return ownedHere() ? g_lock.holds : 0; }

unsigned threadsOutsideModuleLock() { return g_lock.outside; }

unsigned threadsInModule() { return g_lock.inside.load(); }

}  // namespace trellis
