// The doctor's readings of settings: integer texts as the library reads
// them, keyword lists as IsIniCheck walks them, host addresses, and the
// JSON texts of its output. The checks over whole installations run in
// tests/e2e/doctor.sh.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "doctor.h"
#include "platform/ini_file.h"

namespace trellis_host::doctor {
namespace {

TEST(Doctor, PlainIntegerIsATextThatReadsAsItShows) {
    struct Case {
        const char* text;
        bool plain;
        int32_t reads;  // what the library's integer read makes of it
    };
    const Case cases[] = {
        {"1", true, 1},
        {"0", true, 0},
        {"-1", true, -1},
        {"+7", true, 7},
        {"007", true, 7},
        {"0x1F", true, 31},
        {"0XfF", true, 255},
        {"0o17", true, 15},
        {"0b101", true, 5},
        {"", false, 0},
        {"on", false, 0},
        {"yes", false, 0},
        {"1 ", false, 1},
        {"1 # yes", false, 1},
        {"42A9", false, 42},
        {"0x", false, 0},
        {"0b102", false, 2},
        {"0o8", false, 0},
        {"--1", false, 0},
        {"1.0", false, 1},
        {"00000000000000000000000000001", true, 1},
        {"000000000000000000000000000001", false, 0},  // only the first 29 bytes count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plainInteger(c.text), c.plain) << '"' << c.text << '"';
        EXPECT_EQ(trellis::ini::parseInt(c.text), c.reads) << '"' << c.text << '"';
    }
}

TEST(Doctor, KeywordItemsAreWalkedAsIsIniCheckWalksThem) {
    struct Case {
        const char* value;
        bool all;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"", false, {}},
        {"all", true, {}},
        {"ALL", false, {"ALL"}},
        {"10.0.0.5", false, {"10.0.0.5"}},
        {"10.0.0.5,10.0.0.7", false, {"10.0.0.5", "10.0.0.7"}},
        // "all" counts wherever the rest of the list is exactly that.
        {"10.0.0.5,all", true, {"10.0.0.5"}},
        {"all,10.0.0.5", false, {"all", "10.0.0.5"}},
        // A comma in first place makes the whole rest one last item.
        {",10.0.0.5,10.0.0.7", false, {",10.0.0.5,10.0.0.7"}},
        {"10.0.0.5,,10.0.0.7", false, {"10.0.0.5", ",10.0.0.7"}},
        {"10.0.0.5, 10.0.0.7", false, {"10.0.0.5", " 10.0.0.7"}},
        {"10.0.0.5,", false, {"10.0.0.5"}},
    };
    for (const Case& c : cases) {
        const KeywordList list = keywordItems(c.value);
        EXPECT_EQ(list.all, c.all) << '"' << c.value << '"';
        EXPECT_EQ(list.items, c.items) << '"' << c.value << '"';
    }
}

TEST(Doctor, HostAddressIsFourNumbersUpTo255) {
    struct Case {
        const char* item;
        bool address;
    };
    const Case cases[] = {
        {"10.0.0.5", true},
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"192.168.001.010", true},
        {"256.0.0.1", false},
        {"10.0.0", false},
        {"10.0.0.5.6", false},
        {" 10.0.0.5", false},
        {"10.0.0.5 ", false},
        {"10..0.5", false},
        {"1000.0.0.5", false},
        {"a.b.c.d", false},
        {"", false},
        {"all", false},
        {"10.0.0.5/24", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isHostAddress(c.item), c.address) << '"' << c.item << '"';
}

TEST(Doctor, JsonTextsAreEscapedUtf8) {
    struct Case {
        std::string bytes;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"plain", "\"plain\""},
        {"C:\\Client\\user", "\"C:\\\\Client\\\\user\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {std::string("tab\there\x01\0", 10), "\"tab\\u0009here\\u0001\\u0000\""},
        // CP949 bytes ("한글") come out as UTF-8.
        {"\xC7\xD1\xB1\xDB", "\"\xED\x95\x9C\xEA\xB8\x80\""},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonText(c.bytes), c.json) << c.bytes;
}

TEST(Doctor, UsageErrorsExitWithTwoAndSayWhy) {
    const std::vector<std::vector<std::string>> cases = {
        {"--exe-dir"}, {"--account-list"}, {"--frobnicate"}, {"one", "two"}, {"--exe-dir", ""},
    };
    for (const auto& args : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(command(args, out, err), 2) << args[0];
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("usage: trellis-host doctor"), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace trellis_host::doctor
