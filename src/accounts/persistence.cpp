// Account persistence: ordering and marking the accounts from the account list
// file, rebuilding the fixed and history lists, and writing the use history.
//
// The account list file is named by the host. While its path is empty the
// file is neither read nor written: an empty name would make the profile
// calls fall back to a file in the Windows directory.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "accounts/accounts.h"
#include "accounts/internal.h"
#include "common/fields.h"
#include "common/texts.h"
#include "session/layout.h"

namespace trellis {

using accounts_detail::keyOf;

namespace {
// Account numbers are read into 32-byte buffers: at most 31 bytes count.
constexpr uint32_t kValueSize = 32;
// Upper bound on the numbered keys read from "UNUSED_ACCOUNT_LIST", so that a
// damaged COUNT cannot keep start-up reading the file for hours.
constexpr int32_t kMaxUnusedKeys = 10000;
}  // namespace

void Accounts::SetAccountListInfoPath(const char* path) {
    if (path == nullptr) return;
    std::memset(listPath_, 0, sizeof listPath_);
    std::memcpy(listPath_, path, boundedLength(path, kPathSize - 1));
}

void Accounts::fillLists(bool elevenOnly) {
    fixed_.records.clear();
    history_.records.clear();
    for (const auto& r : accounts_) {
        if (r->useAccount != 1) continue;
        if (elevenOnly && boundedLength(r->accountNo, AccountRecord::kAccountNoSize) != 11)
            continue;
        fixed_.records.push_back(r.get());
        history_.records.push_back(r.get());
    }
    SortAccountHistoryOrder(&history_);
}

void Accounts::SaveUserAccounts() {
    platform_.debugOutput("SaveUserAccounts");
    if (listPath_[0] == '\0') return;
    const uint8_t* b = session_.field(layout::kAccountNotation);
    std::string notation = "0";
    if (b != nullptr && (*b == '1' || *b == '2' || *b == '3')) notation[0] = static_cast<char>(*b);
    // Both keys in one replacement of the file.
    platform_.iniWriteAll(
        {{"ACCOUNTINFO", "SaveAccountHistory", "0"}, {"ACCOUNTINFO", "AccountNotation", notation}},
        listPath_);
    // The lists are emptied first, so a second call does not list an account twice.
    if (!accounts_.empty()) fillLists(true);
}

void Accounts::ListingUserAccounts() { listUserAccounts(nullptr); }

void Accounts::listUserAccounts(const IniFile* read) {
    const int32_t cloud = session_.GetAccountCloud();
    if (listPath_[0] != '\0' && !accounts_.empty() && cloud != 1) {
        // The file is read once for all the look-ups below (or was, by the
        // caller).
        std::unique_ptr<const IniFile> own;
        if (read == nullptr) own = platform_.iniRead(listPath_);
        const IniFile* list = read != nullptr ? read : own.get();
        // Order: each numbered key names the account for that position. A
        // position whose key is empty is passed over whole: nothing moves,
        // nothing is marked, and its use-history key is not read either.
        const int32_t h = list->getInt("ACCOUNTINFO", "SaveAccountHistory", 0);
        const int32_t n = static_cast<int32_t>(accounts_.size());
        for (int32_t i = 0; i < n; ++i) {
            const std::string key = keyOf(i);
            char value[kValueSize] = {};
            list->getString(h == 1 ? "ACCOUNT_LIST" : "ACCOUNT_FIXED_LIST", key.c_str(), "", value,
                            kValueSize);
            if (value[0] == '\0') continue;
            if (const int32_t j = prefixIndex(value); j >= 0) {
                AccountRecord* r = accounts_[static_cast<size_t>(j)].get();
                moveTo(static_cast<size_t>(j), static_cast<size_t>(i));
                if (h == 1) r->historyOrder = i;
                if (cloud != -1) SetUseAccount(value, 1);
            }
            // With a fixed order the use history still gives the history
            // places, for the positions the fixed order names.
            if (h == 0) {
                char recent[kValueSize] = {};
                list->getString("ACCOUNT_LIST", key.c_str(), "", recent, kValueSize);
                if (recent[0] != '\0') {
                    const int32_t j = prefixIndex(recent);
                    if (j >= 0) accounts_[static_cast<size_t>(j)]->historyOrder = i;
                }
            }
        }

        // Accounts the user set aside. Keys past the last numbered key of
        // the section read as empty and change nothing: a COUNT larger than
        // the list stops there.
        int32_t present = 0;
        for (const std::string& name : list->keys("UNUSED_ACCOUNT_LIST")) {
            if (name.empty() || name.size() > 5 ||
                !std::all_of(name.begin(), name.end(), [](char d) { return d >= '0' && d <= '9'; }))
                continue;
            const int32_t j = std::stoi(name);
            if (keyOf(j) == name) present = std::max(present, j + 1);
        }
        const int32_t c =
            std::min({list->getInt("UNUSED_ACCOUNT_LIST", "COUNT", 0), kMaxUnusedKeys, present});
        for (int32_t j = 0; j < c; ++j) {
            char value[kValueSize] = {};
            list->getString("UNUSED_ACCOUNT_LIST", keyOf(j).c_str(), "", value, kValueSize);
            for (uint32_t len = boundedLength(value, kValueSize); len > 0 && value[len - 1] == ' ';
                 --len)
                value[len - 1] = '\0';
            const bool listed = std::any_of(
                accounts_.begin(), accounts_.end(),
                [&](const Owned& r) { return std::memcmp(r->accountNo, value, 11) == 0; });
            if (listed) SetUseAccount(value, 0);
        }

        // Internal accounts of the session are never offered.
        if (const uint8_t* area = session_.field(layout::kIntAccounts)) {
            const uint32_t m = intAccountCount();
            for (uint32_t e = 0; e < m; ++e) {
                char number[AccountRecord::kAccountNoSize] = {};
                std::memcpy(number, area + 11 * e, 11);
                const bool listed = std::any_of(
                    accounts_.begin(), accounts_.end(),
                    [&](const Owned& r) { return std::memcmp(r->accountNo, number, 11) == 0; });
                if (listed) SetUseAccount(number, 0);
            }
        }
    }
    fillLists(false);
}

void Accounts::SortAccountHistoryOrder(TrellisAccountList* list) {
    if (list == nullptr) return;
    auto& v = list->records;
    // A record with a smaller place than the one at i is taken out and put
    // at i; records with equal places keep their order.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        for (size_t j = i + 1; j < v.size(); ++j) {
            if (v[i]->historyOrder > v[j]->historyOrder)
                std::rotate(v.begin() + static_cast<std::ptrdiff_t>(i),
                            v.begin() + static_cast<std::ptrdiff_t>(j),
                            v.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        }
    }
}

void Accounts::SaveCurrentAccountsList() {
    // A settings file whose path is too long to open is neither read nor written.
    std::string file;
    if (!runPathFile(install::File::kUserSettings, file)) return;
    if (platform_.iniGetInt("ACCOUNTINFO", "ExceptSaveAccountHistory", 0, file.c_str()) == 1)
        return;
    // The section is written whole in one replacement of the file, so that
    // another process never reads it half written: the old section removed,
    // then each key, then the count.
    std::vector<IniChange> changes;
    changes.push_back({"ACCOUNT_LIST", std::nullopt, std::nullopt});
    const auto& h = history_.records;
    for (size_t i = 0; i < h.size(); ++i) {
        // Keys are positions: a record without an 11-byte number leaves a gap.
        if (boundedLength(h[i]->accountNo, AccountRecord::kAccountNoSize) != 11) continue;
        changes.push_back(
            {"ACCOUNT_LIST", keyOf(static_cast<int32_t>(i)), std::string(h[i]->accountNo)});
    }
    changes.push_back({"ACCOUNT_LIST", "COUNT", std::to_string(h.size())});
    platform_.iniWriteAll(changes, file.c_str());
}

int32_t Accounts::GetFixedAccountList(char* out, int32_t size) {
    if (!hts()) {
        platform_.debugOutput(texts::kAccFixedListMisuse);
        return -1;
    }
    if (listPath_[0] == '\0')
        return accountBlock("GetFixedAccountList", accountPointers(), false, out, size);
    return accountBlock("GetFixedAccountList",
                        fixed_.records.empty() ? history_.records : fixed_.records, false, out,
                        size);
}

}  // namespace trellis
