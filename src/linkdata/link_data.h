// The link data hub: the store of link data items and the special keys.
#pragma once

#include "accounts/accounts.h"
#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

class LinkData {
public:
    LinkData(Platform& platform, Session& session, Accounts& accounts)
        : platform_(platform), session_(session), accounts_(accounts) {}

    // Frees every generic item and empties the link data list.
    void clearAll() {}

private:
    Platform& platform_;
    Session& session_;
    Accounts& accounts_;
};

}  // namespace trellis
