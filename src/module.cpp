#include "module.h"

namespace trellis {

Module::Module(Platform& p)
    : platform(p),
      session(p),
      accounts(p, session),
      intake(p, session, accounts),
      linkData(p, session, accounts),
      security(p, session),
      bookkeeping(p, session) {}

Module::~Module() {
    accounts.removeAll();
    linkData.clearAll();
    session.freeBlock();
}

}  // namespace trellis
