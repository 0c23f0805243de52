// The session-bound special keys that do more than forward a value: the
// account list, the current host time and the single-character flags.
#include <cstring>

#include "linkdata/special_keys.h"
#include "session/layout.h"

namespace trellis {
namespace {
constexpr uint32_t kFieldSize = TRELLIS_LINK_VALUE_SIZE;
}  // namespace

int32_t SpecialKeys::account(Slot, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::Store)
        accounts_.AddAccount(item.value, "");
    else
        accounts_.GetAccountByIndex(0, item.value, kFieldSize);
    return 1;
}

int32_t SpecialKeys::currentHostTime(Slot, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::Store) return 1;  // the host time is not stored here
    return session_.CurrentHostTime(&item);
}

int32_t SpecialKeys::overseaLoginStatus(Slot, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::Store) {
        session_.SetUserOverseaLoginStatus(item.value[0]);
    } else {
        // Only the first two bytes of the caller's value are written.
        item.value[0] = session_.GetUserOverseaLoginStatus();
        item.value[1] = '\0';
    }
    return 1;
}

int32_t SpecialKeys::registeredPc(Slot, TrellisLinkDataItem& item, KeyDirection dir) {
    if (dir == KeyDirection::Store) {
        // The registered-PC character lives in the session block; before the
        // first intake there is none and the store does nothing.
        uint8_t* flag = session_.field(layout::kRegisteredPcFlag);
        if (flag != nullptr) *flag = item.value[0] == '1' ? '1' : '0';
    } else {
        item.value[0] = session_.IsRegisteredPC() ? '1' : '0';
        item.value[1] = '\0';
    }
    return 1;
}

}  // namespace trellis
