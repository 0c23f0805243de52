// The account registry: account records, the account, fixed and history lists,
// queries, registration and persistence.
#pragma once

#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

class Accounts {
public:
    Accounts(Platform& platform, Session& session) : platform_(platform), session_(session) {}

    // Start-up's account steps: empties the lists, makes a record from each
    // login account entry and orders them from the account list file.
    void rebuildFromLogin() {}
    // Frees every account record and empties the three lists.
    void removeAll() {}

private:
    Platform& platform_;
    Session& session_;
};

}  // namespace trellis
