// The two questions the special keys ask the item-master library. The
// library is loaded for one question and let go before the answer returns.
#include "linkdata/special_keys.h"

namespace trellis {

// Until the item-master wrapper is in place every question answers as a
// missing library does: no item type, no such stock.
char SpecialKeys::itemType(const char*) { return 0; }

bool SpecialKeys::stockExists(const char*) { return false; }

}  // namespace trellis
