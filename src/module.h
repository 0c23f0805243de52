// The module: all module-wide state of the library, one member per subsystem.
// Members are built in dependency order and get what they use by reference;
// the exports use one process-wide Module, and every test builds its own over
// a test platform.
#pragma once

#include "accounts/accounts.h"
#include "bookkeeping/bookkeeping.h"
#include "linkdata/link_data.h"
#include "platform/platform.h"
#include "security/security.h"
#include "session/intake.h"
#include "session/session.h"

namespace trellis {

class Module {
public:
    // The options of the security services (the DRM wait) default to the
    // product's; tests shorten them.
    explicit Module(Platform& platform, const SecurityOptions& security = {});
    // The teardown of process detach: removes all accounts, clears the link
    // data list and frees the session block.
    ~Module();

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    Platform& platform;
    Session session;
    Accounts accounts;
    Intake intake;
    LinkData linkData;
    Security security;
    Bookkeeping bookkeeping;
};

}  // namespace trellis
