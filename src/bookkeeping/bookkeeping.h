// Screen bookkeeping: open form list, TR call counter, overseas online check.
#pragma once

#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

class Bookkeeping {
public:
    Bookkeeping(Platform& platform, Session& session) : platform_(platform), session_(session) {}

private:
    Platform& platform_;
    Session& session_;
};

}  // namespace trellis
