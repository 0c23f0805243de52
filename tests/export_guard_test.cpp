// The export guard: an exception never leaves an export; the export answers
// its neutral result, gives up the module lock and names itself in a debug
// line. The report is captured here in place of the library's own.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "exports/export_support.h"

namespace {
std::vector<std::string> g_reports;
}

namespace trellis::exports {
Module& module() { throw std::logic_error("no module in this test"); }
void reportSwallowed(const char* exportName, const char* reason) noexcept {
    EXPECT_EQ(trellis::moduleLockDepth(), 0u) << "reported with the lock held";
    g_reports.push_back(std::string(exportName) + ": " + reason);
}
}  // namespace trellis::exports

using trellis::exports::guard;
using trellis::exports::guardVoid;

class ExportGuard : public ::testing::Test {
protected:
    void SetUp() override { g_reports.clear(); }
};

TEST_F(ExportGuard, ACallThatReturnsIsPassedThroughUnreported) {
    EXPECT_EQ(guard<int32_t>("GetAccountCount", -1,
                             [] {
                                 EXPECT_EQ(trellis::moduleLockDepth(), 1u);
                                 return 7;
                             }),
              7);
    // An export that returns nothing holds the lock all the same.
    bool ran = false;
    guardVoid("ClearOpenFormList", [&] {
        EXPECT_EQ(trellis::moduleLockDepth(), 1u);
        ran = true;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(trellis::moduleLockDepth(), 0u);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ExportGuard, AnExceptionGivesTheNeutralResultAndOneLineNamingTheExport) {
    EXPECT_EQ(guard<int32_t>("GetLinkDataItem", -1, []() -> int32_t { throw std::bad_alloc(); }),
              -1);
    EXPECT_EQ(guard<char>("GetAccTotalTradeType", '\0', []() -> char { throw 42; }), '\0');
    guardVoid("SaveUserAccounts", [] { throw std::runtime_error("disk gone"); });
    // The module of a late call after the teardown throws too.
    EXPECT_EQ(guard<uint32_t>(
                  "IncTrCallCount", 0u,
                  [] { return trellis::exports::module().bookkeeping.IncTrCallCount("t", "s"); }),
              0u);
    EXPECT_EQ(g_reports, (std::vector<std::string>{
                             "GetLinkDataItem: std::bad_alloc",
                             "GetAccTotalTradeType: unknown exception",
                             "SaveUserAccounts: disk gone",
                             "IncTrCallCount: no module in this test",
                         }));
    EXPECT_EQ(trellis::moduleLockDepth(), 0u);
}
