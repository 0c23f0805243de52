/*
 * Writes fields of a login record's byte image: texts zero-padded or cut to their field width,
 * single bytes, and accounts placed one after another in the account area, with the account count
 * text kept in step.
 */
#include "support/login_record.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace trellis::test {

// A text longer than the field is cut: 13 characters into a width of 11 keep the first 11, with no
// terminator.
LoginRecord& LoginRecord::setText(FieldSpec field, const std::string& text) {
    std::memset(bytes_.data() + field.offset, 0, field.width);
    std::memcpy(bytes_.data() + field.offset, text.data(),
                text.size() < field.width ? text.size() : field.width);
    return *this;
}

LoginRecord& LoginRecord::setByte(uint32_t offset, uint8_t value) {
    bytes_.at(offset) = value;
    return *this;
}

LoginRecord& LoginRecord::addAccount(const LoginAccount& a) {
    if (accounts_ >= static_cast<int>(layout::kMaxEntries)) throw std::out_of_range("50 accounts");
    // Entries sit back to back: the third account (accounts_ = 2) starts at kAccountArea.offset +
    // 2 * kEntrySize.
    const uint32_t base =
        layout::kAccountArea.offset + layout::kEntrySize * static_cast<uint32_t>(accounts_);
    auto put = [&](FieldSpec f, const std::string& text) {
        setText(FieldSpec{base + f.offset, f.width}, text);
    };
    namespace e = layout::entry;
    put(e::kAccountNo, a.accountNo);
    put(e::kPassword, a.password);
    put(e::kName, a.name);
    put(e::kNickName, a.nickName);
    put(e::kOrbAccount, a.orbAccount);
    put(e::kMarks, a.marks);
    bytes_[base + e::kUseMark.offset] = static_cast<uint8_t>(a.useMark);
    put(e::kHistoryPlace, a.historyPlace);
    bytes_[base + e::kCloudUse.offset] = static_cast<uint8_t>(a.cloudUse);
    bytes_[base + e::kCellPhone.offset] = static_cast<uint8_t>(a.cellPhone);
    put(e::kProductCode, a.productCode);
    put(e::kBranchCode, a.branchCode);
    ++accounts_;
    char count[16];
    // Rewritten after every add as three zero-padded digits, e.g. 7 accounts give "007".
    std::snprintf(count, sizeof count, "%03d", accounts_);
    setText(layout::kAccountCount, count);
    return *this;
}

}  // namespace trellis::test
