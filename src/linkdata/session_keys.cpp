// The session-bound special keys: another way to reach session fields and the
// account list through link data.
#include "linkdata/special_keys.h"

namespace trellis {

int32_t SpecialKeys::sessionKey(Slot, TrellisLinkDataItem&, KeyDirection) { return 0; }

}  // namespace trellis
