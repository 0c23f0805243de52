// The two questions the special keys ask the item-master library. The
// library is loaded for one question and let go before the answer returns.
#include "linkdata/code_ledger.h"
#include "linkdata/special_keys.h"

namespace trellis {

char SpecialKeys::itemType(const char* code) { return ICodeLedger(platform_).getItemType(code); }

bool SpecialKeys::stockExists(const char* code) {
    return ICodeLedger(platform_).isExistStock(code) != 0;
}

}  // namespace trellis
