// The open form list: opens and closes with a controlled tick counter, the
// packed list's exact bytes, record look-up and clearing.
#include <gtest/gtest.h>

#include <string>

#include "support/module_fixture.h"

namespace trellis::test {
namespace {

// The platform tick used by the opens and closes is set directly by each test.
class OpenFormsTest : public ModuleTest {
protected:
    Bookkeeping& bk() { return module->bookkeeping; }

    struct Info {
        std::string screen;
        int32_t count;
        int32_t seconds;
    };
    // The screen and count outputs are pre-filled with '#' and -7, so a call that writes nothing
    // returns them unchanged.
    Info info(int32_t index) {
        char screen[8];
        int32_t count = -7, seconds = -7;
        std::memset(screen, '#', sizeof screen);
        bk().GetOpenFormInfoByIndex(index, screen, &count, &seconds);
        return {std::string(screen, 8), count, seconds};
    }
    // The export may write fewer bytes than the 64-byte buffer holds. Any byte it does not write
    // stays '#'.
    std::string packed(int32_t size) {
        std::string buf(64, '#');
        bk().GetOpenFormScreenList(buf.data(), size);
        return buf;
    }
};

// Only exactly eight characters count. Empty, shorter, longer and null screen numbers are ignored
// by both open and close.
TEST_F(OpenFormsTest, OnlyEightCharacterScreenNumbersAreTaken) {
    for (const char* bad : {"", "0101000", "010100000", "01010"}) {
        bk().AddOpenFormScreenList(bad);
        bk().SetCloseOpenForm(bad);
    }
    bk().AddOpenFormScreenList(nullptr);
    bk().SetCloseOpenForm(nullptr);
    EXPECT_EQ(bk().GetOpenFormListCount(), 0);

    bk().AddOpenFormScreenList("01010000");
    EXPECT_EQ(bk().GetOpenFormListCount(), 1);
}

// A close adds the whole seconds since the open, cut down, plus one. For example, 3500 ms gives 3
// + 1 = 4. The wrap case opens at 2^32 − 1000, and the elapsed time still comes out as 3500.
TEST_F(OpenFormsTest, CloseAddsWholeSecondsOpenPlusOne) {
    // Elapsed time from open to close, and the seconds that close adds.
    struct Case {
        uint32_t openTick;
        uint32_t elapsedMs;
        int32_t seconds;
    } cases[] = {
        {5000, 0, 1},
        {5000, 999, 1},
        {5000, 1000, 2},
        {5000, 3500, 4},
        {5000, 59999, 60},
        {0xFFFFFC18u, 3500, 4},  // tick wraps
        {5000, 86400000, 86401},
        // 999999.999 s is 1000000 in single precision before the cut.
        {5000, 999999999, 1000001},
    };
    for (const Case& c : cases) {
        // Clearing per case leaves the one record at index 0.
        bk().ClearOpenFormList();
        platform.tick = c.openTick;
        bk().AddOpenFormScreenList("40010000");
        // Unsigned addition wraps past 2^32 in the wrap case, as a real tick counter would.
        platform.tick = c.openTick + c.elapsedMs;
        bk().SetCloseOpenForm("40010000");
        Info i = info(0);
        EXPECT_EQ(i.count, 1) << c.elapsedMs;
        EXPECT_EQ(i.seconds, c.seconds) << c.openTick << " + " << c.elapsedMs;
    }
}

TEST_F(OpenFormsTest, CloseWithoutOpenCountsOneSecondEachTime) {
    platform.tick = 70000;
    bk().SetCloseOpenForm("70000000");
    Info i = info(0);
    EXPECT_EQ(i.screen, "70000000");
    EXPECT_EQ(i.count, 1);
    EXPECT_EQ(i.seconds, 1);

    // A close does not add an open, so the count stays 1.
    platform.tick = 95000;  // no open in between: only the 1 is added
    bk().SetCloseOpenForm("70000000");
    EXPECT_EQ(info(0).seconds, 2);
    EXPECT_EQ(info(0).count, 1);

    // A close after a close does not see the earlier open as still running.
    bk().AddOpenFormScreenList("70000000");
    // Opened at 97000 and closed 2 s later: this close adds 2 + 1 and counts the open. The next
    // close, with nothing running, adds only 1.
    platform.tick += 2000;
    bk().SetCloseOpenForm("70000000");
    platform.tick += 9000;
    bk().SetCloseOpenForm("70000000");
    EXPECT_EQ(info(0).count, 2);
    EXPECT_EQ(info(0).seconds, 2 + 3 + 1);
}

// A second open while running adds the whole seconds so far (2500 ms gives 2), with no extra one,
// and counts another open.
TEST_F(OpenFormsTest, OpeningAgainWhileOpenAddsTheTimeAndRestarts) {
    platform.tick = 10000;
    bk().AddOpenFormScreenList("12340000");
    platform.tick = 12500;
    bk().AddOpenFormScreenList("12340000");
    Info i = info(0);
    EXPECT_EQ(i.count, 2);
    EXPECT_EQ(i.seconds, 2);

    platform.tick = 13700;  // 1.2 s after the second open
    // The close adds 1 for the 1.2 s since the restart, plus one: 2 + 1 + 1.
    bk().SetCloseOpenForm("12340000");
    EXPECT_EQ(info(0).seconds, 2 + 1 + 1);
    EXPECT_EQ(bk().GetOpenFormListCount(), 1);
}

// Records keep the order in which a screen was first opened or closed, and the lower-case screen
// number gets its own record.
TEST_F(OpenFormsTest, RecordsKeepFirstReportOrderAndCompareExactly) {
    bk().AddOpenFormScreenList("SCRB0001");
    bk().SetCloseOpenForm("SCRA0001");
    bk().AddOpenFormScreenList("scrb0001");  // case matters
    bk().AddOpenFormScreenList("SCRB0001");
    ASSERT_EQ(bk().GetOpenFormListCount(), 3);
    EXPECT_EQ(info(0).screen, "SCRB0001");
    EXPECT_EQ(info(0).count, 2);
    EXPECT_EQ(info(1).screen, "SCRA0001");
    EXPECT_EQ(info(2).screen, "scrb0001");
    EXPECT_EQ(info(2).count, 1);
}

// Indexes outside 0 to count−1 leave every output untouched.
TEST_F(OpenFormsTest, InfoByIndexLeavesOutputsAloneOnBadArguments) {
    bk().AddOpenFormScreenList("11110000");
    bk().AddOpenFormScreenList("22220000");
    for (int32_t index : {-1, 2, 1000, INT32_MIN}) {
        Info i = info(index);
        EXPECT_EQ(i.screen, "########") << index;
        EXPECT_EQ(i.count, -7) << index;
        EXPECT_EQ(i.seconds, -7) << index;
    }
    char screen[8] = {};
    int32_t count = -7, seconds = -7;
    // If any output pointer is null, none of the outputs is written, including the non-null ones.
    bk().GetOpenFormInfoByIndex(0, nullptr, &count, &seconds);
    bk().GetOpenFormInfoByIndex(0, screen, nullptr, &seconds);
    bk().GetOpenFormInfoByIndex(0, screen, &count, nullptr);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(seconds, -7);
    EXPECT_EQ(std::string(screen, 8), std::string(8, '\0'));

    // The screen is 8 bytes with no terminator. A record that was only opened has 0 seconds.
    bk().GetOpenFormInfoByIndex(1, screen, &count, &seconds);
    EXPECT_EQ(std::string(screen, 8), "22220000");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(seconds, 0);
}

// Only whole 11-byte entries that fit in size − 1 are written, and no terminator follows. For
// example, 33 leaves 32 bytes, so two entries (22 bytes) are written; 34 leaves 33, so all three
// fit.
TEST_F(OpenFormsTest, PackedListWritesWholeEntriesLeavingOneByteFree) {
    bk().AddOpenFormScreenList("01010000");
    for (int k = 0; k < 7; ++k) bk().AddOpenFormScreenList("02020000");
    bk().SetCloseOpenForm("03030000");

    const std::string all =
        "01010000001"
        "02020000007"
        "03030000001";
    struct Case {
        int32_t size;
        size_t written;
    } cases[] = {{34, 33}, {33, 22}, {23, 22}, {22, 11}, {12, 11}, {11, 0}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        std::string buf = packed(c.size);
        EXPECT_EQ(buf.substr(0, c.written), all.substr(0, c.written)) << c.size;
        EXPECT_EQ(buf.substr(c.written), std::string(64 - c.written, '#')) << c.size;
    }
    bk().GetOpenFormScreenList(nullptr, 64);  // nothing to write into
}

// Counts above 999 are shown as 999. The twelfth byte stays '#' because nothing follows the last
// entry.
TEST_F(OpenFormsTest, PackedCountIsThreeDigitsUpTo999) {
    struct Case {
        int opens;
        const char* digits;
    } cases[] = {{1, "001"},   {7, "007"},    {10, "010"},  {123, "123"},
                 {999, "999"}, {1000, "999"}, {1234, "999"}};
    for (const Case& c : cases) {
        bk().ClearOpenFormList();
        for (int k = 0; k < c.opens; ++k) bk().AddOpenFormScreenList("55550000");
        EXPECT_EQ(packed(64).substr(0, 12), std::string("55550000") + c.digits + "#") << c.opens;
    }
}

TEST_F(OpenFormsTest, ClearEmptiesTheList) {
    bk().AddOpenFormScreenList("11110000");
    bk().SetCloseOpenForm("22220000");
    bk().ClearOpenFormList();
    EXPECT_EQ(bk().GetOpenFormListCount(), 0);
    // After a clear, the packed list writes nothing.
    EXPECT_EQ(packed(64), std::string(64, '#'));

    // A screen reported after the clear starts a fresh record.
    bk().AddOpenFormScreenList("22220000");
    EXPECT_EQ(info(0).screen, "22220000");
    EXPECT_EQ(info(0).count, 1);
    EXPECT_EQ(info(0).seconds, 0);
}

}  // namespace
}  // namespace trellis::test
