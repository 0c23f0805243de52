// Fault injection through the platform seam: for every export family, the
// family's calls run once for each platform call they make, with exactly
// that call failing. Nothing may crash, no temporary or stray file may be
// left beside the installation's files, no INI file may be left cut short,
// and each call returns either what it returns without a failure or the
// failure result its header comment gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/texts.h"
#include "module.h"
#include "support/codeledger_fixture.h"
#include "support/fault_platform.h"
#include "support/linkdata_items.h"
#include "support/login_record.h"
#include "support/temp_dir.h"

namespace trellis::test {
namespace {

namespace fs = std::filesystem;

// A fresh installation (the sample client with an item-master library), a
// fault platform and a module with that run path.
struct World {
    TempDir install{"trellis-faults"};
    FaultPlatform platform;
    std::unique_ptr<Module> module;

    World() {
        fs::copy(fs::path(TRELLIS_SOURCE_DIR) / "examples" / "client", install.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        installCodeLedger(install);
        install.write("victim.dat", std::string(3000, 'v'));
        platform.real.setNow(2026, 12, 13, 9, 30, 15);
        platform.real.exePath = install.at("bin/host.exe");
        module = std::make_unique<Module>(platform);
        module->session.SetRunPath(install.path().c_str());
    }

    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(install.path())) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out[fs::relative(e.path(), install.path()).generic_string()] = bytes.str();
        }
        return out;
    }
};

// One call of a family: its result as a number (0 for a call without one)
// and the results that the header gives for a failure.
struct Step {
    const char* name;
    std::function<int64_t(World&)> call;
    std::set<int64_t> failures;
};

struct Family {
    const char* name;
    std::vector<Step> steps;
};

LoginRecord sampleLogin() {
    LoginRecord r;
    r.setText(layout::kTeamCode, "T001").setText(layout::kEmployeeNum, "777");
    LoginAccount a;
    a.accountNo = "11111111111";
    a.password = "pw1";
    a.name = "First";
    a.productCode = "001";
    r.addAccount(a);
    a.accountNo = "22222222222";
    a.name = "Second";
    r.addAccount(a);
    return r;
}

int64_t text(World& w, int32_t (Session::*get)(char*, uint32_t)) {
    char buf[64] = {};
    return (w.module->session.*get)(buf, sizeof buf - 1);
}

std::vector<Family> families() {
    return {
        {"session",
         {
             {"SetSharedMemDataV2",
              [](World& w) { return w.module->intake.SetSharedMemDataV2(sampleLogin().data()); },
              {}},
             {"GetHostDate", [](World& w) { return text(w, &Session::GetHostDate); }, {0}},
             {"GetHostTime", [](World& w) { return text(w, &Session::GetHostTime); }, {0}},
             {"SetIsLikeSearch",
              [](World& w) {
                  w.module->session.SetIsLikeSearch(1);
                  return 0;
              },
              {}},
             {"GetIsLikeSearch", [](World& w) { return w.module->session.GetIsLikeSearch(); }, {}},
             {"SetSharedMemData",
              [](World& w) { return w.module->intake.SetSharedMemData(sampleLogin().data()); },
              {}},
         }},
        {"linkdata",
         {
             {"SetSharedMemDataV2",
              [](World& w) { return w.module->intake.SetSharedMemDataV2(sampleLogin().data()); },
              {}},
             {"Set &ALL_OPTCODE",
              [](World& w) {
                  auto i = linkItem("&ALL_OPTCODE", "201S3250");
                  return w.module->linkData.SetLinkDataItem(&i);
              },
              {-1}},
             {"Get &OCODE",
              [](World& w) {
                  auto i = linkItem("&OCODE");
                  return w.module->linkData.GetLinkDataItem(&i);
              },
              {0, -1}},
             {"Set &ITEM_CODE",
              [](World& w) {
                  auto i = linkItem("&ITEM_CODE", "005930");
                  return w.module->linkData.SetLinkDataItem(&i);
              },
              {-1}},
             {"Set ORDER_PRICE",
              [](World& w) {
                  auto i = linkItem("ORDER_PRICE", "1000");
                  return w.module->linkData.SetLinkDataItem(&i);
              },
              {}},
             {"GetLinkDataList",
              [](World& w) {
                  char buf[512] = {};
                  return w.module->linkData.GetLinkDataList(buf, sizeof buf - 1);
              },
              {}},
         }},
        {"accounts",
         {
             {"SetSharedMemDataV2",
              [](World& w) { return w.module->intake.SetSharedMemDataV2(sampleLogin().data()); },
              {}},
             {"AddAccountWithName",
              [](World& w) {
                  return w.module->accounts.AddAccountWithName("33333333333", "pw3", "Third");
              },
              {}},
             {"SaveUserAccounts",
              [](World& w) {
                  w.module->accounts.SaveUserAccounts();
                  return 0;
              },
              {}},
             {"ListingUserAccounts",
              [](World& w) {
                  w.module->accounts.ListingUserAccounts();
                  return 0;
              },
              {}},
             {"SaveCurrentAccountsList",
              [](World& w) {
                  w.module->accounts.SaveCurrentAccountsList();
                  return 0;
              },
              {}},
             {"GetAccountCountTotal",
              [](World& w) { return w.module->accounts.GetAccountCountTotal(); },
              {}},
             {"DeleteAccount",
              [](World& w) { return w.module->accounts.DeleteAccount("33333333333"); },
              {}},
         }},
        {"security",
         {
             {"SetSharedMemDataV2",
              [](World& w) { return w.module->intake.SetSharedMemDataV2(sampleLogin().data()); },
              {}},
             {"SaveLogFile",
              [](World& w) {
                  w.module->security.SaveLogFile("line", 4);
                  return 0;
              },
              {}},
             {"SetOrderPwdLockCount",
              [](World& w) {
                  w.module->security.SetOrderPwdLockCount(3);
                  return 0;
              },
              {}},
             {"GetOrderPwdLockCount",
              [](World& w) { return w.module->security.GetOrderPwdLockCount(); },
              {}},
             {"SecureErase",
              [](World& w) {
                  return w.module->security.SecureErase(w.install.at("victim.dat").c_str());
              },
              {0}},
             {"IsIniCheck", [](World& w) { return w.module->security.IsIniCheck("LOGIN"); }, {0}},
             {"CheckRemoteControlProcess",
              [](World& w) { return w.module->security.CheckRemoteControlProcess(); },
              {0}},
             {"EncryptDRM", [](World& w) { return w.module->security.EncryptDRM("doc"); }, {}},
         }},
        {"bookkeeping",
         {
             {"AddOpenFormScreenList",
              [](World& w) {
                  w.module->bookkeeping.AddOpenFormScreenList("00000100");
                  return 0;
              },
              {}},
             {"SetCloseOpenForm",
              [](World& w) {
                  w.module->bookkeeping.SetCloseOpenForm("00000100");
                  return 0;
              },
              {}},
             {"GetOpenFormListCount",
              [](World& w) { return w.module->bookkeeping.GetOpenFormListCount(); },
              {}},
             {"IncTrCallCount",
              [](World& w) {
                  return static_cast<int64_t>(
                      w.module->bookkeeping.IncTrCallCount("T0001", "0100"));
              },
              {}},
         }},
    };
}

// A cut-short INI file would end inside a line.
bool endsWithLine(const std::string& bytes) { return bytes.empty() || bytes.back() == '\n'; }

TEST(FaultInjection, EveryPlatformCallOfEveryFamilyFailsOnceWithoutHarm) {
    uint64_t visited = 0;
    for (const Family& family : families()) {
        // The run without a failure: the results to compare with and the
        // files a complete run leaves.
        std::vector<int64_t> expected;
        std::set<std::string> allowedNames;
        uint64_t callsWithout = 0;
        {
            World w;
            for (const auto& [name, bytes] : w.files()) allowedNames.insert(name);
            for (const Step& step : family.steps) expected.push_back(step.call(w));
            for (const auto& [name, bytes] : w.files()) allowedNames.insert(name);
            callsWithout = w.platform.calls;
            // The protection program is a process of its own that may write
            // its log after the call has returned: whether it is there yet
            // depends on timing, not on the library.
            allowedNames.insert("ZeradODE.log");
        }
        // The bookkeeping family makes no call that can fail (it reads only
        // the tick counter): its sweep ends at once.

        for (uint64_t n = 1;; ++n) {
            World w;
            const auto before = w.files();
            w.platform.reset(n);
            std::vector<int64_t> results;
            for (const Step& step : family.steps) results.push_back(step.call(w));
            if (w.platform.failed.empty()) break;  // the family ran to its end without a failure
            ++visited;
            const std::string where = std::string(family.name) + ": call " + std::to_string(n) +
                                      " (" + w.platform.failed + ") failed";
            for (size_t i = 0; i < results.size(); ++i) {
                const Step& step = family.steps[i];
                EXPECT_TRUE(results[i] == expected[i] || step.failures.count(results[i]) != 0)
                    << where << "; " << step.name << " returned " << results[i] << ", not "
                    << expected[i];
            }
            for (const auto& [name, bytes] : w.files()) {
                EXPECT_TRUE(allowedNames.count(name) != 0) << where << "; stray file " << name;
                const bool ini = name.size() > 4 && (name.substr(name.size() - 4) == ".ini" ||
                                                     name.substr(name.size() - 4) == ".INI");
                auto old = before.find(name);
                if (ini && (old == before.end() || old->second != bytes)) {
                    EXPECT_TRUE(endsWithLine(bytes)) << where << "; " << name << " cut short";
                }
            }
            ASSERT_LT(n, callsWithout + 1000) << family.name << ": the sweep does not end";
        }
    }
    // Every family made platform calls, and each one was failed once.
    EXPECT_GT(visited, 20u);
    std::cout << "fault points visited: " << visited << "\n";
}

// Secure erase writes a message for each way it can fail; the reason of the
// platform call that failed follows it as a line of its own, whichever of
// its calls it was.
TEST(FaultInjection, SecureEraseFailureMessageIsFollowedByTheFailedCall) {
    const std::map<std::string, const char*> messages = {
        {"openExclusive", texts::kEraseOpenFailed},
        {"File::size", texts::kEraseEmptyFile},
        {"File::seek", texts::kEraseOverwriteFailed},
        {"File::write", texts::kEraseOverwriteFailed},
        {"File::flush", texts::kEraseOverwriteFailed},
        {"deleteFile", texts::kEraseDeleteFailed},
    };
    std::set<std::string> seen;
    for (uint64_t n = 1;; ++n) {
        World w;
        w.platform.reset(n);
        w.platform.real.debugLines.clear();
        const int32_t erased = w.module->security.SecureErase(w.install.at("victim.dat").c_str());
        if (w.platform.failed.empty()) break;  // every call made, none failed
        EXPECT_EQ(erased, 0) << w.platform.failed;
        seen.insert(w.platform.failed);
        auto message = messages.find(w.platform.failed);
        ASSERT_NE(message, messages.end()) << "unexpected call " << w.platform.failed;
        EXPECT_EQ(w.platform.real.debugLines,
                  (std::vector<std::string>{message->second,
                                            w.platform.failed + " failed: injected failure"}))
            << w.platform.failed;
        EXPECT_TRUE(w.install.exists("victim.dat")) << w.platform.failed;
    }
    std::set<std::string> all;
    for (const auto& m : messages) all.insert(m.first);
    EXPECT_EQ(seen, all);
}

}  // namespace
}  // namespace trellis::test
