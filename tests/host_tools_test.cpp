// Tests of the host program's own pieces: the login description that builds
// login records, the script parser and runner, the call table, the output
// comparison of the end-to-end tests, and the command line's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "exports_table.h"
#include "login_description.h"
#include "os.h"
#include "script_compare.h"
#include "script_parse.h"
#include "script_run.h"
#include "support/temp_dir.h"
#include "text.h"

using namespace trellis_host;

namespace {

// Copies exactly width bytes starting at offset, NULs included, so a test compares a field's
// padding as well as its text; the caller keeps offset + width within the record.
std::string field(const std::vector<char>& rec, size_t offset, size_t width) {
    return std::string(rec.data() + offset, width);
}

// Binary mode keeps every byte as written, so CR LF pairs in the host's output reach the checks
// unchanged on Windows too.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the SyntaxError's message; when f returns normally it records a non-fatal failure and
// returns an empty string, so the caller's search for the expected message fails as well.
// Exceptions of other types pass through to the test.
std::string expectSyntaxError(const std::function<void()>& f) {
    try {
        f();
    } catch (const SyntaxError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no SyntaxError";
    return {};
}

}  // namespace

// Each case builds a whole record from one line and checks only the bytes that line names; a short
// value is padded with NULs up to the field's width, as "10234" fills 5 of employee_number's 8
// bytes and leaves 3 NULs.
TEST(LoginDescription, PlacesNamedFieldsAtTheirOffsets) {
    struct Case {
        const char* line;
        size_t offset;
        std::string bytes;
    } cases[] = {
        {"employee_number = 10234", 0, std::string("10234\0\0\0", 8)},
        {"hts_id = demo01", 8, std::string("demo01\0\0", 8)},
        {"host_date = 20261213", 128, "20261213"},
        {"host_time = 093000", 136, "093000"},
        {"host_ip = 10.0.0.7", 142, "10.0.0.7"},
        {"resident_number = 8001011234567", 228, "8001011234567"},
        {"server_environment = PROD", 1269, "PROD"},
        {"staff_user = Y", 1623, "Y"},
        {"registered_pc = 1", 1629, "1"},
        {"order_pwd_lock_count = \" 3\"", 9160, " 3"},
        {"account_notation = 2", 9164, "2"},
        {"@1649 = ab", 1649, "ab"},
    };
    // Every description, however few fields it sets, gives a record of the same 9165 bytes, so the
    // last writable byte is 9164, where account_notation sits.
    for (const Case& c : cases) {
        std::vector<char> rec = buildLoginRecord(c.line);
        ASSERT_EQ(rec.size(), 9165u);
        EXPECT_EQ(field(rec, c.offset, c.bytes.size()), c.bytes) << c.line;
    }
}

// Entries start at byte 1660 and take 149 bytes each, so the second entry starts at 1809; the
// count at 242 is written as three digits from the number of [account] headers.
TEST(LoginDescription, AccountsFillEntriesAndTheCount) {
    std::vector<char> rec = buildLoginRecord(
        "[account]\nnumber = 00112345678\nproduct_code = 001\n"
        "[account]\nnumber = 00212345679\nmarks = 0000801\nhistory_place = 07\n"
        "cell_phone = Y\nbranch_code = 0101\n@134 = x\n");
    EXPECT_EQ(field(rec, 242, 3), "002");
    size_t e0 = 1660, e1 = 1660 + 149;
    EXPECT_EQ(field(rec, e0, 11), "00112345678");
    EXPECT_EQ(field(rec, e0 + 142, 3), "001");
    EXPECT_EQ(field(rec, e1, 11), "00212345679");
    EXPECT_EQ(field(rec, e1 + 126, 7), "0000801");
    // marks fills e1+126 to e1+132 with "0000801", so its fifth byte, index 4, lands at e1+130 and
    // reads "8".
    EXPECT_EQ(field(rec, e1 + 130, 1), "8");  // the trade kind is the fifth mark
    // Inside an [account] entry a raw write's offset counts from the entry's start, so @134 lands
    // at e1+134 and not at byte 134 of the record.
    EXPECT_EQ(field(rec, e1 + 134, 1), "x");
    EXPECT_EQ(field(rec, e1 + 137, 2), "07");
    EXPECT_EQ(field(rec, e1 + 140, 1), "Y");
    EXPECT_EQ(field(rec, e1 + 145, 4), "0101");
    // branch_code ends at e1+148, the last byte of the second entry; byte e1+149 is the first byte
    // of the third entry, which no header created, so it stays NUL.
    EXPECT_EQ(rec[e1 + 149], '\0');  // nothing spills into the next entry
}

// The account count is "000" with no entries, and an explicit account_count wins over the number
// of headers: "051" stays even though only one [account] follows.
TEST(LoginDescription, CountsAndListsDefaultsAndOverrides) {
    EXPECT_EQ(field(buildLoginRecord(""), 242, 3), "000");
    EXPECT_EQ(field(buildLoginRecord("account_count = 051\n[account]\n"), 242, 3), "051");
    // Internal accounts are packed end to end from 1288, 11 bytes each, with their count at 1343;
    // without the line that count stays three NULs, unlike the account count's "000".
    std::vector<char> rec = buildLoginRecord("internal_accounts = 00190000001, 00190000002\n");
    EXPECT_EQ(field(rec, 1343, 3), "002");
    EXPECT_EQ(field(rec, 1288, 22), "0019000000100190000002");
    EXPECT_EQ(field(buildLoginRecord(""), 1343, 3), std::string(3, '\0'));
}

// Each of the three Hangul syllables becomes two CP949 bytes, so the name takes 6 bytes; the
// quoted password keeps its leading and trailing blanks, 5 bytes in all.
TEST(LoginDescription, KoreanTextIsStoredAsCp949AndQuotesKeepBlanks) {
    std::vector<char> rec = buildLoginRecord("user_id_name = 김민준\ncert_password = \" a b \"\n");
    EXPECT_EQ(field(rec, 76, 6), "\xB1\xE8\xB9\xCE\xC1\xD8");
    EXPECT_EQ(field(rec, 245, 5), " a b ");
}

TEST(LoginDescription, BadLinesNameTheirLine) {
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"# c\nno_such_field = 1\n", "line 2: unknown field no_such_field"},
        {"employee_number = 123456789\n", "line 1: employee_number holds at most 8 bytes"},
        {"[account]\nbranch = 1\n", "line 2: unknown account field branch"},
        {"hts_id\n", "line 1: expected NAME = VALUE"},
        {"hts_id = \"abc\n", "line 1: unterminated quoted text"},
        {"[accounts]\n", "line 1: unknown section"},
        {"@9164 = ab\n", "line 1: @9164 runs past the end of the record"},
        {"internal_accounts = 1,2,3,4,5,6\n", "line 1: at most 5 internal accounts"},
    };
    // Messages are matched as substrings, so the text may carry more detail than the case names,
    // such as the offending value.
    for (const Case& c : cases) {
        std::string what = expectSyntaxError([&] { buildLoginRecord(c.text); });
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
    std::string many;
    // 51 headers on 51 lines: the first 50 are accepted and the 51st is refused on its own line.
    for (int i = 0; i < 51; ++i) many += "[account]\n";
    EXPECT_NE(expectSyntaxError([&] { buildLoginRecord(many); }).find("line 51: more than 50"),
              std::string::npos);
}

// A description that would give a record other than the one meant is refused
// with its line: a byte-order mark that would become part of the first name,
// a field given twice (the second would silently win), a field on the wrong
// side of [account], and dates and times no clock shows.
TEST(LoginDescription, RefusesAmbiguousOrImpossibleValuesWithTheirLine) {
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"\xEF\xBB\xBFhts_id = demo01\n", "line 1: the file starts with a UTF-8 byte-order mark"},
        {"\xEF\xBB\xBF# comment\n", "line 1: the file starts with a UTF-8 byte-order mark"},
        {"hts_id = a\n# c\nhts_id = b\n", "line 3: hts_id is given twice (first on line 1)"},
        {"internal_accounts = 1\ninternal_accounts = 2\n",
         "line 2: internal_accounts is given twice"},
        {"[account]\nnumber = 1\nname = x\nnumber = 2\n",
         "line 4: number is given twice in one [account] entry (first on line 2)"},
        {"number = 00112345678\n", "line 1: number is a field of an [account] entry"},
        {"hts_id = x\nbranch_code = 0101\n[account]\n",
         "line 2: branch_code is a field of an [account] entry"},
        {"[account]\nhost_date = 20261213\n",
         "line 2: host_date is a field of the record, not of an [account] entry"},
        {"host_date = 20260230\n", "line 1: host_date is not a date YYYYMMDD: 20260230"},
        {"host_date = 20250229\n", "line 1: host_date is not a date YYYYMMDD"},
        {"host_date = 19000229\n", "line 1: host_date is not a date YYYYMMDD"},
        {"host_date = 20261301\n", "line 1: host_date is not a date YYYYMMDD"},
        {"host_date = 20261200\n", "line 1: host_date is not a date YYYYMMDD"},
        {"host_date = 20260431\n", "line 1: host_date is not a date YYYYMMDD"},
        {"host_date = 00001213\n", "line 1: host_date is not a date YYYYMMDD"},
        {"last_login_date = 2026-12-13\n", "line 1: last_login_date is not a date YYYYMMDD"},
        {"last_login_date = 2026121\n", "line 1: last_login_date is not a date YYYYMMDD"},
        {"last_login_date = \"20261213 \"\n", "line 1: last_login_date is not a date YYYYMMDD"},
        {"host_time = 240000\n", "line 1: host_time is not a time hhmmss: 240000"},
        {"host_time = 096000\n", "line 1: host_time is not a time hhmmss"},
        {"host_time = 093060\n", "line 1: host_time is not a time hhmmss"},
        {"last_login_time = 9300\n", "line 1: last_login_time is not a time hhmmss"},
        {"last_login_time = 09300a\n", "line 1: last_login_time is not a time hhmmss"},
    };
    // 20000229 is accepted in the next test while 19000229 is refused here, so the date check
    // follows the Gregorian century rule and not a plain every-fourth-year rule; a quoted
    // "20261213 " is 9 bytes and fails the 8-digit form.
    for (const Case& c : cases) {
        std::string what = expectSyntaxError([&] { buildLoginRecord(c.text); });
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
}

TEST(LoginDescription, AcceptsRealDatesTimesAndRepeatsAcrossEntries) {
    struct Case {
        const char* line;
        size_t offset;
        std::string bytes;
    } cases[] = {
        {"host_date = 20240229", 128, "20240229"},
        {"host_date = 20000229", 128, "20000229"},
        {"host_date = 99991231", 128, "99991231"},
        {"last_login_date = 00010101", 1274, "00010101"},
        {"host_time = 235959", 136, "235959"},
        {"last_login_time = 000000", 1282, "000000"},
        {"last_login_date =", 1274, std::string(8, '\0')},  // no last login yet
        {"orb_account = Y", 1605, "Y"},                     // a record field that an entry has too
    };
    for (const Case& c : cases)
        EXPECT_EQ(field(buildLoginRecord(c.line), c.offset, c.bytes.size()), c.bytes) << c.line;
    // The same field in two different entries is not "given twice": the duplicate rule holds per
    // entry, and each number goes to its own 149-byte slot.
    std::vector<char> rec = buildLoginRecord("[account]\nnumber = 1\n[account]\nnumber = 2\n");
    EXPECT_EQ(field(rec, 1660, 1), "1");
    EXPECT_EQ(field(rec, 1660 + 149, 1), "2");
    // Raw writes may overlay each other and named fields.
    EXPECT_EQ(field(buildLoginRecord("hts_id = abc\n@8 = x\n@8 = y\n"), 8, 3), "ybc");
}

TEST(LoginDescription, TheSampleLoginBuilds) {
    // TRELLIS_SOURCE_DIR is joined to the rest of the path by string literal concatenation at
    // compile time.
    std::vector<char> rec = buildLoginRecordFromFile(TRELLIS_SOURCE_DIR "/examples/login.txt");
    EXPECT_EQ(field(rec, 242, 3), "005");
    // The sample holds five entries, so the fifth starts at 1660 + 149 * 4 = 2256.
    EXPECT_EQ(field(rec, 1660 + 149 * 4, 11), "00190000001");
}

// findExport must hand back the address of the table's own element, not a copy, which the pointer
// comparison checks for each of the 164 names.
TEST(ExportTable, HoldsEveryExportOnceAndFindsItByName) {
    std::set<std::string> names;
    for (const ExportEntry& e : exportTable()) {
        EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
        EXPECT_EQ(findExport(e.name), &e) << e.name;
        EXPECT_NE(e.invoke, nullptr) << e.name;
    }
    EXPECT_EQ(names.size(), 164u);
    // Lookup is exact and case-sensitive: a lowercase first letter, a trailing blank or a mere
    // prefix finds nothing, and neither do names outside the table.
    for (const char* name :
         {"", "getEmployeeNum", "GetEmployeeNum ", "Get", "main", "trellis_session"})
        EXPECT_EQ(findExport(name), nullptr) << name;
    const ExportEntry* e = findExport("GetOpenFormInfoByIndex");
    ASSERT_NE(e, nullptr);
    // signatureText lists the parameter kinds separated by commas, then "->" and the result kind.
    EXPECT_EQ(signatureText(e->params, e->result), "int,buf,intout,intout->void");
    e = findExport("IncTrCallCount");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(signatureText(e->params, e->result), "text,text->uint");
}

// The kinds agree with a function type exactly: a signed size is not an
// unsigned one, and a login record is not a text. (The table's own entries
// are checked against the header in the same way when it is built.)
static_assert(Signature<int32_t (*)(char*, uint32_t)>::agrees(kinds::Int,
                                                              {kinds::Buf, kinds::Size}));
// A uint32_t parameter is Size only; ISize stands for the signed form.
static_assert(!Signature<int32_t (*)(char*, uint32_t)>::agrees(kinds::Int,
                                                               {kinds::Buf, kinds::ISize}));
// The result kind is checked too: int32_t agrees with Int, not UInt.
static_assert(!Signature<int32_t (*)(char*, uint32_t)>::agrees(kinds::UInt,
                                                               {kinds::Buf, kinds::Size}));
// The number of parameters must match; a prefix of them does not agree.
static_assert(!Signature<int32_t (*)(char*, uint32_t)>::agrees(kinds::Int, {kinds::Buf}));
// const void* stands for a login record, so Text does not agree with it.
static_assert(!Signature<int32_t (*)(const void*)>::agrees(kinds::Int, {kinds::Text}));
static_assert(Signature<void (*)(TrellisAccountList*)>::agrees(kinds::Void, {kinds::List}));

namespace {

// What the probes below were called with.
struct Received {
    // Each probe writes its arguments into the one shared received, so a check reads what the most
    // recent call passed.
    int32_t i = 0;
    uint32_t u = 0;
    char c = 0;
    const char* text = nullptr;
    char* buf = nullptr;
    int32_t* out = nullptr;
    const void* record = nullptr;
} received;

int32_t probeInts(int32_t i, uint32_t u, char c) {
    received.i = i;
    received.u = u;
    received.c = c;
    // A negative result shows that the typed caller keeps the sign when it widens the result.
    return -7;
}

void probePointers(const char* text, char* buf, int32_t* out, const void* record) {
    received.text = text;
    received.buf = buf;
    received.out = out;
    received.record = record;
    // Writing through out shows that an out argument's pointer reaches the function itself and not
    // a copy.
    if (out != nullptr) *out = 42;
}

// The largest uint32_t must come back as 4294967295 and not as -1.
uint32_t probeUInt() { return 0xFFFFFFFFu; }
// Whether char is signed differs by platform; the check below applies the same conversions, so it
// holds either way.
char probeChar() { return '\xC0'; }

template <class F>
CallResult callProbe(F fn, std::vector<CallArg> args) {
    // The function pointer is erased to void* and Signature<F>::invoke casts it back to F; args is
    // held by value here, so args.data() stays valid for the whole call.
    return Signature<F>::invoke(reinterpret_cast<void*>(fn), args.data());
}

}  // namespace

// A typed caller converts each argument to its parameter's C type and the
// result back without losing its sign or its unsigned range.
TEST(ExportTable, TypedCallersConvertArgumentsAndResults) {
    // Integers travel in a 64-bit field: 4294967295 converts to the uint32_t parameter as
    // 0xFFFFFFFF, and -1 to the int32_t parameter as -1.
    CallResult r = callProbe(&probeInts, {{nullptr, -1}, {nullptr, 4294967295LL}, {nullptr, '8'}});
    EXPECT_EQ(received.i, -1);
    EXPECT_EQ(received.u, 0xFFFFFFFFu);
    EXPECT_EQ(received.c, '8');
    EXPECT_TRUE(r.hasValue);
    EXPECT_EQ(r.value, -7);

    char text[] = "abc", buf[4] = {};
    int32_t out = 0;
    r = callProbe(&probePointers, {{text, 0}, {buf, 0}, {&out, 0}, {nullptr, 0}});
    // A void function gives a result without a value.
    EXPECT_FALSE(r.hasValue);
    EXPECT_EQ(received.text, text);
    EXPECT_EQ(received.buf, buf);
    EXPECT_EQ(received.out, &out);
    EXPECT_EQ(received.record, nullptr);
    EXPECT_EQ(out, 42);

    EXPECT_EQ(callProbe(&probeUInt, {}).value, 4294967295LL);
    EXPECT_EQ(callProbe(&probeChar, {}).value, static_cast<int64_t>(static_cast<char>('\xC0')));
}

TEST(Script, ParsesCallsWithTheirArguments) {
    Variables vars{{"RUN", "/r"}};
    auto st = parseScript(
        "# comment\n"
        "## Narration\n"
        "SetRunPath \"${RUN}\\user\"\n"
        "GetAccountName \"00112345678\" buf(22) 22\n"
        "SetLinkDataItem item(key=\"&OCODE\", value=\"김\", tag=-1, mode=2)\n"
        "GetLinkDataList buf(64, \"ORDER_\") 64\n"
        "GetOpenFormInfoByIndex 0 buf(8) out out\n"
        "AddAccountEx \"1\" \"2\" \"3\" \"4\" \"5\" '8'\n"
        "SortAccountHistoryOrder null\n"
        "env TICK_COUNT_LOGIN=1A2B3C\n"
        "sleep 10\n"
        "write ${RUN}\\a.ini \"[S]\\r\\nK=v\"\n"
        "Decrypt_KisaSeed last buf(17)\n",
        "t.trellis", vars, "/base");
    // Thirteen lines give twelve statements: the "#" comment yields none, and "## Narration"
    // becomes a narration whose text drops the "## ".
    ASSERT_EQ(st.size(), 12u);
    EXPECT_EQ(st[0].type, Statement::Type::Narration);
    EXPECT_EQ(st[0].text, "Narration");
    EXPECT_EQ(st[1].args[0].bytes, "/r\\user");
    EXPECT_EQ(st[1].source, "SetRunPath \"${RUN}\\user\"");
    EXPECT_EQ(st[2].args[1].bufferSize, 22u);
    EXPECT_EQ(st[3].args[0].bytes, "&OCODE");
    EXPECT_EQ(st[3].args[0].itemValue, "\xB1\xE8");
    EXPECT_EQ(st[3].args[0].itemTag, -1);
    EXPECT_EQ(st[3].args[0].itemMode, 2);
    // A buffer's optional second argument is placed into the buffer as its first bytes before the
    // call.
    EXPECT_EQ(st[4].args[0].bytes, "ORDER_");
    EXPECT_EQ(st[5].args[2].type, ArgSpec::Type::Out);
    // A quoted character such as '8' becomes the integer of its character code.
    EXPECT_EQ(st[6].args[5].integer, '8');
    EXPECT_EQ(st[8].type, Statement::Type::Env);
    EXPECT_EQ(st[9].number, 10);
    EXPECT_EQ(st[10].type, Statement::Type::Write);
    // Outside quotes a path's backslashes become forward slashes after the variable is put in.
    EXPECT_EQ(st[10].text, "/r/a.ini");
    // Inside a quoted text the escapes \r and \n become the bytes CR and LF.
    EXPECT_EQ(st[10].args[0].bytes, "[S]\r\nK=v");
    EXPECT_EQ(st[11].args[0].type, ArgSpec::Type::Last);
}

// A variable's value is inserted as it stands, also inside quoted texts: on
// Windows the run path is "C:\...", whose "\r" or "\t" must not turn into
// escapes, and a quote in a value must not end the text.
TEST(Script, VariablesStandForThemselvesInsideTexts) {
    Variables vars{{"RUN", "C:\\run\\trellis"}, {"Q", "a\"b"}};
    struct Case {
        const char* line;
        std::string bytes;  // the first argument's bytes
    } cases[] = {
        {"SetRunPath \"${RUN}\\user\"", "C:\\run\\trellis\\user"},
        {"SetRunPath \"${Q}\"", "a\"b"},
        {"SetRunPath \"\\\"${RUN}\\\"\"", "\"C:\\run\\trellis\""},
        {"SetRunPath \"\\\\\\t${RUN}\"", "\\\tC:\\run\\trellis"},
        {"SetRunPath \"${RUN}\\u\\tab\"", "C:\\run\\trellis\\u\tab"},
    };
    for (const Case& c : cases) {
        auto st = parseScript(std::string(c.line) + "\n", "t.trellis", vars, "");
        ASSERT_EQ(st.size(), 1u) << c.line;
        EXPECT_EQ(st[0].args[0].bytes, c.bytes) << c.line;
    }
    auto item = parseScript("SetLinkDataItem item(key=\"\\\\\", value=\"${RUN}\")\n", "t.trellis",
                            vars, "");
    EXPECT_EQ(item[0].args[0].bytes, "\\");
    EXPECT_EQ(item[0].args[0].itemValue, "C:\\run\\trellis");
    // Outside texts the value is not escaped: show and write take it as a path.
    auto show = parseScript("show ${RUN}\\user\\EnvSet.ini\n", "t.trellis", vars, "");
    EXPECT_EQ(show[0].text, "C:/run/trellis/user/EnvSet.ini");
}

// Without the export in the library the call is reported and counted, and the
// script goes on.
TEST(Script, MissingExportsAreReportedNotCalled) {
    auto st = parseScript("## Tour\nGetMaxLockCount\nIsHTS\n", "t.trellis", {}, "");
    std::ostringstream out;
    // With no library loaded, each call is counted both as a call and as missing, and running goes
    // on to the next statement.
    RunSummary sum = runStatements(st, nullptr, "", out);
    EXPECT_EQ(sum.calls, 2);
    EXPECT_EQ(sum.missing, 2);
    // A narration is printed after a blank line; each call is echoed after "> ", and its message
    // follows on a line starting "  ! ".
    EXPECT_EQ(out.str(),
              "\nTour\n"
              "> GetMaxLockCount\n  ! GetMaxLockCount is not in the loaded library\n"
              "> IsHTS\n  ! IsHTS is not in the loaded library\n");
}

TEST(Script, BadLinesNameFileAndLine) {
    trellis::test::TempDir dir("trellis-host");
    // The login file is read and built while the script is parsed, so its own errors come out
    // prefixed with its file name and line.
    dir.write("bad.txt", "hts_id = a\nhts_id = b\n");
    Variables vars{{"BAD", dir.at("bad.txt")}};
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"\nNoSuchExport 1\n", "t.trellis:2: unknown call NoSuchExport"},
        {"GetEmployeeNum buf(9)\n",
         "t.trellis:1: GetEmployeeNum takes 2 arguments (buf,size->int), got 1"},
        {"GetEmployeeNum 9 9\n", "t.trellis:1: GetEmployeeNum argument 1 must be buf(N)"},
        {"SetRunPath \"abc\n", "t.trellis:1: unterminated text"},
        {"SetRunPath \"${NOPE}\"\n", "t.trellis:1: unknown variable ${NOPE}"},
        {"SetLinkDataItem item(colour=\"x\")\n", "t.trellis:1: item has no field colour"},
        {"GetEmployeeNum buf(9 9\n", "t.trellis:1: expected ',' or ')'"},
        {"SetHTS 99999999999\n", "t.trellis:1: unknown argument 99999999999"},
        {"sleep soon\n", "t.trellis:1: sleep takes milliseconds"},
        {"SetSharedMemDataV2 login(\"/no/such/file\")\n",
         "t.trellis:1: cannot read /no/such/file: "},
        {"SortAccountHistoryOrder buf(8)\n",
         "t.trellis:1: SortAccountHistoryOrder argument 1 must be null"},
        {"\xEF\xBB\xBF# a script\n", "t.trellis:1: the file starts with a UTF-8 byte-order mark"},
        {"SetSharedMemDataV2 login(\"${BAD}\")\n",
         "bad.txt: line 2: hts_id is given twice (first on line 1)"},
    };
    for (const Case& c : cases) {
        std::string what = expectSyntaxError([&] { parseScript(c.text, "t.trellis", vars, ""); });
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
}

TEST(Output, RendersCp949AsUtf8AndOtherBytesEscaped) {
    // The last two NULs are trailing and are dropped from the rendered text; the NUL before x is
    // shown as \0, and CR and 0x01 are escaped.
    std::string bytes("\xB1\xE8\xB9\xCE\xC1\xD8 7\r\x01\0x\0\0", 14);
    EXPECT_EQ(renderBuffer(bytes.data(), bytes.size()), "\"김민준 7\\r\\x01\\0x\"");
    // A buffer of only NULs renders as an empty quoted text.
    EXPECT_EQ(renderBuffer("\0\0", 2), "\"\"");
    // The nine bytes are a, three NULs, 1, NUL, 2, NUL, b: the three NULs render as \0{3}, the NUL
    // before the digit 2 as \0{1}, and the NUL before b as plain \0.
    EXPECT_EQ(renderBuffer("a\0\0\0"
                           "1\0"
                           "2\0b",
                           9),
              "\"a\\0{3}1\\0{1}2\\0b\"");
    // renderLine leaves quotes and backslashes as they are, unlike renderBuffer.
    EXPECT_EQ(renderLine("a=\"b\\c\""), "a=\"b\\c\"");
    // Each byte is written as two uppercase hex digits, separated by one blank.
    EXPECT_EQ(hexBytes("\x01\xAB", 2), "01 AB");
    // CP949 pairs, blanks, CR, LF and a trailing NUL count as text; a control byte such as 0x01
    // does not.
    EXPECT_TRUE(looksLikeText("\xB1\xE8 a\r\n\0", 7));
    EXPECT_FALSE(looksLikeText("a\x01", 2));
    EXPECT_FALSE(looksLikeText("\x9D", 1));  // a lone lead byte
    EXPECT_FALSE(looksLikeText("\xB1", 1));  // a lead byte cut off
}

// Text with no CP949 form is refused, and bytes that are no CP949 character
// are shown escaped (the system's converter decides: iconv or Windows' code
// page 949).
TEST(Output, Cp949ConversionRefusesWhatHasNoForm) {
    EXPECT_EQ(utf8ToCp949("김 a"), "\xB1\xE8 a");
    // The cases are a character outside CP949, a byte that is no UTF-8, a three-byte sequence cut
    // after two bytes, and an overlong two-byte NUL, each refused with the same message.
    for (const char* utf8 : {"\xF0\x9F\x98\x80", "\xFF", "\xE2\x82", "a\xC0\x80"}) {
        try {
            utf8ToCp949(utf8);
            ADD_FAILURE() << "no error for " << hexBytes(utf8, std::strlen(utf8));
        } catch (const SyntaxError& e) {
            EXPECT_NE(std::string(e.what()).find("no CP949 form"), std::string::npos) << e.what();
        }
    }
    // Lead byte 0xC7 takes trail bytes from 0xA1 up only: C7 41 is no
    // character, C7 A1 is.
    EXPECT_FALSE(looksLikeText("\xC7\x41", 2));
    // The lead byte without a valid trail is escaped alone, and 0x41 is then shown as the plain
    // letter A.
    EXPECT_EQ(renderBuffer("\xC7\x41", 2), "\"\\xC7A\"");
    EXPECT_EQ(renderBuffer("\xB0\xA1\xC7\xA1", 4), "\"가퐈\"");
}

TEST(Output, ComparisonWildcardsAndFirstDifference) {
    // The first argument is the expected output and the second the actual; an empty result means
    // they agree, and {*} matches any run of characters within a line.
    EXPECT_EQ(compareOutput("a\nstamp={*} key=x\n", "a\nstamp=123 key=x\n"), "");
    EXPECT_EQ(compareOutput("{*}mid{*}\n", "xxmidyy\n"), "");
    // A wildcard covers only its own place; a difference later on the same line is still reported.
    EXPECT_NE(compareOutput("stamp={*} key=x\n", "stamp=1 key=y\n"), "");
    // An extra line in the actual output is reported by its line number, and a missing one as
    // "(end of output)".
    EXPECT_NE(compareOutput("a\n", "a\nb\n").find("line 2"), std::string::npos);
    EXPECT_NE(compareOutput("a\nb\n", "a\n").find("(end of output)"), std::string::npos);
}

// ---- the command line --------------------------------------------------------

namespace {

// Runs the built host program with the arguments; its standard output and
// error go to files of dir. Returns the exit status (-1 when it cannot start).
struct HostRun {
    int status = -1;
    std::string out, err;
};

HostRun runHost(const trellis::test::TempDir& dir, const std::vector<std::string>& args) {
    // The program is found in the build directory under the platform's own file name.
    const std::string program = std::string(TRELLIS_BINARY_DIR) + "/" + os::kHostProgramName;
    const std::string outPath = dir.at("host.out"), errPath = dir.at("host.err");
    HostRun run;
#ifdef _WIN32
    // Each argument is wrapped in double quotes so that paths with blanks stay one argument.
    std::string commandLine = "\"" + program + "\"";
    for (const std::string& a : args) commandLine += " \"" + a + "\"";
    // The handles are made inheritable, and CreateProcessA below is told to inherit, so the child
    // writes straight into the two files.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = ::CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = ::CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into its command line, so it is given commandLine's own writable
    // buffer.
    if (::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         nullptr, &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        // If the exit code cannot be read, the status stays 1.
        DWORD code = 1;
        ::GetExitCodeProcess(process.hProcess, &code);
        run.status = static_cast<int>(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
#else
    // argv is built before fork, so the child only opens, redirects and executes.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // The status stays -1 when fork fails, when waiting fails, or when the child ends by a signal
    // rather than an exit.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
#endif
    // Both files are read only after the child has ended, so they hold all of its output.
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace

TEST(CommandLine, HelpPrintsTheUsageAndSucceeds) {
    trellis::test::TempDir dir("trellis-host");
    for (const char* flag : {"--help", "-h"}) {
        HostRun run = runHost(dir, {flag});
        // run.err is printed after the flag to show why a nonzero status came.
        EXPECT_EQ(run.status, 0) << flag << run.err;
        EXPECT_NE(run.out.find("usage:\n  trellis-host demo"), std::string::npos)
            << flag << run.out;
        EXPECT_NE(run.out.find("--library PATH"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "") << flag;
    }
    // Without a command the usage is an error.
    HostRun bare = runHost(dir, {});
    // Status 2 marks a command line that is not understood, unlike 0 for help.
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("usage:"), std::string::npos);
}

// A run whose inputs cannot be read says which and why, with the system's
// reason and what to do, and stages nothing.
TEST(CommandLine, UnreadableInputsAreRefusedBeforeAnythingIsStaged) {
    trellis::test::TempDir dir("trellis-host");
    const std::string library = std::string(TRELLIS_BINARY_DIR) + "/" + os::kLibraryName;
    dir.write("good.trellis", "IsHTS\n");
    dir.write("bad_login.trellis", "SetSharedMemDataV2 login(\"login.txt\")\n");
    dir.write("login.txt", "host_date = 20261213\nhost_time = 253000\n");
    dir.write("bom_login.trellis", "SetSharedMemDataV2 login(\"bom.txt\")\n");
    dir.write("bom.txt", "\xEF\xBB\xBFhts_id = demo01\n");
    const std::string missing = dir.at("missing.trellis");
    struct Case {
        std::vector<std::string> args;  // after "run SCRIPT"
        std::string script;
        int status;
        std::vector<std::string> messages;
    } cases[] = {
        {{},
         missing,
         2,
         {"cannot read " + missing + ": No such file or directory", "trellis-host run SCRIPT"}},
        {{"--library", dir.at("nothing.so")},
         dir.at("good.trellis"),
         1,
         {"cannot load " + dir.at("nothing.so") + ": No such file or directory",
          "build it with `make`"}},
        {{"--expect", dir.at("none.expected")},
         dir.at("good.trellis"),
         1,
         {"expected output: cannot read " + dir.at("none.expected") +
          ": No such file or directory"}},
        {{},
         dir.at("bad_login.trellis"),
         2,
         {"bad_login.trellis:1: ", "login.txt: line 2: host_time is not a time hhmmss: 253000"}},
        {{},
         dir.at("bom_login.trellis"),
         2,
         {"bom.txt: line 1: the file starts with a UTF-8 byte-order mark"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"run", c.script, "--stage", dir.at("stage")};
        // The built library is added unless a case names its own, so each case fails only for the
        // reason it sets up.
        if (c.args.empty() || c.args[0] != "--library")
            args.insert(args.end(), {"--library", library});
        args.insert(args.end(), c.args.begin(), c.args.end());
        HostRun run = runHost(dir, args);
        EXPECT_EQ(run.status, c.status) << c.script << "\n" << run.err;
        for (const std::string& m : c.messages)
            EXPECT_NE(run.err.find(m), std::string::npos) << m << "\n" << run.err;
        // The stage directory must not exist after any refusal, which shows the inputs were read
        // before anything was staged.
        EXPECT_FALSE(dir.exists("stage")) << c.script << ": staged before its inputs were read";
    }
    // The demo's script comes from the examples folder.
    HostRun demo =
        runHost(dir, {"demo", "--examples", dir.at("no-examples"), "--stage", dir.at("stage")});
    EXPECT_EQ(demo.status, 2);
    EXPECT_NE(demo.err.find("tour.trellis: No such file or directory"), std::string::npos)
        << demo.err;
    EXPECT_NE(demo.err.find("--examples DIR"), std::string::npos) << demo.err;
    EXPECT_FALSE(dir.exists("stage"));
}
