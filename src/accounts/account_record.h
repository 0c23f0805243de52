// The account record and the list type shared by the fixed and history lists.
#pragma once

#include <cstdint>
#include <vector>

#include "session/layout.h"
#include "trellis/trellis.h"

namespace trellis {

// One account of the customer. Every text field is NUL-terminated CP949,
// zero-filled behind its text; the widths count the terminating NUL (the
// nickname alone may fill its field without one). A field filled from a
// login account entry holds that entry field's text and its NUL.
struct AccountRecord {
    static constexpr uint32_t kAccountNoSize = layout::entry::kAccountNo.width + 1;
    static constexpr uint32_t kNameSize = layout::entry::kName.width + 1;
    static constexpr uint32_t kPasswordSize = layout::entry::kPassword.width + 1;
    static constexpr uint32_t kNickNameSize = layout::entry::kNickName.width + 1;
    static constexpr uint32_t kOrbAccountSize = layout::entry::kOrbAccount.width + 1;
    static constexpr uint32_t kProductCodeSize = layout::entry::kProductCode.width + 1;
    static constexpr uint32_t kProductNameSize = 51;  // a name from the product name file
    static constexpr uint32_t kBranchCodeSize = layout::entry::kBranchCode.width + 1;
    static constexpr uint32_t kBranchNameSize = 51;  // a name from the branch name file

    char accountNo[kAccountNoSize] = {};
    char accountName[kNameSize] = {};
    char password[kPasswordSize] = {};
    char nickName[kNickNameSize] = {};
    char orbAccountNo[kOrbAccountSize] = {};
    uint32_t flags = 0;
    char productCode[kProductCodeSize] = {};
    char productName[kProductNameSize] = {};
    char branchCode[kBranchCodeSize] = {};
    char branchName[kBranchNameSize] = {};
    char totalTradeType = 0;
    int32_t useAccount = 1;
    int32_t historyOrder = 99;
    char cellPhoneMark = 0;
};

// Copies at most width - 1 bytes of a NUL-terminated text into a field after
// zeroing it, so the field always keeps its terminator. A null text leaves
// the field empty.
void copyText(char* field, uint32_t width, const char* text);

}  // namespace trellis

// A list of account records that does not own them: the fixed and the
// history list. The public header only names it; the account registry is the
// one place that makes such lists.
struct TrellisAccountList {
    std::vector<trellis::AccountRecord*> records;
};
