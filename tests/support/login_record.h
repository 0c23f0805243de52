// Builds login records field by field, so that no test writes the fixed
// layout by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/layout.h"

namespace trellis::test {

// One login account entry of the account area; empty texts stay zero.
struct LoginAccount {
    std::string accountNo;     // 11
    std::string password;      // 44, hashed text
    std::string name;          // 20
    std::string nickName;      // 40
    std::string orbAccount;    // 11
    std::string marks;         // 7 one-character marks at entry offsets 126..132
    char useMark = '\0';       // 133
    std::string historyPlace;  // 2 digits at 137
    char cloudUse = '\0';      // 139
    char cellPhone = '\0';     // 140
    std::string productCode;   // 3
    std::string branchCode;    // 4
};

class LoginRecord {
public:
    LoginRecord() : bytes_(layout::kBlockSize, 0) { setText(layout::kAccountCount, "000"); }

    // Zeroes the field and copies at most its width of text into it.
    LoginRecord& setText(FieldSpec field, const std::string& text);
    LoginRecord& setByte(uint32_t offset, uint8_t value);
    // Appends an account entry and updates the account count.
    LoginRecord& addAccount(const LoginAccount& account);

    const uint8_t* data() const { return bytes_.data(); }
    std::vector<uint8_t>& bytes() { return bytes_; }
    int accountCount() const { return accounts_; }

private:
    std::vector<uint8_t> bytes_;
    int accounts_ = 0;
};

}  // namespace trellis::test
