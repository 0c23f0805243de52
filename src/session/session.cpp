#include "session/session.h"

#include <cstring>

namespace trellis {

uint8_t* Session::ensureBlock() {
    if (!block_) {
        block_ = std::make_unique<uint8_t[]>(layout::kBlockSize);
        std::memset(block_.get(), 0, layout::kBlockSize);
    }
    return block_.get();
}

}  // namespace trellis
