// Tests of the host program's own pieces: the login description that builds
// login records, the script parser, the export signature table and the output
// comparison of the end-to-end tests.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "exports_table.h"
#include "login_description.h"
#include "script.h"
#include "text.h"

using namespace trellis_host;

namespace {

std::string field(const std::vector<char>& rec, size_t offset, size_t width) {
    return std::string(rec.data() + offset, width);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    for (const Case& c : cases) {
        std::vector<char> rec = buildLoginRecord(c.line);
        ASSERT_EQ(rec.size(), 9165u);
        EXPECT_EQ(field(rec, c.offset, c.bytes.size()), c.bytes) << c.line;
    }
}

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
    EXPECT_EQ(field(rec, e1 + 130, 1), "8");  // the trade kind is the fifth mark
    EXPECT_EQ(field(rec, e1 + 134, 1), "x");
    EXPECT_EQ(field(rec, e1 + 137, 2), "07");
    EXPECT_EQ(field(rec, e1 + 140, 1), "Y");
    EXPECT_EQ(field(rec, e1 + 145, 4), "0101");
    EXPECT_EQ(rec[e1 + 149], '\0');  // nothing spills into the next entry
}

TEST(LoginDescription, CountsAndListsDefaultsAndOverrides) {
    EXPECT_EQ(field(buildLoginRecord(""), 242, 3), "000");
    EXPECT_EQ(field(buildLoginRecord("account_count = 051\n[account]\n"), 242, 3), "051");
    std::vector<char> rec = buildLoginRecord("internal_accounts = 00190000001, 00190000002\n");
    EXPECT_EQ(field(rec, 1343, 3), "002");
    EXPECT_EQ(field(rec, 1288, 22), "0019000000100190000002");
    EXPECT_EQ(field(buildLoginRecord(""), 1343, 3), std::string(3, '\0'));
}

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
    for (const Case& c : cases) {
        std::string what = expectSyntaxError([&] { buildLoginRecord(c.text); });
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
    std::string many;
    for (int i = 0; i < 51; ++i) many += "[account]\n";
    EXPECT_NE(expectSyntaxError([&] { buildLoginRecord(many); }).find("line 51: more than 50"),
              std::string::npos);
}

TEST(LoginDescription, TheSampleLoginBuilds) {
    std::vector<char> rec = buildLoginRecordFromFile(TRELLIS_SOURCE_DIR "/examples/login.txt");
    EXPECT_EQ(field(rec, 242, 3), "005");
    EXPECT_EQ(field(rec, 1660 + 149 * 4, 11), "00190000001");
}

TEST(ExportTable, ListsExactlyTheExportsWithACallerForEach) {
    std::set<std::string> listed;
    std::istringstream in(readFile(TRELLIS_BINARY_DIR "/exports.txt"));
    for (std::string name; std::getline(in, name);)
        if (!name.empty()) listed.insert(name);
    std::set<std::string> table;
    for (const auto& e : exportSignatures()) {
        EXPECT_TRUE(table.insert(e.name).second) << "twice: " << e.name;
        EXPECT_TRUE(hasCaller(e.signature)) << e.name << " " << e.signature;
    }
    EXPECT_EQ(table, listed);
}

// The kinds of the table must agree with the C declarations of the public
// header (for the exports already declared there), or the runner would call
// through a wrong function type.
TEST(ExportTable, AgreesWithTheHeaderDeclarations) {
    std::string header = readFile(TRELLIS_SOURCE_DIR "/include/trellis/trellis.h");
    std::regex decl(R"(TRELLIS_API\s+([^;()]*?)\s*TRELLIS_CALL\s+(\w+)\s*\(([^)]*)\)\s*;)");
    auto typeClass = [](std::string t) {
        t = std::regex_replace(t, std::regex(R"(\s+)"), " ");
        t = std::regex_replace(t, std::regex(R"(\s*\*)"), "*");
        t = trim(t);
        // Drop the parameter name: the last word when something precedes it.
        std::smatch m;
        if (std::regex_match(t, m, std::regex(R"((.*[\w*])\s*\b([A-Za-z_]\w*)$)")) &&
            m[1].str() != "const" && m[1].str() != "unsigned")
            t = trim(m[1].str());
        if (t == "const char*" || t == "const void*" || t == "const uint8_t*" ||
            t == "const unsigned char*")
            return std::string("cptr");
        if (t == "char*" || t == "uint8_t*" || t == "unsigned char*" || t == "void*") return std::string("ptr");
        if (t == "int32_t" || t == "int") return std::string("i32");
        if (t == "uint32_t" || t == "unsigned" || t == "unsigned int") return std::string("u32");
        if (t == "char" || t == "unsigned char" || t == "uint8_t") return std::string("byte");
        if (t == "TrellisLinkDataItem*") return std::string("item");
        if (t == "int32_t*" || t == "int*") return std::string("i32ptr");
        if (t == "void") return std::string("void");
        // Any other struct pointer is opaque to a host.
        if (std::regex_match(t, std::regex(R"(Trellis\w+\*)"))) return std::string("ptr");
        return "unknown:" + t;
    };
    auto kindClass = [](const std::string& k) {
        if (k == "text" || k == "record") return std::string("cptr");
        if (k == "buf" || k == "mtext" || k == "ptr") return std::string("ptr");
        if (k == "int" || k == "isize") return std::string("i32");
        if (k == "uint" || k == "size") return std::string("u32");
        if (k == "char") return std::string("byte");
        if (k == "item") return std::string("item");
        if (k == "intout") return std::string("i32ptr");
        if (k == "void") return std::string("void");
        return "unknown:" + k;
    };
    int checked = 0;
    for (std::sregex_iterator it(header.begin(), header.end(), decl), end; it != end; ++it) {
        std::string name = (*it)[2];
        const ExportSignature* sig = findExport(name);
        ASSERT_NE(sig, nullptr) << "the header declares " << name << ", which is no export";
        std::vector<std::string> params;
        std::string list = trim((*it)[3]);
        if (list != "void" && !list.empty()) {
            std::stringstream ps(list);
            for (std::string p; std::getline(ps, p, ',');) params.push_back(typeClass(p));
        }
        std::vector<std::string> kinds;
        for (const auto& k : argumentKinds(sig->signature)) kinds.push_back(kindClass(k));
        std::string result = resultKind(sig->signature);
        EXPECT_EQ(params, kinds) << name << ": header (" << list << ") vs " << sig->signature;
        // A signed or unsigned 32-bit result reads the same register; a char
        // result does not.
        std::string declared = typeClass((*it)[1]);
        std::string expected = kindClass(result == "uint" ? "int" : result);
        if (declared == "u32") declared = "i32";
        EXPECT_EQ(declared, expected) << name << ": result " << (*it)[1] << " vs " << result;
        ++checked;
    }
    RecordProperty("declarations_checked", checked);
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
    EXPECT_EQ(st[4].args[0].bytes, "ORDER_");
    EXPECT_EQ(st[5].args[2].type, ArgSpec::Type::Out);
    EXPECT_EQ(st[6].args[5].integer, '8');
    EXPECT_EQ(st[8].type, Statement::Type::Env);
    EXPECT_EQ(st[9].number, 10);
    EXPECT_EQ(st[10].type, Statement::Type::Write);
    EXPECT_EQ(st[10].text, "/r/a.ini");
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
    auto item = parseScript("SetLinkDataItem item(key=\"\\\\\", value=\"${RUN}\")\n", "t.trellis", vars, "");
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
    RunSummary sum = runStatements(st, nullptr, "", out);
    EXPECT_EQ(sum.calls, 2);
    EXPECT_EQ(sum.missing, 2);
    EXPECT_EQ(out.str(),
              "\nTour\n"
              "> GetMaxLockCount\n  ! GetMaxLockCount is not in the loaded library\n"
              "> IsHTS\n  ! IsHTS is not in the loaded library\n");
}

TEST(Script, BadLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"\nNoSuchExport 1\n", "t.trellis:2: unknown call NoSuchExport"},
        {"GetEmployeeNum buf(9)\n", "t.trellis:1: GetEmployeeNum takes 2 arguments (buf,size->int), got 1"},
        {"GetEmployeeNum 9 9\n", "t.trellis:1: GetEmployeeNum argument 1 must be buf(N)"},
        {"SetRunPath \"abc\n", "t.trellis:1: unterminated text"},
        {"SetRunPath \"${NOPE}\"\n", "t.trellis:1: unknown variable ${NOPE}"},
        {"SetLinkDataItem item(colour=\"x\")\n", "t.trellis:1: item has no field colour"},
        {"GetEmployeeNum buf(9 9\n", "t.trellis:1: expected ',' or ')'"},
        {"SetHTS 99999999999\n", "t.trellis:1: unknown argument 99999999999"},
        {"sleep soon\n", "t.trellis:1: sleep takes milliseconds"},
        {"SetSharedMemDataV2 login(\"/no/such/file\")\n", "t.trellis:1: cannot read /no/such/file"},
    };
    for (const Case& c : cases) {
        std::string what = expectSyntaxError([&] { parseScript(c.text, "t.trellis", {}, ""); });
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
}

TEST(Output, RendersCp949AsUtf8AndOtherBytesEscaped) {
    std::string bytes("\xB1\xE8\xB9\xCE\xC1\xD8 7\r\x01\0x\0\0", 14);
    EXPECT_EQ(renderBuffer(bytes.data(), bytes.size()), "\"김민준 7\\r\\x01\\0x\"");
    EXPECT_EQ(renderBuffer("\0\0", 2), "\"\"");
    EXPECT_EQ(renderBuffer("a\0\0\0" "1\0" "2\0b", 9), "\"a\\0{3}1\\0{1}2\\0b\"");
    EXPECT_EQ(renderLine("a=\"b\\c\""), "a=\"b\\c\"");
    EXPECT_EQ(hexBytes("\x01\xAB", 2), "01 AB");
    EXPECT_TRUE(looksLikeText("\xB1\xE8 a\r\n\0", 7));
    EXPECT_FALSE(looksLikeText("a\x01", 2));
    EXPECT_FALSE(looksLikeText("\x9D", 1));      // a lone lead byte
    EXPECT_FALSE(looksLikeText("\xB1", 1));      // a lead byte cut off
}

// Text with no CP949 form is refused, and bytes that are no CP949 character
// are shown escaped (the system's converter decides: iconv or Windows' code
// page 949).
TEST(Output, Cp949ConversionRefusesWhatHasNoForm) {
    EXPECT_EQ(utf8ToCp949("김 a"), "\xB1\xE8 a");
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
    EXPECT_EQ(renderBuffer("\xC7\x41", 2), "\"\\xC7A\"");
    EXPECT_EQ(renderBuffer("\xB0\xA1\xC7\xA1", 4), "\"가퐈\"");
}

TEST(Output, ComparisonWildcardsAndFirstDifference) {
    EXPECT_EQ(compareOutput("a\nstamp={*} key=x\n", "a\nstamp=123 key=x\n"), "");
    EXPECT_EQ(compareOutput("{*}mid{*}\n", "xxmidyy\n"), "");
    EXPECT_NE(compareOutput("stamp={*} key=x\n", "stamp=1 key=y\n"), "");
    EXPECT_NE(compareOutput("a\n", "a\nb\n").find("line 2"), std::string::npos);
    EXPECT_NE(compareOutput("a\nb\n", "a\n").find("(end of output)"), std::string::npos);
}
