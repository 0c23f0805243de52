/*
 * Builds each subsystem over the platform and the earlier members it uses, and clears accounts and
 * link data before the session block is freed.
 */
#include "module.h"

namespace trellis {

Module::Module(Platform& p, const SecurityOptions& securityOptions)
    : platform(p),
      session(p),
      accounts(p, session),
      intake(p, session, accounts),
      linkData(p, session, accounts),
      security(p, session, securityOptions),
      bookkeeping(p, session) {}

Module::~Module() {
    accounts.removeAll();
    linkData.clearAll();
    // Freed last, after the accounts and link data built over the session are cleared.
    session.freeBlock();
}

}  // namespace trellis
