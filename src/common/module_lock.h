// The one lock of the process-wide module.
//
// Every export holds it for the time it touches module state, so that calls
// from several threads of the host run one after the other. A thread may take
// it again while it holds it (a callback from the item-master library into an
// export), so it counts the holds of the thread that owns it. It lives in a
// constant-initialised object that needs no destruction: it can be taken at
// any time, also during process exit and unload. It keeps nothing per thread:
// the owner's id and its hold count are kept in the lock, so it needs no
// thread-local storage (which a Windows DLL could not give back at unload).
//
// Long work that touches no module state (the overwrite passes of a secure
// erase, the wait for the protection program) runs in outsideModuleLock, so
// that a slow call does not hold up the other threads.
#pragma once

namespace trellis {

void lockModule();
void unlockModule();
// Takes the lock only when it is free or already held by this thread.
bool tryLockModule();

// Holds the module lock for its lifetime.
class ModuleLockHold {
public:
    ModuleLockHold() { lockModule(); }
    ~ModuleLockHold() { unlockModule(); }
    ModuleLockHold(const ModuleLockHold&) = delete;
    ModuleLockHold& operator=(const ModuleLockHold&) = delete;
};

// Gives up the calling thread's hold on the module lock for its lifetime and
// takes it again afterwards. Only a single hold is given up: a thread that
// holds the lock more than once is inside a nested call whose outer export may
// rely on state not changing under it, so it keeps the lock. A thread that
// does not hold the lock (a test calling a subsystem directly) is unaffected.
class ModuleLockRelease {
public:
    ModuleLockRelease();
    ~ModuleLockRelease();
    ModuleLockRelease(const ModuleLockRelease&) = delete;
    ModuleLockRelease& operator=(const ModuleLockRelease&) = delete;

private:
    bool released_;
};

template <class F>
decltype(auto) outsideModuleLock(F&& work) {
    ModuleLockRelease release;
    return work();
}

// The number of holds of the calling thread (for tests).
unsigned moduleLockDepth();

// The number of threads that have given up their hold in a ModuleLockRelease
// and not yet taken it back. Read it with the lock held.
unsigned threadsOutsideModuleLock();

// The number of threads in the module's code: those that hold the lock,
// wait for it, or work outside it in a ModuleLockRelease. A thread counts
// from the moment it asks for the lock until it gives up its last hold, so
// an unload that waits until it is the only one left frees nothing that a
// call still uses.
unsigned threadsInModule();

}  // namespace trellis
