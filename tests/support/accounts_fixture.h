// A fixture for the account registry: a module over a temporary client
// installation with the account list file at "user/AccountList.ini", helpers
// that load a login record's accounts the way start-up does, and views of
// the three lists as account numbers.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounts/accounts.h"
#include "support/module_fixture.h"

namespace trellis::test {

// Three account numbers used throughout: K, L, M (11 digits each).
inline const std::string kK = "11111111111";
inline const std::string kL = "22222222222";
inline const std::string kM = "33333333333";

class AccountsTest : public ModuleTest {
protected:
    static constexpr const char* kListFile = "user/AccountList.ini";

    Accounts& accounts() { return module->accounts; }

    // Sets the account list file to its place in the installation (the
    // folder exists, the file not yet).
    void useListFile() {
        install.makeDir("user");
        accounts().SetAccountListInfoPath(install.at(kListFile).c_str());
    }

    // Copies the record into the session block and runs the account steps of
    // start-up over it.
    void load(const LoginRecord& record) {
        module->session.loadRecord(record.data(), layout::kBlockSize);
        accounts().rebuildFromLogin();
    }

    // A record with the given accounts, each in use, with a name "N<no>".
    static LoginRecord recordWith(const std::vector<std::string>& numbers, char cloud = '0') {
        LoginRecord rec;
        rec.setByte(layout::kAccountCloud.offset, static_cast<uint8_t>(cloud));
        for (const auto& n : numbers) {
            LoginAccount a;
            a.accountNo = n;
            a.name = "N" + n.substr(0, 3);
            rec.addAccount(a);
        }
        return rec;
    }

    static std::string numberOf(const AccountRecord* r) { return std::string(r->accountNo); }

    std::vector<std::string> accountOrder() {
        std::vector<std::string> v;
        for (const auto& r : accounts().accountList()) v.push_back(numberOf(r.get()));
        return v;
    }
    std::vector<std::string> historyOrder() {
        std::vector<std::string> v;
        for (const auto* r : accounts().historyList().records) v.push_back(numberOf(r));
        return v;
    }
    std::vector<std::string> fixedOrder() {
        std::vector<std::string> v;
        for (const auto* r : accounts().fixedList().records) v.push_back(numberOf(r));
        return v;
    }
    const AccountRecord& record(const std::string& number) {
        for (const auto& r : accounts().accountList())
            if (number == r->accountNo) return *r;
        throw std::runtime_error("no record " + number);
    }

    // Reads a value of an INI file of the installation through the platform.
    std::string ini(const std::string& rel, const char* section, const char* key) {
        char buf[260] = {};
        platform.iniGetString(section, key, "", buf, sizeof buf, install.at(rel).c_str());
        return buf;
    }
};

}  // namespace trellis::test
