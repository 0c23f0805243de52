// The two questions the special keys ask the item-master library. The
// library is loaded for one question and let go before the answer returns.
#include "linkdata/item_master_library.h"
#include "linkdata/special_keys.h"

namespace trellis {

char SpecialKeys::itemType(const char* code) {
    return ItemMasterLibrary(platform_).getItemType(code);
}

bool SpecialKeys::stockExists(const char* code) {
    return ItemMasterLibrary(platform_).isExistStock(code) != 0;
}

}  // namespace trellis
