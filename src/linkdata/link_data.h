// The link data hub: the store of link data items and the special keys.
//
// Screens hand small named values to one another through link data items.
// A key that begins with "&" is special and goes to the special-key handler;
// every other key is generic: the store keeps a copy of the caller's whole
// record in an ordered list, one record per key, in the order of first store.
// The list is indexed by key (link_item_store.h): no call searches it.
#pragma once

#include <cstdint>

#include "accounts/accounts.h"
#include "linkdata/link_item_store.h"
#include "linkdata/special_keys.h"
#include "platform/platform.h"
#include "session/session.h"
#include "trellis/trellis.h"

namespace trellis {

class LinkData {
public:
    LinkData(Platform& platform, Session& session, Accounts& accounts)
        : platform_(platform),
          session_(session),
          accounts_(accounts),
          special_(platform, session, accounts) {}

    // Stores the item. Generic key: the item's index, 0 after a removal (empty
    // value), -1 when nothing was done. Special key: 0 when the handler took
    // the value, else -1; "&SAVE_PASS" always gives 0.
    int32_t SetLinkDataItem(TrellisLinkDataItem* item);
    // Looks the key up and fills the caller's stamp and value. Generic key:
    // the item's index or -1; a blank value or mode 2 takes the item out.
    // Special key: the handler's result.
    int32_t GetLinkDataItem(TrellisLinkDataItem* item);
    // Reads buf as a key prefix filter and overwrites it with one line per
    // listed item: "tag\rmode\rkey\rvalue\r\n". Returns the full listing's
    // length; a listing that does not fit is cut to size - 1 bytes and a NUL.
    int32_t GetLinkDataList(char* buf, uint32_t size);
    // Generic key: the item's index (removed when bit 0 of mode is set) or
    // -1. Special key: 1, nothing done.
    int32_t ReleaseLinkDataItem(TrellisLinkDataItem* item);
    // Special key naming a customer slot: zeroes that slot. 1 for any
    // special key, 0 otherwise.
    int32_t ReleaseLinkDataItem2(TrellisLinkDataItem* item);
    // Removes all accounts and every generic item; the code slots stay.
    void ClearCtiLinkData();

    // Frees every generic item and empties the link data list.
    void clearAll() { items_.clear(); }

    // The generic items in list order (size(), [position], iteration).
    const LinkItemStore& items() const { return items_; }
    SpecialKeys& specialKeys() { return special_; }

private:
    void trace(const TrellisLinkDataItem& item);

    Platform& platform_;
    Session& session_;
    Accounts& accounts_;
    SpecialKeys special_;
    LinkItemStore items_;
};

}  // namespace trellis
