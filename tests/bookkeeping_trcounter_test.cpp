// The TR call counter: count keys, the report's exact bytes and order, and
// how a short buffer is filled.
#include <gtest/gtest.h>

#include <string>

#include "support/module_fixture.h"

namespace trellis::test {
namespace {

// The tests call the module's bookkeeping directly and start with an empty counter table.
class TrCounterTest : public ModuleTest {
protected:
    Bookkeeping& bk() { return module->bookkeeping; }

    // Size 0 with a null buffer returns the full report length. The second call fills a buffer of
    // exactly that length, with no room for a terminator.
    std::string report() {
        int32_t length = bk().GetTrCallCount(0, nullptr, 0);
        std::string buf(static_cast<size_t>(length), '#');
        EXPECT_EQ(bk().GetTrCallCount(0, buf.data(), length), length);
        return buf;
    }
};

// An empty table reports length 0 and writes no bytes.
TEST_F(TrCounterTest, EmptyTableReportsNothing) {
    std::string buf(16, '#');
    EXPECT_EQ(bk().GetTrCallCount(0, buf.data(), 16), 0);
    EXPECT_EQ(buf, std::string(16, '#'));
}

TEST_F(TrCounterTest, CountsEachPairAndReportsOneLine) {
    // Each call returns the new count for its code and screen pair.
    EXPECT_EQ(bk().IncTrCallCount("t1101", "01010000"), 1u);
    EXPECT_EQ(bk().IncTrCallCount("t1101", "01010000"), 2u);
    EXPECT_EQ(bk().IncTrCallCount("t1101", "01010000"), 3u);
    EXPECT_EQ(report(), "t1101 01010000        3\n");
    EXPECT_EQ(report().size(), 24u);
}

TEST_F(TrCounterTest, KeysUseTheFirstFiveAndEightBytes) {
    // Longer TR codes and screen numbers share the count of their prefixes.
    EXPECT_EQ(bk().IncTrCallCount("ABCDE12", "0101000099"), 1u);
    EXPECT_EQ(bk().IncTrCallCount("ABCDE", "01010000"), 2u);
    EXPECT_EQ(bk().IncTrCallCount("ABCDE99", "01010000"), 3u);
    EXPECT_EQ(bk().IncTrCallCount("ABCDE", "0101"), 1u);  // short screen is its own key
    EXPECT_EQ(report(),
              "ABCDE 0101            1\n"
              "ABCDE 01010000        3\n");
}

// Lines sort by the padded code, then the padded screen, byte by byte. "10000000" comes before
// "9000" because '1' is below '9'. Empty values give 14 spaces, then the count padding, and sort
// first.
TEST_F(TrCounterTest, ReportIsSortedByTrCodeThenScreenInByteOrder) {
    // Inserted out of order; short codes are padded with spaces, which sort
    // before letters and digits; CP949 bytes sort after ASCII.
    bk().IncTrCallCount("ABCD", "2000");
    bk().IncTrCallCount(
        "\xB0\xA1"
        "AB",
        "1000");
    bk().IncTrCallCount("ABC", "9000");
    bk().IncTrCallCount("ABCD", "1000");
    bk().IncTrCallCount("AB", "1000");
    bk().IncTrCallCount("ABC", "10000000");
    bk().IncTrCallCount("ABC", "10000000");
    bk().IncTrCallCount("", "");
    EXPECT_EQ(report(), std::string(22, ' ') +
                            "1\n"
                            "AB    1000            1\n"
                            "ABC   10000000        2\n"
                            "ABC   9000            1\n"
                            "ABCD  1000            1\n"
                            "ABCD  2000            1\n"
                            "\xB0\xA1"
                            "AB  1000            1\n");
}

// The return is always the full 48-byte length of two lines. Only min(size, 48) bytes are copied,
// none for a size of 0 or less, and no terminator is added.
TEST_F(TrCounterTest, ShortBufferGetsExactlyItsSizeAndTheFullLength) {
    bk().IncTrCallCount("T0001", "11110000");
    bk().IncTrCallCount("T0002", "22220000");
    const std::string full = "T0001 11110000        1\nT0002 22220000        1\n";
    struct Case {
        int32_t size;
        size_t copied;
    } cases[] = {{0, 0}, {-1, 0}, {1, 1}, {24, 24}, {30, 30}, {48, 48}, {60, 48}};
    for (const Case& c : cases) {
        std::string buf(64, '#');
        EXPECT_EQ(bk().GetTrCallCount(0, buf.data(), c.size), 48) << c.size;
        EXPECT_EQ(buf.substr(0, c.copied), full.substr(0, c.copied)) << c.size;
        EXPECT_EQ(buf.substr(c.copied), std::string(64 - c.copied, '#')) << c.size;
    }
}

TEST_F(TrCounterTest, NullArgumentsDoNothing) {
    // A null TR code or screen number counts nothing and returns 0.
    EXPECT_EQ(bk().IncTrCallCount(nullptr, "01010000"), 0u);
    EXPECT_EQ(bk().IncTrCallCount("T0001", nullptr), 0u);
    EXPECT_EQ(bk().GetTrCallCount(0, nullptr, 0), 0);
    bk().IncTrCallCount("T0001", "01010000");
    // With a null buffer and a positive size, the call returns 0 rather than the length, even
    // though one line is counted.
    EXPECT_EQ(bk().GetTrCallCount(0, nullptr, 100), 0);
}

}  // namespace
}  // namespace trellis::test
