// Login intake and session start-up.
#pragma once

#include <cstdint>

#include "accounts/accounts.h"
#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

class Intake {
public:
    Intake(Platform& platform, Session& session, Accounts& accounts)
        : platform_(platform), session_(session), accounts_(accounts) {}

private:
    Platform& platform_;
    Session& session_;
    Accounts& accounts_;
};

}  // namespace trellis
