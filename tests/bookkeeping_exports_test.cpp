// The bookkeeping exports through the built library's C boundary: each one
// reaches the process-wide module, and null pointers do nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/loaded_library.h"

namespace {

// Adds nothing to LibraryTest; each test takes its exports through fn and calls them as plain
// functions.
class BookkeepingExportsTest : public trellis::test::LibraryTest {};

TEST_F(BookkeepingExportsTest, OpenFormList) {
    auto add = fn(TRELLIS_EXPORTED(AddOpenFormScreenList));
    auto close = fn(TRELLIS_EXPORTED(SetCloseOpenForm));
    auto count = fn(TRELLIS_EXPORTED(GetOpenFormListCount));
    auto info = fn(TRELLIS_EXPORTED(GetOpenFormInfoByIndex));
    auto packed = fn(TRELLIS_EXPORTED(GetOpenFormScreenList));
    auto clear = fn(TRELLIS_EXPORTED(ClearOpenFormList));

    // The module is process-wide, so the list is cleared first in case earlier calls left records
    // in it.
    clear();
    add("01010000");
    add("01010000");
    close("02020000");
    // Null screen numbers are ignored, so the count below covers only the 01010000 record (opened
    // twice) and the 02020000 record made by the close.
    add(nullptr);
    close(nullptr);
    EXPECT_EQ(count(), 2);

    char screen[8] = {};
    int32_t opens = 0, seconds = 0;
    // A close with no open before it makes a record with one open and one second.
    info(1, screen, &opens, &seconds);
    EXPECT_EQ(std::string(screen, 8), "02020000");
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(seconds, 1);
    info(0, nullptr, nullptr, nullptr);

    char buf[23] = {};
    // Each entry is 11 bytes: the 8-byte screen number, then a 3-digit count. A size of 22 leaves
    // room for only one whole entry, because one byte must stay free.
    packed(buf, 22);  // room for one entry and a free byte
    EXPECT_STREQ(buf, "01010000002");
    packed(nullptr, 100);

    clear();
    EXPECT_EQ(count(), 0);
}

TEST_F(BookkeepingExportsTest, TrCallCounter) {
    auto inc = fn(TRELLIS_EXPORTED(IncTrCallCount));
    auto get = fn(TRELLIS_EXPORTED(GetTrCallCount));

    // The counter is not cleared, so the test compares against the count returned before, not
    // against 1.
    uint32_t before = inc("ZZZZZ", "99999999");
    EXPECT_EQ(inc("ZZZZZ", "99999999"), before + 1);
    EXPECT_EQ(inc(nullptr, nullptr), 0u);

    char buf[4096] = {};
    // Passing one less than the buffer keeps a zero byte at the end for the string built below.
    int32_t length = get(0, buf, sizeof buf - 1);
    ASSERT_GE(length, 24);
    std::string report(buf, static_cast<size_t>(length));
    // A report line is 24 bytes: the code, a space, the screen number, the count right-aligned in
    // nine columns, and a newline. A one-digit count fills the line exactly.
    EXPECT_EQ(report.substr(report.size() - 24),
              "ZZZZZ 99999999 " + std::string(7, ' ') + std::to_string(before + 1) + "\n");
    EXPECT_EQ(get(0, nullptr, 10), 0);
}

TEST_F(BookkeepingExportsTest, OnlineCheck) {
    auto set = fn(TRELLIS_EXPORTED(SetYRDOnline));
    auto get = fn(TRELLIS_EXPORTED(GetYRDOnline));
    auto check = fn(TRELLIS_EXPORTED(CheckYRDOnline));

    char list[] = "usashc";
    // The caller's text is upper-cased in place; the return is the number of characters stored.
    EXPECT_EQ(set(list), 6);
    EXPECT_STREQ(list, "USASHC");
    char buf[8] = {};
    EXPECT_EQ(get(buf, 7), 6);
    EXPECT_STREQ(buf, "USASHC");
    // The SHC entry takes Chinese codes whose local code starts with 6. jpn7203 is checked
    // upper-cased, but the list has no JPN.
    EXPECT_EQ(check("CHN600000"), 1);
    EXPECT_EQ(check("jpn7203"), 0);

    EXPECT_EQ(set(nullptr), 0);
    EXPECT_EQ(get(nullptr, 5), 0);
    EXPECT_EQ(check(nullptr), 0);
}

}  // namespace
