// Security services: SEED tokens, secure erase, remote-control check and DRM
// hand-over, order-password lock counter and log, server keyword check.
#pragma once

#include "platform/platform.h"
#include "session/session.h"

namespace trellis {

class Security {
public:
    Security(Platform& platform, Session& session) : platform_(platform), session_(session) {}

private:
    Platform& platform_;
    Session& session_;
};

}  // namespace trellis
