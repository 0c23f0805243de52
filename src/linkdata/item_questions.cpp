// The two questions the special keys ask the item-master library. The
// library is loaded for one question and let go before the answer returns.
#include "linkdata/code_ledger.h"
#include "linkdata/special_keys.h"

namespace trellis {

char SpecialKeys::itemType(const char* code) {
    ICodeLedger ledger(platform_);
    ledger.load();
    char type = ledger.getItemType(code);
    ledger.release();
    return type;
}

bool SpecialKeys::stockExists(const char* code) {
    ICodeLedger ledger(platform_);
    ledger.load();
    int32_t exists = ledger.isExistStock(code);
    ledger.release();
    return exists != 0;
}

}  // namespace trellis
