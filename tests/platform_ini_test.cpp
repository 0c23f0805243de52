// INI files through the platform of the build, against real files: the
// Windows profile-function semantics for reading and writing, line endings,
// atomic replacement, and two processes writing one file at the same time.
// On Windows the engine is also compared with the system's own profile
// functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <csignal>
#endif

#include "platform/ini_file.h"
#include "platform/native_platform.h"
#include "support/fixture_program.h"
#include "support/temp_dir.h"

namespace trellis {
namespace {
using test::fixtureProgram;
using test::TempDir;

// Turns "\n" line ends into the given ending.
std::string withEol(const std::string& text, const std::string& eol) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += eol;
        else
            out += c;
    }
    return out;
}

// The names in a folder, sorted.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class IniTest : public ::testing::Test {
protected:
    NativePlatform platform;
    TempDir dir{"trellis-ini"};

    std::string file(const std::string& rel = "Env.ini") const { return dir.at(rel); }

    // The string read for section/key, with "<def>" as the default.
    std::string get(const char* section, const char* key, const std::string& path) {
        char buf[256];
        std::memset(buf, 'X', sizeof buf);
        uint32_t n = platform.iniGetString(section, key, "<def>", buf, sizeof buf, path.c_str());
        EXPECT_EQ(std::strlen(buf), n);
        return std::string(buf, n);
    }

    // Beside Env.ini lie temporary files of writers that died (dead), of one
    // that still writes (live) and files of other forms (others). Looked at
    // first, they are told apart as a write then tells them, and nothing
    // goes; a write then removes the dead writers' files only. expect: the
    // folder's entries after it.
    void writeBesideTemporaryFiles(const std::vector<std::string>& dead, const std::string& live,
                                   const std::vector<std::string>& others,
                                   std::vector<std::string>& expect) {
        std::map<std::string, bool> told, gone;
        for (const auto& t : platform.iniTemporaryFiles(file().c_str())) {
            told[t.name] = t.writerGone;
            EXPECT_EQ(t.name.substr(8, t.name.find('.', 8) - 8), std::to_string(t.writer))
                << t.name;
        }
        for (const auto& n : dead) gone[n] = true;
        gone[live] = false;
        EXPECT_EQ(told, gone);
        EXPECT_EQ(entries(dir.path()).size(), dead.size() + others.size() + 2);

        ASSERT_TRUE(platform.iniWriteString("S", "k", "new", file().c_str()));
        expect = others;
        expect.push_back("Env.ini");
        expect.push_back(live);
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(entries(dir.path()), expect);
    }
};

const char* const kSample =
    "orphan=before any section\n"
    "[Main]\n"
    "Name = Alpha   \n"
    "quoted=\"  padded  \"\n"
    "lone=\"\n"
    "half=\"abc\n"
    "mixed='abc\"\n"
    "single='  padded  '\n"
    "emptyQuotes=''\n"
    "outside=  \"in\"  \n"
    "triple='''\n"
    "inner=a\"b\"c\n"
    "Dup=first\n"
    "dup=second\n"
    "empty=\n"
    "eq=a=b\n"
    "\t Spaced Key \t= v \n"
    "\xB0\x61=lower trail\n"
    "no equals sign\n"
    ";comment=semicolon\n"
    "#hash=1\n"
    "semi=v ; stays\n"
    "ctl=\x0b\x1a v \x0c\n"
    "\n"
    "  [ main ]  \n"
    "Extra=from the second Main\n"
    "[\xB0\x61sec]\n"
    "k=dbcs a\n"
    "[\xB0\x41SEC]\n"
    "k=dbcs A\n"
    "[Other]\n"
    "Name=Beta\n"
    "[Open\n"
    "k=in Other\n"
    "[B]z]\n"
    "k=bz\n"
    "[]\n"
    "k=empty name\n";

TEST_F(IniTest, ReadsWithWindowsSemanticsInCrlfAndLfFiles) {
    struct Case {
        const char* section;
        const char* key;
        std::string expect;
    };
    const Case cases[] = {
        {"Main", "Name", "Alpha"},
        {"MAIN", "NAME", "Alpha"},
        {"main", "name", "Alpha"},
        {" Main ", " Name ", "Alpha"},     // names given with spaces
        {"Main", "quoted", "  padded  "},  // quotes go, the spaces inside stay
        {"Main", "lone", "\""},            // one quote is not a pair
        {"Main", "half", "\"abc"},
        {"Main", "mixed", "'abc\""},
        {"Main", "single", "  padded  "},  // single quotes too
        {"Main", "emptyQuotes", ""},
        {"Main", "outside", "in"},  // blanks go first, then the quotes
        {"Main", "triple", "'"},
        {"Main", "inner", "a\"b\"c"},
        {"Main", ";comment", "semicolon"},  // comment-looking keys are keys
        {"Main", "#hash", "1"},
        {"Main", "semi", "v ; stays"},  // no comments after a value
        {"Main", "ctl", "v"},           // VT, FF and Ctrl-Z count as blanks
        {"Main", "dup", "first"},       // first of duplicate keys
        {"Main", "empty", ""},          // present but empty: not the default
        {"Main", "eq", "a=b"},
        {"Main", "spaced key", "v"},
        {"Main", "\xB0\x61", "lower trail"},
        {"Main", "\xB0\x41", "<def>"},  // trail byte never folded
        {"Main", "no equals sign", "<def>"},
        {"Main", "Extra", "<def>"},  // only the first matching section
        {"Main", "orphan", "<def>"},
        {"\xB0\x61SEC", "K", "dbcs a"},  // ASCII after the double-byte char folds
        {"\xB0\x41sec", "k", "dbcs A"},
        {"Other", "Name", "Beta"},
        {"Other", "k", "in Other"},  // "[Open" without ']' is no header
        {"Open", "k", "<def>"},
        {"B]z", "k", "bz"},  // a header ends at the last ']'
        {"b]Z", "K", "bz"},  // z and Z fold like every letter
        {"B", "k", "<def>"},
        {"", "k", "empty name"},  // "" is the "[]" section ...
        {"", "orphan", "<def>"},  // ... not the lines before the first
        {"Missing", "Name", "<def>"},
        {"Main", "Missing", "<def>"},
    };
    // Lines end at LF, CRLF or a lone CR (old Mac files).
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        dir.write("Env.ini", withEol(kSample, eol));
        for (const auto& c : cases)
            EXPECT_EQ(get(c.section, c.key, file()), c.expect)
                << "[" << c.section << "] " << c.key
                << (eol[0] == '\r' ? (eol[1] ? " CRLF" : " CR") : " LF");
    }
    EXPECT_EQ(get("Main", "Name", file("Missing.ini")), "<def>");
    dir.makeDir("Folder.ini");
    EXPECT_EQ(get("Main", "Name", file("Folder.ini")), "<def>");
}

TEST_F(IniTest, ReadCopiesAtMostSizeMinusOneBytes) {
    dir.write("Env.ini", "[S]\r\nk=Alpha\r\nq=\"Alpha\"\r\nh=\xC7\xD1\xB1\xDB\r\n");
    struct Case {
        const char* key;
        const char* def;
        uint32_t size;
        std::string expect;
    };
    const Case cases[] = {
        {"k", "", 10, "Alpha"},
        {"k", "", 6, "Alpha"},
        {"k", "", 5, "Alph"},
        {"k", "", 2, "A"},
        {"k", "", 1, ""},
        {"none", "dflt  ", 10, "dflt"},
        {"none", "dflt", 3, "df"},
        {"none", nullptr, 10, ""},
        // A quoted value is cut after its quotes are gone.
        {"q", "", 6, "Alpha"},
        {"q", "", 5, "Alph"},
        {"q", "", 2, "A"},
        // So is a quoted default, after its trailing spaces.
        {"none", "'dflt'  ", 10, "dflt"},
        {"none", "\"dflt\"", 5, "dflt"},
        {"none", "\"dflt", 10, "\"dflt"},
        // The cut counts bytes, even through a double-byte character.
        {"h", "", 4, "\xC7\xD1\xB1"},
        {"h", "", 3, "\xC7\xD1"},
    };
    for (const auto& c : cases) {
        char buf[16];
        std::memset(buf, 'X', sizeof buf);
        uint32_t n = platform.iniGetString("S", c.key, c.def, buf, c.size, file().c_str());
        EXPECT_EQ(n, c.expect.size()) << c.key << " size " << c.size;
        EXPECT_EQ(std::string(buf, n), c.expect);
        EXPECT_EQ(buf[n], '\0');
        EXPECT_EQ(buf[c.size], 'X') << "wrote past the size";
    }
    char guard = 'X';
    EXPECT_EQ(platform.iniGetString("S", "k", "", &guard, 0, file().c_str()), 0u);
    EXPECT_EQ(guard, 'X');
    EXPECT_EQ(platform.iniGetString("S", "k", "", nullptr, 10, file().c_str()), 0u);
}

TEST_F(IniTest, ListsSectionAndKeyNamesAsDoubleNulTerminatedLists) {
    dir.write("Env.ini", "[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nw=4\n");
    char buf[32];
    uint32_t n = platform.iniGetString(nullptr, nullptr, "", buf, sizeof buf, file().c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("A\0B\0a\0\0", 7));
    n = platform.iniGetString("a", nullptr, "", buf, sizeof buf, file().c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("x\0y\0\0", 5));
    // Cut short: size - 2 bytes and two NULs. A list that would fill the
    // buffer exactly counts as cut short.
    struct Cut {
        const char* section;
        uint32_t size;
        uint32_t count;
        std::string bytes;  // the buffer's first size + 1 bytes
    };
    const Cut cuts[] = {
        {"A", 4, 2, std::string("x\0\0\0X", 5)},
        {"A", 5, 3, std::string("x\0y\0\0X", 6)},  // "x\0y\0" and its NUL: exactly 5
        {"A", 6, 4, std::string("x\0y\0\0XX", 7)},
        {"A", 2, 0, std::string("\0\0X", 3)},
        {"A", 1, 0, std::string("\0X", 2)},
        {nullptr, 5, 3, std::string("A\0B\0\0X", 6)},
        {nullptr, 6, 4, std::string("A\0B\0\0\0X", 7)},
        {nullptr, 7, 5, std::string("A\0B\0a\0\0X", 8)},  // "A\0B\0a\0" and its NUL: exactly 7
        {nullptr, 8, 6, std::string("A\0B\0a\0\0XX", 9)},
    };
    for (const auto& c : cuts) {
        std::memset(buf, 'X', sizeof buf);
        n = platform.iniGetString(c.section, nullptr, "", buf, c.size, file().c_str());
        EXPECT_EQ(n, c.count) << (c.section ? c.section : "(sections)") << " size " << c.size;
        EXPECT_EQ(std::string(buf, c.size + 1), c.bytes)
            << (c.section ? c.section : "(sections)") << " size " << c.size;
    }
}

TEST_F(IniTest, ListsLeaveOutWhatIsNoName) {
    dir.write("Env.ini", "orphan=1\n[]\ne=1\n[ ]\n[S]\nx=1\nalone\n;comment=1\n #hash=2\n[T]\n");
    char buf[64];
    // Empty section names would end the list early; keys without '=' and
    // comment lines are no keys.
    uint32_t n = platform.iniGetString(nullptr, nullptr, "", buf, sizeof buf, file().c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("S\0T\0\0", 5));
    n = platform.iniGetString("S", nullptr, "", buf, sizeof buf, file().c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("x\0#hash\0\0", 9));
    // A section without keys, or none at all, gives the default, like a
    // missing key; a file without sections gives an empty list.
    n = platform.iniGetString("T", nullptr, "dflt  ", buf, sizeof buf, file().c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("dflt\0", 5));
    n = platform.iniGetString("Missing", nullptr, "dflt", buf, sizeof buf, file().c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("dflt\0", 5));
    std::memset(buf, 'X', sizeof buf);
    n = platform.iniGetString(nullptr, nullptr, "dflt", buf, sizeof buf,
                              file("Missing.ini").c_str());
    EXPECT_EQ(std::string(buf, n + 2), std::string("\0X", 2));
}

TEST_F(IniTest, GetIntReadsSignBasePrefixAndLeadingDigits) {
    struct Case {
        const char* value;  // nullptr: key missing
        int32_t expect;
    };
    const Case cases[] = {
        {"42", 42},
        {"42A9", 42},
        {"B4", 0},
        {"-7", -7},
        {"+5", 5},
        {" 12 ", 12},
        {"\"15\"", 15},
        {"'16'", 16},
        {"' 17'", 17},
        {"''", -99},
        {"-", 0},
        {"", -99},
        {"+-5", 0},
        {"- 5", 0},
        {"3.9", 3},
        {nullptr, -99},
        {"99999999999", 1215752191},  // wraps at 32 bits
        {"2147483648", INT32_MIN},
        {"-2147483649", INT32_MAX},
        {"4294967297", 1},
        // Base prefixes, as the system's conversion reads them.
        {"0x10", 16},
        {"0X1f", 31},
        {"-0x10", -16},
        {"0b101", 5},
        {"0o17", 15},
        {"0B1", 0},
        {"0O7", 0},
        {"0x", 0},
        {"0xG", 0},
        // Only the first 29 bytes count.
        {"0000000000000000000000000123", 123},    // 28 bytes
        {"0000000000000000000000000001234", 12},  // 31 bytes
    };
    for (const auto& c : cases) {
        std::string text = "[S]\r\n";
        if (c.value != nullptr) text += std::string("n=") + c.value + "\r\n";
        dir.write("Env.ini", text);
        EXPECT_EQ(platform.iniGetInt("s", "N", -99, file().c_str()), c.expect)
            << (c.value ? c.value : "(missing)");
    }
    EXPECT_EQ(platform.iniGetInt("S", "n", 3, file("Missing.ini").c_str()), 3);
    EXPECT_EQ(platform.iniGetInt("Missing", "n", 4, file().c_str()), 4);
}

TEST_F(IniTest, WriteChangesOnlyItsOwnLineAndKeepsTheLineEnding) {
    const std::string before =
        "; settings\n"
        "[A]\n"
        "x=1\n"
        "  Key = old\n"
        "y=2\n"
        "\n"
        "[B]\n"
        "Key=b\n";
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    const Case cases[] = {
        {"replace keeps the file's key spelling", "a", "KEY", "new",
         "; settings\n[A]\nx=1\nKey=new\ny=2\n\n[B]\nKey=b\n"},
        {"new key after the section's last line", "A", "z", "3",
         "; settings\n[A]\nx=1\n  Key = old\ny=2\nz=3\n\n[B]\nKey=b\n"},
        {"new section at the end", "C", "k", "v",
         "; settings\n[A]\nx=1\n  Key = old\ny=2\n\n[B]\nKey=b\n[C]\nk=v\n"},
        {"null value deletes the key", "A", "x", nullptr,
         "; settings\n[A]\n  Key = old\ny=2\n\n[B]\nKey=b\n"},
        {"null key deletes the section", "a", nullptr, nullptr, "; settings\n[B]\nKey=b\n"},
        {"null key deletes the last section", "B", nullptr, "ignored",
         "; settings\n[A]\nx=1\n  Key = old\ny=2\n\n"},
        {"deleting a missing key changes nothing", "A", "nope", nullptr, before},
        {"deleting a missing section changes nothing", "Q", nullptr, nullptr, before},
        {"a line break ends the value", "B", "Key", "v1\r\n[Evil]\r\nx=1",
         "; settings\n[A]\nx=1\n  Key = old\ny=2\n\n[B]\nKey=v1\n"},
    };
    for (const char* eol : {"\n", "\r\n"}) {
        for (const auto& c : cases) {
            dir.write("Env.ini", withEol(before, eol));
            EXPECT_TRUE(platform.iniWriteString(c.section, c.key, c.value, file().c_str()))
                << c.name;
            EXPECT_EQ(dir.read("Env.ini"), withEol(c.after, eol))
                << c.name << (eol[0] == '\r' ? " (CRLF)" : " (LF)");
        }
    }
}

TEST_F(IniTest, WrittenValuesReadBack) {
    const std::string path = file();
    ASSERT_TRUE(platform.iniWriteString("Sec", "plain", "value", path.c_str()));
    ASSERT_TRUE(platform.iniWriteString("Sec", "spaced", "  around  ", path.c_str()));
    ASSERT_TRUE(platform.iniWriteString("Sec", "\xB0\x61", "\xC7\xD1\xB1\xDB", path.c_str()));
    ASSERT_TRUE(platform.iniWriteString("Sec", "\xB0\x41", "other", path.c_str()));
    ASSERT_TRUE(platform.iniWriteString("SEC", "PLAIN", "changed", path.c_str()));
    EXPECT_EQ(get("sec", "plain", path), "changed");
    EXPECT_EQ(get("Sec", "spaced", path), "around");
    EXPECT_EQ(get("Sec", "\xB0\x61", path), "\xC7\xD1\xB1\xDB");
    EXPECT_EQ(get("Sec", "\xB0\x41", path), "other");
    EXPECT_EQ(platform.iniGetInt("Sec", "plain", 5, path.c_str()), 0);
}

TEST_F(IniTest, NewFileGetsCrlfAndNoDirectoryIsCreated) {
    EXPECT_TRUE(platform.iniWriteString("S", "k", "v", file("New.ini").c_str()));
    EXPECT_EQ(dir.read("New.ini"), "[S]\r\nk=v\r\n");

    // An existing empty file counts as new.
    dir.write("Empty.ini", "");
    EXPECT_TRUE(platform.iniWriteString("S", "k", "v", file("Empty.ini").c_str()));
    EXPECT_EQ(dir.read("Empty.ini"), "[S]\r\nk=v\r\n");

    EXPECT_FALSE(platform.iniWriteString("S", "k", "v", file("NoDir/Sub/x.ini").c_str()));
    EXPECT_FALSE(dir.exists("NoDir"));

    // Deleting from a missing file has nothing to do and creates nothing.
    EXPECT_TRUE(platform.iniWriteString("S", nullptr, nullptr, file("Gone.ini").c_str()));
    EXPECT_TRUE(platform.iniWriteString("S", "k", nullptr, file("Gone.ini").c_str()));
    EXPECT_FALSE(dir.exists("Gone.ini"));
}

TEST_F(IniTest, WriteRefusesBadArgumentsAndNonFiles) {
    dir.write("Env.ini", "[S]\r\nk=v\r\n");
    dir.makeDir("Folder.ini");
    const std::string path = file();
    // Each refusal says why.
    const struct {
        const char* section;
        const char* key;
        const char* file;
        std::string reason;
    } cases[] = {
        {nullptr, "k", path.c_str(), "iniWriteString failed: no section"},
        {"S", "k", nullptr, "iniWriteString failed: no file"},
        {"S\r\n[T]", "k", path.c_str(), "iniWriteString failed: a line break in a name"},
        {"S", "k\nx", path.c_str(), "iniWriteString failed: a line break in a name"},
    };
    for (const auto& c : cases) {
        platform.clearFailure();
        EXPECT_FALSE(platform.iniWriteString(c.section, c.key, "v", c.file)) << c.reason;
        EXPECT_EQ(platform.lastFailure().text(), c.reason);
    }
    platform.clearFailure();
    EXPECT_FALSE(platform.iniWriteAll({{"S", "k", "v"}}, nullptr));
    EXPECT_EQ(platform.lastFailure().text(), "iniWriteAll failed: no file");
    EXPECT_FALSE(platform.iniWriteAll({{"S", "k", "v"}, {"T", "a\rb", "v"}}, path.c_str()));
    EXPECT_EQ(platform.lastFailure().text(), "iniWriteAll failed: a line break in a name");
    platform.clearFailure();
    EXPECT_FALSE(platform.iniWriteString("S", "k", "v", file("Folder.ini").c_str()));
    EXPECT_TRUE(platform.lastFailure());
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=v\r\n");
}

#ifndef _WIN32
// FIFOs exist on POSIX file systems only.
TEST_F(IniTest, AFifoIsNeitherReadNorWrittenAndNothingWaitsForAWriter) {
    ASSERT_EQ(::mkfifo(file("Pipe.ini").c_str(), 0644), 0);
    EXPECT_FALSE(platform.iniWriteString("S", "k", "v", file("Pipe.ini").c_str()));
    EXPECT_EQ(get("S", "k", file("Pipe.ini")), "<def>");
}

// POSIX permission bits and open descriptors; the Windows form is below.
TEST_F(IniTest, WriteReplacesTheFileKeepingItsModeAndLeavesNoTemporaryFile) {
    dir.write("Env.ini", "[S]\r\nk=v\r\n");
    ASSERT_EQ(::chmod(file().c_str(), 0640), 0);
    // A reader that opened the file before the write keeps reading the old
    // content whole: the write put a new file in its place.
    int reader = ::open(file().c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(platform.iniWriteString("S", "k", std::to_string(i).c_str(), file().c_str()));
    char old[64] = {};
    EXPECT_EQ(::pread(reader, old, sizeof old - 1, 0), 10);
    EXPECT_STREQ(old, "[S]\r\nk=v\r\n");
    ::close(reader);

    struct stat after;
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Env.ini"});
    EXPECT_EQ(get("S", "k", file()), "19");
}

// Symbolic links are a POSIX matter here.
TEST_F(IniTest, WriteThroughASymbolicLinkChangesTheFileItLeadsTo) {
    dir.write("real/Env.ini", "[S]\nk=v\n");
    ASSERT_EQ(::symlink(dir.at("real/Env.ini").c_str(), file("Link.ini").c_str()), 0);
    ASSERT_TRUE(platform.iniWriteString("S", "n", "1", file("Link.ini").c_str()));
    EXPECT_EQ(dir.read("real/Env.ini"), "[S]\nk=v\nn=1\n");
    struct stat st;
    ASSERT_EQ(::lstat(file("Link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(entries(dir.at("real")), std::vector<std::string>{"Env.ini"});
}
#else
// The identity of the file at path (volume and file index), or 0.
uint64_t fileIndex(const std::string& path) {
    HANDLE h =
        ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return ok ? (static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow) ^
                    (static_cast<uint64_t>(info.dwVolumeSerialNumber) << 48)
              : 0;
}

TEST_F(IniTest, WriteReplacesTheFileKeepingItsAttributesAndLeavesNoTemporaryFile) {
    dir.write("Env.ini", "[S]\r\nk=v\r\n");
    ASSERT_TRUE(
        ::SetFileAttributesA(file().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // A new file takes the old one's place: a reader sees one or the other.
    const uint64_t before = fileIndex(file());
    ASSERT_NE(before, 0u);
    ASSERT_TRUE(platform.iniWriteString("S", "k", "first", file().c_str()));
    EXPECT_NE(fileIndex(file()), before);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(platform.iniWriteString("S", "k", std::to_string(i).c_str(), file().c_str()))
            << i;
    EXPECT_EQ(
        ::GetFileAttributesA(file().c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
        static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Env.ini"});
    EXPECT_EQ(get("S", "k", file()), "19");
}

// Windows refuses to replace a file that any handle has open, whatever
// sharing it allowed. A program that keeps the file open does not make the
// write fail: after a short wait it goes over the old file where it lies,
// as the system's own profile functions always write.
TEST_F(IniTest, WriteSucceedsWhileAnotherProgramKeepsTheFileOpen) {
    dir.write("Env.ini", "[S]\r\nk=v\r\n");
    HANDLE reader = ::CreateFileA(file().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const uint64_t before = fileIndex(file());
    EXPECT_TRUE(platform.iniWriteString("S", "k", "changed", file().c_str()));
    EXPECT_TRUE(platform.iniWriteString("S", "n", "1", file().c_str()));
    char seen[64] = {};
    DWORD n = 0;
    EXPECT_TRUE(::ReadFile(reader, seen, sizeof seen - 1, &n, nullptr));
    EXPECT_STREQ(seen, "[S]\r\nk=changed\r\nn=1\r\n");
    ::CloseHandle(reader);
    EXPECT_EQ(fileIndex(file()), before);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Env.ini"});

    // A program that allowed no writing keeps the file as it is.
    HANDLE locker = ::CreateFileA(file().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform.iniWriteString("S", "k", "refused", file().c_str()));
    ::CloseHandle(locker);
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=changed\r\nn=1\r\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Env.ini"});
}

TEST_F(IniTest, WriteRefusesAReadOnlyFileAndLeavesItWhole) {
    dir.write("Env.ini", "[S]\r\nk=v\r\n");
    ASSERT_TRUE(::SetFileAttributesA(file().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform.iniWriteString("S", "k", "new", file().c_str()));
    EXPECT_FALSE(platform.iniWriteString("S", nullptr, nullptr, file().c_str()));
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=v\r\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Env.ini"});
    ::SetFileAttributesA(file().c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

// Two processes write different keys of one file at the same time, many times
// over, while this process keeps reading it: every key of both survives, and
// no read ever sees a half-written file. The writers are a small program of
// the test build that writes through the platform of the build.

std::string writerProgram() { return fixtureProgram(TRELLIS_PLATFORM_INI_WRITER); }

TEST_F(IniTest, TwoProcessesWritingOneFileBothKeepTheirKeys) {
    const std::string path = file("Shared.ini");
    dir.write("Shared.ini", "[Fixed]\r\nsentinel=1\r\n");
    TempDir results("trellis-ini-results");
    const int kWrites = 150;

    std::vector<int64_t> writers;
    for (int w = 0; w < 2; ++w) {
        int64_t h = platform.startProcess(writerProgram(),
                                          {path, std::to_string(w), std::to_string(kWrites),
                                           results.at("writer" + std::to_string(w))});
        ASSERT_GT(h, 0) << writerProgram();
        writers.push_back(h);
    }

    int torn = 0, reads = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    std::vector<bool> ended(writers.size(), false);
    for (size_t left = writers.size(); left > 0 && std::chrono::steady_clock::now() < deadline;) {
        ++reads;
        if (platform.iniGetInt("Fixed", "sentinel", 0, path.c_str()) != 1) ++torn;
        for (size_t i = 0; i < writers.size(); ++i)
            if (!ended[i] && platform.waitProcess(writers[i], 0)) {
                ended[i] = true;
                --left;
            }
    }
    ASSERT_EQ(std::count(ended.begin(), ended.end(), true), 2) << "the writers did not end";
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Each writer notes how many of its writes failed.
    for (int w = 0; w < 2; ++w) EXPECT_EQ(results.read("writer" + std::to_string(w)), "0") << w;

    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kWrites; ++i) {
            std::string key = "W" + std::to_string(w) + "_" + std::to_string(i);
            EXPECT_EQ(platform.iniGetInt("Race", key.c_str(), -1, path.c_str()), i * 7 + w) << key;
        }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Shared.ini"});
}

// Ends a process at once, as a crash or the task manager would.
void terminate(int64_t pid);

// Two processes save different sections of one file at the same time: one
// writes keys of its section one by one, the other rewrites its own section
// whole again and again. Neither loses anything of the other's.
TEST_F(IniTest, TwoProcessesSavingDifferentSectionsLoseNothing) {
    const std::string path = file("Shared.ini");
    dir.write("Shared.ini", "[Fixed]\r\nsentinel=1\r\n");
    TempDir results("trellis-ini-results");
    const int kWrites = 100;
    const int64_t saver = platform.startProcess(fixtureProgram(TRELLIS_PLATFORM_INI_SAVER),
                                                {path, results.at("ready"), "1"});
    ASSERT_GT(saver, 0);
    // The writer starts once the saver has saved, so the two always overlap
    // however slowly the saver comes up on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!results.exists("ready") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!results.exists("ready")) {
        terminate(saver);
        platform.waitProcess(saver, 20000);
        FAIL() << "the saver never saved";
    }
    const int64_t writer = platform.startProcess(
        writerProgram(), {path, "0", std::to_string(kWrites), results.at("w")});
    ASSERT_GT(writer, 0);
    const bool wrote = platform.waitProcess(writer, 120000);
    terminate(saver);
    ASSERT_TRUE(platform.waitProcess(saver, 20000));
    ASSERT_TRUE(wrote) << "the writer did not end";
    EXPECT_EQ(results.read("w"), "0");
    for (int i = 0; i < kWrites; ++i) {
        const std::string key = "W0_" + std::to_string(i);
        EXPECT_EQ(platform.iniGetInt("Race", key.c_str(), -1, path.c_str()), i * 7) << key;
    }
    const int32_t n = platform.iniGetInt("Save", "COUNT", -1, path.c_str());
    EXPECT_GE(n, 1);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(platform.iniGetInt("Save", ("k" + std::to_string(k)).c_str(), -1, path.c_str()),
                  n)
            << k;
    EXPECT_EQ(platform.iniGetInt("Fixed", "sentinel", 0, path.c_str()), 1);
    platform.iniWriteString("Fixed", "after", "1",
                            path.c_str());  // clears what the killed saver left
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Shared.ini"});
}

#ifndef _WIN32
// A write that cannot be finished (the disk full, here a file size limit)
// leaves the old file whole and nothing beside it, and reports the failure.
TEST_F(IniTest, AWriteThatCannotBeFinishedLeavesTheOldFileWhole) {
    const std::string before = "[S]\r\nk=" + std::string(60, 'v') + "\r\n";
    dir.write("Env.ini", before);
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 100;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool one =
        platform.iniWriteString("S", "more", std::string(80, 'w').c_str(), file().c_str());
    const bool all = platform.iniWriteAll({{"S", "k", "short"}, {"T", "x", std::string(80, 'x')}},
                                          file().c_str());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(one);
    EXPECT_FALSE(all);
    EXPECT_EQ(dir.read("Env.ini"), before);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Env.ini"});
}
#endif

#ifndef _WIN32
// The temporary file's flush to the device, and its failure.
class FlushingPlatform : public NativePlatform {
public:
    int flushes = 0;
    bool fail = false;
    bool flushToDevice(int fd) override {
        ++flushes;
        if (fail) return refused(this, "fsync", "injected failure");
        return NativePlatform::flushToDevice(fd);
    }
};

// The new content is on the device before it takes the old file's place: a
// flush that fails leaves the old file whole, nothing beside it, and says why.
TEST_F(IniTest, ANewFileIsFlushedBeforeItTakesThePlaceOfTheOld) {
    const std::string before = "[S]\r\nk=old\r\n";
    dir.write("Env.ini", before);
    FlushingPlatform flushing;
    ASSERT_TRUE(flushing.iniWriteString("S", "k", "new", file().c_str()));
    EXPECT_EQ(flushing.flushes, 1);
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=new\r\n");

    dir.write("Env.ini", before);
    flushing.fail = true;
    flushing.flushes = 0;
    EXPECT_FALSE(flushing.iniWriteString("S", "k", "new", file().c_str()));
    EXPECT_EQ(flushing.lastFailure().text(), "fsync failed: injected failure");
    EXPECT_FALSE(flushing.iniWriteAll({{"S", "k", "new"}, {"T", "x", "1"}}, file().c_str()));
    EXPECT_FALSE(flushing.iniWriteString("S", "k", "new", file("New.ini").c_str()));
    EXPECT_EQ(flushing.flushes, 3);
    EXPECT_EQ(dir.read("Env.ini"), before);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Env.ini"});
}

void ignoreSignal(int) {}

// Writers take the folder's lock before the file's: a writer that found the
// file's own lock free but not the folder's waits, whatever signals it gets
// meanwhile, and writes once the folder is free.
TEST_F(IniTest, AWriterWaitsForTheFoldersLock) {
    dir.write("Env.ini", "[S]\r\nk=old\r\n");
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);

    struct sigaction quiet {
    }, previous{};
    quiet.sa_handler = ignoreSignal;  // no SA_RESTART: a waiting flock ends with EINTR
    ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &previous), 0);
    std::atomic<bool> done{false};
    bool written = false;
    std::thread writer([&] {
        written = platform.iniWriteString("S", "k", "new", file().c_str());
        done = true;
    });
    for (int i = 0; i < 30 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::pthread_kill(writer.native_handle(), SIGUSR1);
    }
    const bool wroteWhileHeld = done;
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=old\r\n");
    ::close(folder);  // the folder's lock goes
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_FALSE(wroteWhileHeld) << "the writer did not wait for the folder's lock";
    EXPECT_TRUE(written);
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=new\r\n");
}
#endif

// ---- changes written together ----------------------------------------------

TEST_F(IniTest, ChangesWrittenTogetherGiveTheBytesOfOneWriteAfterAnother) {
    const std::optional<std::string> none;
    // The use history as it is saved: the section removed, then each key
    // (with a gap), then the count.
    const std::vector<IniChange> history = {{"ACCOUNT_LIST", none, none},
                                            {"ACCOUNT_LIST", "00", "11111111111"},
                                            {"ACCOUNT_LIST", "02", "33333333333"},
                                            {"ACCOUNT_LIST", "COUNT", "3"}};
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file
        std::vector<IniChange> changes;
    };
    const Case cases[] = {
        {"section rewritten whole",
         "; head\r\n[A]\r\nx=1\r\n[ACCOUNT_LIST]\r\n00=old\r\n05=stale\r\nCOUNT=6\r\n[B]\r\ny=2\r\n",
         history},
        {"LF file", "[A]\nx=1\n[ACCOUNT_LIST]\n00=old\n[B]\ny=2\n", history},
        {"duplicate sections: the second takes the keys",
         "[ACCOUNT_LIST]\n00=a\n[X]\n[account_list]\n01=b\n", history},
        {"missing file", nullptr, history},
        {"empty file", "", history},
        {"emptied, then written as a new file", "[ACCOUNT_LIST]\n00=a\n", history},
        {"written, then the section removed", "[A]\nx=1\n", {{"B", "k", "v"}, {"B", none, none}}},
        {"a new file written and emptied", nullptr, {{"B", "k", "v"}, {"b", none, none}}},
        {"removals from a missing file", nullptr, {{"A", "k", none}, {"A", none, none}}},
        {"key removed and written again",
         "[A]\r\nk=1\r\nm=2\r\n",
         {{"A", "k", none}, {"A", "K", "3"}, {"a", " m ", "4"}}},
        {"two keys of one section",
         "[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\nKeep=me\r\n",
         {{"ACCOUNTINFO", "SaveAccountHistory", "0"}, {"ACCOUNTINFO", "AccountNotation", "3"}}},
        {"nothing changes", "[A]\r\nk=1\r\n", {{"A", "k", "1"}}},
        {"old Mac line ends", "[A]\rk=1\r", {{"A", "k", "2"}, {"C", "n", "v\r\nx"}}},
    };
    for (const auto& c : cases) {
        for (const char* rel : {"together.ini", "apart.ini"})
            if (c.before != nullptr) dir.write(rel, c.before);
        EXPECT_TRUE(platform.iniWriteAll(c.changes, file("together.ini").c_str())) << c.name;
        for (const auto& change : c.changes)
            platform.iniWriteString(
                change.section.c_str(), change.key ? change.key->c_str() : nullptr,
                change.value ? change.value->c_str() : nullptr, file("apart.ini").c_str());
        EXPECT_EQ(dir.exists("together.ini"), dir.exists("apart.ini")) << c.name;
        EXPECT_EQ(dir.read("together.ini"), dir.read("apart.ini")) << c.name;
        EXPECT_EQ(dir.list().size(), dir.exists("apart.ini") ? 2u : 0u) << c.name;
        std::filesystem::remove(file("together.ini"));
        std::filesystem::remove(file("apart.ini"));
    }
}

TEST_F(IniTest, ChangesWrittenTogetherAreRefusedTogether) {
    dir.write("Env.ini", "[S]\r\nk=v\r\n");
    const std::optional<std::string> none;
    EXPECT_FALSE(platform.iniWriteAll({{"S", "k", "new"}, {"S", "bad\nkey", "v"}}, file().c_str()));
    EXPECT_FALSE(
        platform.iniWriteAll({{"S", "k", "new"}, {"T\r\n[U]", none, none}}, file().c_str()));
    EXPECT_FALSE(platform.iniWriteAll({{"S", "k", "new"}}, nullptr));
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=v\r\n");
    // No change at all writes nothing, not even a new file.
    EXPECT_TRUE(platform.iniWriteAll({}, file("New.ini").c_str()));
    EXPECT_FALSE(dir.exists("New.ini"));
}

// Look-ups through the hash tables of a kept file answer as the line by line
// search does, for every name of the sample in several spellings.
// The lines of a text as the reads take them: split at CRLF, LF or a lone
// CR, each a section, an entry or blank; and the first entry of a name in
// the first section of a name is what a look-up answers.
TEST_F(IniTest, LinesAreSplitAndParsedAsTheReadsTakeThem) {
    using Kind = ini::Line::Kind;
    const std::string text =
        "loose=1\r\n[ Main ]\r\n k = v \r\n\r\n; note=x\nflag\r[Open\nq='quoted'\n"
        "[B]z] \r\nk=second\r\n[MAIN]\r\nk=third";
    struct Want {
        Kind kind;
        const char* name;
        bool hasValue;
        const char* value;
    };
    const Want want[] = {
        {Kind::kEntry, "loose", true, "1"},  {Kind::kSection, "Main", false, ""},
        {Kind::kEntry, "k", true, "v"},      {Kind::kBlank, "", false, ""},
        {Kind::kEntry, "; note", true, "x"}, {Kind::kEntry, "flag", false, ""},
        {Kind::kEntry, "[Open", false, ""},  {Kind::kEntry, "q", true, "'quoted'"},
        {Kind::kSection, "B]z", false, ""},  {Kind::kEntry, "k", true, "second"},
        {Kind::kSection, "MAIN", false, ""}, {Kind::kEntry, "k", true, "third"},
    };
    const std::vector<ini::Line> lines = ini::lines(text);
    ASSERT_EQ(lines.size(), std::size(want));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].number, i + 1);
        EXPECT_EQ(lines[i].kind, want[i].kind);
        EXPECT_EQ(lines[i].name, want[i].name);
        EXPECT_EQ(lines[i].hasValue, want[i].hasValue);
        EXPECT_EQ(lines[i].value, want[i].value);
    }
    const ini::Document document(text);
    EXPECT_EQ(document.lookup("main", "K"), std::optional<std::string>("v"));
    EXPECT_EQ(document.lookup("main", "q"), std::optional<std::string>("quoted"));
    EXPECT_EQ(document.lookup("B]z", "k"), std::optional<std::string>("second"));
    EXPECT_EQ(ini::lines("").size(), 0u);
    EXPECT_EQ(ini::lines("a\r\n").size(), 1u);  // no line after the last break
}

TEST_F(IniTest, IndexedLookUpsAnswerAsTheLineByLineSearch) {
    const std::vector<std::string> spellings = {
        "",         " ",           "main",        "MAIN", " Main ", "\xB0\x61",
        "\xB0\x41", "\xB0\x61SEC", "\xB0\x41sec", "\xB0", "[Open",  "B]z",
        "Missing",  "dup",         "DUP",         "k",    "K"};
    for (const char* eol : {"\n", "\r\n"}) {
        const std::string text = withEol(kSample, eol);
        const ini::Document indexed(text, true), linear(text, false);
        EXPECT_EQ(indexed.names(nullptr), linear.names(nullptr));
        std::vector<std::string> names = spellings;
        for (const auto& section : linear.names(nullptr)) names.push_back(section);
        const size_t sections = names.size();
        for (size_t i = 0; i < sections; ++i) {
            const std::string section = names[i];
            EXPECT_EQ(indexed.names(section.c_str()), linear.names(section.c_str())) << section;
            for (const auto& key : linear.names(section.c_str())) names.push_back(key);
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const auto& section : names)
            for (const auto& key : names)
                EXPECT_EQ(indexed.lookup(section.c_str(), key.c_str()),
                          linear.lookup(section.c_str(), key.c_str()))
                    << "[" << section << "] " << key;
    }
}

// A file read once answers every look-up from what it held then.
TEST_F(IniTest, AFileReadOnceAnswersAsReadsOfTheFileThen) {
    dir.write("Env.ini", "[S]\r\nk=v\r\nn=42A\r\nq='x'\r\n[T]\r\n");
    const auto read = platform.iniRead(file().c_str());
    const auto missing = platform.iniRead(file("Missing.ini").c_str());
    struct Case {
        const char* section;
        const char* key;
    };
    for (const Case& c : {Case{"S", "k"}, Case{"s", "Q"}, Case{"S", "none"}, Case{"T", "k"},
                          Case{"S", nullptr}, Case{"T", nullptr}, Case{nullptr, nullptr}}) {
        char mine[64], direct[64];
        const uint32_t n = read->getString(c.section, c.key, "d", mine, sizeof mine);
        EXPECT_EQ(
            n, platform.iniGetString(c.section, c.key, "d", direct, sizeof direct, file().c_str()));
        EXPECT_EQ(std::string(mine, n + 1), std::string(direct, n + 1));
        EXPECT_EQ(missing->getString(c.section, c.key, "d", mine, sizeof mine),
                  platform.iniGetString(c.section, c.key, "d", direct, sizeof direct,
                                        file("Missing.ini").c_str()));
    }
    EXPECT_EQ(read->getInt("S", "n", 5), 42);
    EXPECT_EQ(read->getInt("S", "none", 5), 5);
    EXPECT_EQ(missing->getInt("S", "n", 5), 5);
    EXPECT_EQ(read->keys("S"), (std::vector<std::string>{"k", "n", "q"}));
    EXPECT_TRUE(missing->keys("S").empty());
    platform.iniWriteString("S", "k", "changed", file().c_str());
    char buf[16];
    read->getString("S", "k", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "v");
}

// ---- reads of a file that other programs change ------------------------------

// Counts the whole reads of INI files; every read still answers from the file.
class CountingPlatform : public NativePlatform {
public:
    int reads = 0;

protected:
    bool readFileStamped(const char* path, std::string& bytes, FileStamp& stamp) override {
        ++reads;
        return NativePlatform::readFileStamped(path, bytes, stamp);
    }
};

// Puts a file's last write time an hour back, as for a file nobody has
// written for a while.
void makeQuiet(const std::string& path, std::chrono::minutes back = std::chrono::minutes(60)) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - back);
}

TEST_F(IniTest, AQuietFileIsParsedOnceAndReadAgainAfterEveryChange) {
    CountingPlatform counting;
    auto read = [&](const std::string& path) {
        char buf[64];
        counting.iniGetString("S", "k", "<def>", buf, sizeof buf, path.c_str());
        return std::string(buf);
    };
    dir.write("Env.ini", "[S]\r\nk=one\r\n");
    makeQuiet(file());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(read(file()), "one");
    EXPECT_EQ(counting.iniGetInt("S", "k", 7, file().c_str()), 0);
    EXPECT_EQ(counting.reads, 1) << "a quiet file is read once";

    // Each way another program can change the file is seen by the next read.
    NativePlatform other;
    struct Change {
        const char* name;
        std::function<void()> make;
        std::string expect;
    };
    const Change changes[] = {
        {"written through this platform",
         [&] { counting.iniWriteString("S", "k", "own", file().c_str()); }, "own"},
        {"written in place by another process, same size",
         [&] {
             makeQuiet(file());
             EXPECT_EQ(read(file()), "own");
             const int64_t writer =
                 counting.startProcess(writerProgram(), {"overwrite", file(), "[S]\r\nk=ano"});
             ASSERT_GT(writer, 0);
             ASSERT_TRUE(counting.waitProcess(writer, 20000));
             ASSERT_EQ(dir.read("Env.ini"), "[S]\r\nk=ano\r\n");
         },
         "ano"},
        {"written in place, same size, quiet again",
         [&] {
             dir.write("Env.ini", "[S]\r\nk=two\r\n");
             makeQuiet(file(), std::chrono::minutes(30));
         },
         "two"},
        {"replaced by another writer",
         [&] { other.iniWriteString("S", "k", "six", file().c_str()); }, "six"},
        {"replaced by a quiet file of the same size",
         [&] {
             dir.write("Next.ini", "[S]\r\nk=ten\r\n");
             makeQuiet(file("Next.ini"));
             std::filesystem::rename(file("Next.ini"), file());
         },
         "ten"},
        {"removed", [&] { std::filesystem::remove(file()); }, "<def>"},
        {"made again", [&] { dir.write("Env.ini", "[S]\r\nk=new\r\n"); }, "new"},
    };
    for (const auto& c : changes) {
        c.make();
        EXPECT_EQ(read(file()), c.expect) << c.name;
    }

    // The cache keeps a bounded number of files, the least recently used
    // going first.
    counting.setIniCacheFiles(2);
    for (const char* rel : {"A.ini", "B.ini", "C.ini"}) {
        dir.write(rel, std::string("[S]\r\nk=") + rel + "\r\n");
        makeQuiet(file(rel));
    }
    counting.reads = 0;
    for (const char* rel : {"A.ini", "B.ini", "A.ini", "C.ini", "A.ini", "B.ini"})
        EXPECT_EQ(read(file(rel)), rel);
    EXPECT_EQ(counting.reads, 4) << "A, B, C, then B again after C took its place";
    counting.setIniCacheFiles(0);
    counting.reads = 0;
    EXPECT_EQ(read(file("A.ini")), "A.ini");
    EXPECT_EQ(read(file("A.ini")), "A.ini");
    EXPECT_EQ(counting.reads, 2) << "no cache: every read reads";
}

// File systems keep write times in steps: a file changed twice within one
// step keeps its stamp. A file written in the last seconds is therefore read
// anew on every call.
TEST_F(IniTest, AFileWrittenJustNowIsReadAgainOnEveryCall) {
    CountingPlatform counting;
    auto read = [&] {
        char buf[64];
        counting.iniGetString("S", "k", "<def>", buf, sizeof buf, file().c_str());
        return std::string(buf);
    };
    dir.write("Env.ini", "[S]\r\nk=one\r\n");
    EXPECT_EQ(read(), "one");
    EXPECT_EQ(read(), "one");
    EXPECT_EQ(counting.reads, 2);
    // The same size and the same write time, as a second change within the
    // same step of the file system's clock would leave it.
    const auto written = std::filesystem::last_write_time(file());
    dir.write("Env.ini", "[S]\r\nk=two\r\n");
    std::filesystem::last_write_time(file(), written);
    EXPECT_EQ(read(), "two");
}

// A program that changes a quiet file in place and puts its write time back
// still changes the file's change time, which the stamp holds too.
TEST_F(IniTest, AQuietFileChangedWithItsWriteTimePutBackIsReadAgain) {
    CountingPlatform counting;
    auto read = [&] {
        char buf[64];
        counting.iniGetString("S", "k", "<def>", buf, sizeof buf, file().c_str());
        return std::string(buf);
    };
    dir.write("Env.ini", "[S]\r\nk=one\r\n");
    makeQuiet(file());
    const auto quiet = std::filesystem::last_write_time(file());
    EXPECT_EQ(read(), "one");
    EXPECT_EQ(read(), "one");
    ASSERT_EQ(counting.reads, 1);
    // Change times move in the file system's clock steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dir.write("Env.ini", "[S]\r\nk=two\r\n");
    std::filesystem::last_write_time(file(), quiet);
    EXPECT_EQ(read(), "two");
}

// ---- writers that die ------------------------------------------------------

#ifndef _WIN32
// A writer holds its temporary file locked until the file is in place: a
// temporary file of the same form that nobody holds was left by a writer
// that died.
TEST_F(IniTest, AWriteRemovesTheTemporaryFilesOfDeadWritersOnly) {
    dir.write("Env.ini", "[S]\r\nk=v\r\n");
    const std::vector<std::string> dead = {"Env.ini.4242.0123abcd.tmp", "Env.ini.1.ffffffff.tmp"};
    const std::string live = "Env.ini.77.89abcdef.tmp";
    const std::vector<std::string> others = {"Env.ini.tmp",
                                             "Env.ini.12.0123abc.tmp",
                                             "Env.ini.12.0123ABCD.tmp",
                                             "Env.ini.x.0123abcd.tmp",
                                             "Env.ini.12.0123abcd.tmp.bak",
                                             "Other.ini.12.0123abcd.tmp",
                                             "env.ini.12.0123abcd.tmp",
                                             "Env.ini.5.12.0123abcd.tmp",
                                             "Env.ini.12345678901.0123abcd.tmp"};
    for (const auto& n : dead) dir.write(n, "[S]\r\nk=half");
    for (const auto& n : others) dir.write(n, "kept");
    dir.write(live, "[S]\r\nk=being written");
    const int holder = ::open(file(live).c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    std::vector<std::string> expect;
    ASSERT_NO_FATAL_FAILURE(writeBesideTemporaryFiles(dead, live, others, expect));

    // Once its writer is gone, the next write removes it too.
    ::close(holder);
    ASSERT_TRUE(platform.iniWriteString("S", "k", "newer", file().c_str()));
    expect.erase(std::find(expect.begin(), expect.end(), live));
    EXPECT_EQ(entries(dir.path()), expect);
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=newer\r\n");
}

void terminate(int64_t pid) { ::kill(static_cast<pid_t>(pid), SIGKILL); }
#else
// The tag of a process in the names of its temporary files: eight hex digits
// of an FNV-1a hash of its start time.
std::string processTag(HANDLE process) {
    FILETIME created{}, exited, kernel, user;
    ::GetProcessTimes(process, &created, &exited, &kernel, &user);
    const uint64_t t =
        (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 8; ++i) hash = (hash ^ static_cast<uint8_t>(t >> (8 * i))) * 16777619u;
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(hash));
    return tag;
}

// A writer's temporary file names its process and the process's start time:
// one whose process is gone, or whose id now belongs to a process started at
// another time, was left by a writer that died.
TEST_F(IniTest, AWriteRemovesTheTemporaryFilesOfDeadWritersOnly) {
    dir.write("Env.ini", "[S]\r\nk=v\r\n");
    const std::string child = fixtureProgram(TRELLIS_PLATFORM_CHILD);
    const int64_t ended = platform.startProcess(child, {});
    ASSERT_GT(ended, 0);
    ASSERT_TRUE(platform.waitProcess(ended, 20000));
    const int64_t running = platform.startProcess(child, {"sleep", "60000"});
    ASSERT_GT(running, 0);
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                   static_cast<DWORD>(running));
    ASSERT_NE(process, nullptr);
    const std::string tag = processTag(process);
    const std::string other = tag == "00000000" ? "00000001" : "00000000";

    auto temp = [](int64_t pid, const std::string& t) {
        return "Env.ini." + std::to_string(pid) + "." + t + ".tmp";
    };
    const std::vector<std::string> dead = {temp(ended, tag), temp(running, other),
                                           temp(::GetCurrentProcessId(), "0123abcd"),
                                           "ENV.INI." + std::to_string(ended) + ".0123ABCD.TMP"};
    const std::string live = temp(running, tag);
    const std::vector<std::string> others = {"Env.ini.tmp",
                                             "Env.ini.12.0123abc.tmp",
                                             "Env.ini.x.0123abcd.tmp",
                                             "Env.ini.12.0123abcd.tmp.bak",
                                             "Other.ini.12.0123abcd.tmp",
                                             "Env.ini.5.12.0123abcd.tmp"};
    for (const auto& n : dead) dir.write(n, "[S]\r\nk=half");
    for (const auto& n : others) dir.write(n, "kept");
    dir.write(live, "[S]\r\nk=being written");

    std::vector<std::string> expect;
    ASSERT_NO_FATAL_FAILURE(writeBesideTemporaryFiles(dead, live, others, expect));

    // Once its writer is gone, the next write removes it too.
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
    ASSERT_TRUE(platform.waitProcess(running, 20000));
    ASSERT_TRUE(platform.iniWriteString("S", "k", "newer", file().c_str()));
    expect.erase(std::find(expect.begin(), expect.end(), live));
    EXPECT_EQ(entries(dir.path()), expect);
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=newer\r\n");
}

void terminate(int64_t pid) {
    HANDLE h = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return;
    ::TerminateProcess(h, 9);
    ::CloseHandle(h);
}
#endif

// A program saves one section whole, again and again, and is killed at a
// different moment each time (often while its new file is being written or
// flushed): the file is always whole, the section of one save, never part of
// two, and the next write removes whatever the killed writer left beside it.
TEST_F(IniTest, AWriterKilledAtAnyMomentLeavesTheFileWholeAndTheNextWriteClearsUp) {
    const std::string path = file();
    std::string fixed = "[Fixed]\r\nsentinel=1\r\n";
    dir.write("Env.ini", fixed);
    TempDir marks("trellis-ini-marks");
    const int kKills = 10;
    uint32_t seed = 20240601;  // the same moments every run
    int leftBehind = 0;
    const auto begun = std::chrono::steady_clock::now();
    for (int kill = 0; kill < kKills; ++kill) {
        const long long first = (kill + 1) * 1000000LL;
        const std::string ready = "ready" + std::to_string(kill);
        const int64_t saver = platform.startProcess(fixtureProgram(TRELLIS_PLATFORM_INI_SAVER),
                                                    {path, marks.at(ready), std::to_string(first)});
        ASSERT_GT(saver, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!marks.exists(ready) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(marks.exists(ready)) << "the saver did not save, kill " << kill;
        seed = seed * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::milliseconds((seed >> 16) % 16));
        terminate(saver);
        ASSERT_TRUE(platform.waitProcess(saver, 20000)) << "kill " << kill;

        char count[32];
        platform.iniGetString("Save", "COUNT", "", count, sizeof count, path.c_str());
        const long long n = std::atoll(count);
        EXPECT_GE(n, first) << "kill " << kill;
        std::string whole = fixed + "[Save]\r\n";
        for (int k = 0; k < 10; ++k) whole += "k" + std::to_string(k) + "=" + count + "\r\n";
        whole += std::string("COUNT=") + count + "\r\n";
        ASSERT_EQ(dir.read("Env.ini"), whole) << "kill " << kill;
        if (dir.list().size() > 1) ++leftBehind;

        ASSERT_TRUE(
            platform.iniWriteString("Fixed", "after", std::to_string(kill).c_str(), path.c_str()));
        fixed = "[Fixed]\r\nsentinel=1\r\nafter=" + std::to_string(kill) + "\r\n";
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Env.ini"}) << "kill " << kill;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - begun)
                        .count();
    RecordProperty("kills", kKills);
    RecordProperty("kills_that_left_a_temporary_file", leftBehind);
    RecordProperty("milliseconds", static_cast<int>(ms));
    std::printf("%d kills in %lld ms, %d of them left a temporary file\n", kKills,
                static_cast<long long>(ms), leftBehind);
}

#ifdef _WIN32
// ---- the engine against the system's own profile functions ------------------
//
// The same files and look-ups go through the shared INI engine (the
// platform's iniGetString / iniGetInt / iniWriteString) and through
// GetPrivateProfileStringA / GetPrivateProfileIntA / WritePrivateProfileStringA
// of the system, and the answers must be the same. Under Wine the system's
// functions are Wine's; the few places where Wine is known to answer
// differently from Windows (name lists cut short, a cut through a double-byte
// character) are left out of the comparison and checked on both platforms by
// the tests above with the documented answer.

// One look-up: a null section asks for the section names, a null key for the
// key names of the section. Wine cuts a value (or default) in quotes one byte
// short whenever the buffer has no room for the closing quote too, so
// buffers up to the answer's size are not tried for those.
struct Lookup {
    const char* section;
    const char* key;
    const char* def;
    bool quoted = false;
};

struct OracleSample {
    const char* name;
    std::string text;  // "\n" line ends; each sample is also tried with CRLF
    std::vector<Lookup> lookups;
};

const char* const kDef = "<def>";

std::vector<OracleSample> oracleSamples() {
    return {
        {"quotes",
         "[Q]\n"
         "single='x'\n"
         "double=\"x\"\n"
         "mixed1='x\"\n"
         "mixed2=\"x'\n"
         "open1=\"x\n"
         "open2='x\n"
         "close1=x\"\n"
         "close2=x'\n"
         "empty1=''\n"
         "empty2=\"\"\n"
         "lone1=\"\n"
         "lone2='\n"
         "padded=\"  in  \"\n"
         "outside=  ' in '  \n"
         "inner=a\"b\"c\n"
         "twice=\"a\"b\"\n"
         "triple='''\n",
         {{"Q", "single", kDef, true},
          {"Q", "double", kDef, true},
          {"Q", "mixed1", kDef, true},
          {"Q", "mixed2", kDef, true},
          {"Q", "open1", kDef},
          {"Q", "open2", kDef},
          {"Q", "close1", kDef},
          {"Q", "close2", kDef},
          {"Q", "empty1", kDef, true},
          {"Q", "empty2", kDef, true},
          {"Q", "lone1", kDef},
          {"Q", "lone2", kDef},
          {"Q", "padded", kDef, true},
          {"Q", "outside", kDef, true},
          {"Q", "inner", kDef},
          {"Q", "twice", kDef, true},
          {"Q", "triple", kDef, true},
          {"Q", nullptr, kDef}}},
        {"blanks",
         "[ Sec ]\n"
         " key1 = v1 \n"
         "\tkey2\t=\tv2\t\n"
         "key 3=v  3\n"
         "key4=\t\n"
         "[\tTab\t]\n"
         "k=tab\n"
         "  [Lead]\n"
         "k=lead\n"
         "[Open\n"
         "k=open\n"
         "[B]z]\n"
         "k=bz\n"
         "[C]tail\n"
         "k=ctail\n",
         {{"Sec", "key1", kDef},
          {" Sec ", "KEY1", kDef},
          {"Sec", "key2", kDef},
          {"Sec", "key 3", kDef},
          {"Sec", "key  3", kDef},
          {"Sec", "key4", kDef},
          {"Tab", "k", kDef},
          {"Lead", "k", kDef},
          {"Open", "k", kDef},
          {"[Open", "k", kDef},
          {"B", "k", kDef},
          {"B]z", "k", kDef},
          {"C", "k", kDef},
          {"Lead", "[Open", kDef},
          {nullptr, nullptr, kDef},
          {"Sec", nullptr, kDef},
          {"Lead", nullptr, kDef},
          {"B]z", nullptr, kDef},
          {"C", nullptr, kDef}}},
        {"comments",
         ";key=top\n"
         "[C]\n"
         ";key=semicolon\n"
         "#key=hash\n"
         "key=real ; not a comment\n"
         " ;k2=v\n"
         "[;S]\n"
         "k=x\n",
         {{"C", ";key", kDef},
          {"C", "#key", kDef},
          {"C", "key", kDef},
          {"C", ";k2", kDef},
          {";S", "k", kDef},
          {"C", nullptr, kDef},
          {nullptr, nullptr, kDef}}},
        {"duplicates",
         "[D]\n"
         "a=1\n"
         "A=2\n"
         "[d]\n"
         "a=3\n"
         "b=4\n"
         "[E]\n"
         "[D]\n"
         "c=5\n",
         {{"D", "a", kDef},
          {"d", "b", kDef},
          {"D", "c", kDef},
          {"E", "a", kDef},
          {"D", nullptr, kDef},
          {"E", nullptr, kDef},
          {nullptr, nullptr, kDef}}},
        {"no final line break",
         "[M]\nfirst=1\nlast=end",
         {{"M", "last", kDef}, {"M", nullptr, kDef}}},
        {"no final line break after a section",
         "[M]\nk=v\n[N]",
         {{"N", "k", kDef}, {nullptr, nullptr, kDef}}},
        {"empty values and keys without '='",
         "[E]\n"
         "empty=\n"
         "blank=   \n"
         "alone\n"
         "  spaced alone  \n"
         "=nokey\n"
         "after=1\n",
         {{"E", "empty", kDef},
          {"E", "empty", ""},
          {"E", "empty", nullptr},
          {"E", "blank", kDef},
          {"E", "alone", kDef},
          {"E", "spaced alone", kDef},
          {"E", "after", kDef},
          {"E", nullptr, kDef}}},
        {"defaults",
         "[S]\nk=v\n[Empty]\n",
         {{"S", "none", "dflt   "},
          {"S", "none", "  lead"},
          {"S", "none", "a b  "},
          {"S", "none", "tab\t"},
          {"S", "none", nullptr},
          {"S", "none", ""},
          {"S", "none", "'q'", true},
          {"S", "none", "\"q\"", true},
          {"X", "k", "other"},
          {"Empty", nullptr, "dflt"},
          {"X", nullptr, "dflt"},
          {"X", nullptr, nullptr}}},
        {"long values",
         "[L]\nten=abcdefghij\nquoted=\"abcdefghij\"\nlong=" + std::string(300, 'x') + "\n",
         {{"L", "ten", kDef}, {"L", "quoted", kDef, true}, {"L", "long", kDef}}},
        {"integers",
         "[I]\n"
         "p=+5\n"
         "n=-5\n"
         "s= 42\n"
         "a=42A9\n"
         "b=B4\n"
         "h=0x10\n"
         "big=2147483648\n"
         "nbig=-2147483649\n"
         "u=4294967297\n"
         "e=\n"
         "q=\"7\"\n"
         "sq='8'\n"
         "sp=' 9'\n"
         "ms=- 5\n"
         "pm=+-5\n"
         "t=\t12\n"
         "z=000000000000000000000000123\n"
         "dec=3.9\n"
         "H=0X1f\n"
         "bin=0b101\n"
         "oct=0o17\n"
         "B2=0B1\n"
         "nh=-0x10\n"
         "x=0x\n"
         "cut=0000000000000000000000000001234\n"
         "ctl=\x1a 6\x1a\n",
         {{"I", "p", kDef},        {"I", "n", kDef},       {"I", "s", kDef},
          {"I", "a", kDef},        {"I", "b", kDef},       {"I", "h", kDef},
          {"I", "big", kDef},      {"I", "nbig", kDef},    {"I", "u", kDef},
          {"I", "e", kDef},        {"I", "q", kDef, true}, {"I", "sq", kDef, true},
          {"I", "sp", kDef, true}, {"I", "ms", kDef},      {"I", "pm", kDef},
          {"I", "t", kDef},        {"I", "z", kDef},       {"I", "dec", kDef},
          {"I", "missing", kDef},  {"I", "H", kDef},       {"I", "bin", kDef},
          {"I", "oct", kDef},      {"I", "B2", kDef},      {"I", "nh", kDef},
          {"I", "x", kDef},        {"I", "cut", kDef},     {"I", "ctl", kDef}}},
        {"letter case and Korean names",
         "[MiXeD]\nKeY=v\n[\xC7\xD1\xB1\xDB]\n\xC7\xD1=\xB1\xDB\xC0\xDA\n\xB0\x61=lower trail\n"
         "Ab\xB0\x41=upper trail\n",
         {{"mixed", "key", kDef},
          {"MIXED", "KEY", kDef},
          {"MiXeD", "kEy", kDef},
          {"\xC7\xD1\xB1\xDB", "\xC7\xD1", kDef},
          {"\xC7\xD1\xB1\xDB", "\xB0\x61", kDef},
          {"\xC7\xD1\xB1\xDB", "\xB0\x41", kDef},
          {"\xC7\xD1\xB1\xDB", "aB\xB0\x41", kDef},
          {"\xC7\xD1\xB1\xDB", "AB\xB0\x61", kDef},
          {"\xC7\xD1\xB1\xDB", nullptr, kDef},
          {nullptr, nullptr, kDef}}},
        // Wine reads the lines before the first section as a section named
        // "", Windows looks for "" in a "[]" section (checked above): no
        // look-up of "" here.
        {"orphans and empty section names",
         "orphan=1\n"
         "[]\n"
         "e=2\n"
         "[ ]\n"
         "f=3\n"
         "[A]\n"
         "x=1\n",
         {{"A", "x", kDef}, {"A", "orphan", kDef}, {nullptr, nullptr, kDef}}},
        {"old Mac line ends",
         "[R]\ra=1\rb=2\r[T]\rc=3\r",
         {{"R", "a", kDef},
          {"R", "b", kDef},
          {"T", "c", kDef},
          {"R", nullptr, kDef},
          {nullptr, nullptr, kDef}}},
        {"empty file", "", {{"S", "k", kDef}, {"S", nullptr, kDef}, {nullptr, nullptr, kDef}}},
    };
}

std::string hex(const std::string& bytes) {
    std::string out;
    char b[8];
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        }
    }
    return out;
}

std::string show(const char* s) { return s == nullptr ? "(null)" : "\"" + hex(s) + "\""; }

class IniOracleTest : public IniTest {
protected:
    int serial = 0;

    // Writes text to a file of its own: the system keeps recently read
    // profile files in a cache by name, so each text gets a new name.
    std::string sampleFile(const std::string& text) {
        const std::string rel = "oracle" + std::to_string(serial++) + ".ini";
        dir.write(rel, text);
        return file(rel);
    }

    // The answer of one read: the count and the bytes the caller may use.
    struct Answer {
        uint32_t count;
        std::string bytes;
        bool operator==(const Answer& o) const { return count == o.count && bytes == o.bytes; }
    };

    // Reads through the engine (system == false) or the system. The bytes
    // compared are the count's worth and the NUL after them (for a whole
    // name list, its final NUL). Nothing may be written past size.
    Answer read(bool system, const Lookup& l, uint32_t size, const std::string& path,
                bool& overrun) {
        std::vector<char> buf(size + 16, 'X');
        uint32_t n =
            system ? ::GetPrivateProfileStringA(l.section, l.key, l.def, buf.data(), size,
                                                path.c_str())
                   : platform.iniGetString(l.section, l.key, l.def, buf.data(), size, path.c_str());
        overrun =
            overrun || std::any_of(buf.begin() + size, buf.end(), [](char c) { return c != 'X'; });
        if (size == 0) return {n, std::string(buf.data(), 4)};
        return {n, std::string(buf.data(), std::min<size_t>(n + 1, size))};
    }

    std::string describe(const Answer& a) {
        return std::to_string(a.count) + " \"" + hex(a.bytes) + "\"";
    }
};

TEST_F(IniOracleTest, ReadsAnswerAsTheSystemsProfileFunctions) {
    for (const auto& sample : oracleSamples()) {
        for (const char* eol : {"\n", "\r\n"}) {
            const std::string text = withEol(sample.text, eol);
            if (eol[0] == '\r' && text == sample.text) continue;
            const std::string path = sampleFile(text);
            for (const auto& l : sample.lookups) {
                const std::string where =
                    std::string(sample.name) + (eol[0] == '\r' ? " CRLF" : " LF") + ": [" +
                    show(l.section) + "] " + show(l.key) + " def " + show(l.def);
                bool ignored = false;
                const Answer whole = read(true, l, 1024, path, ignored);
                const bool list = l.section == nullptr || l.key == nullptr;
                const bool wide = std::any_of(whole.bytes.begin(), whole.bytes.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80;
                });
                for (uint32_t size : {1024u, 0u, 1u, 2u, 3u, 5u, whole.count, whole.count + 1,
                                      whole.count + 2, whole.count + 3}) {
                    if (size > 1024) continue;
                    // Wine cuts a name list short without its second NUL (and
                    // a list of section names that just fits not at all), and
                    // an over-long value through a double-byte character
                    // with a stray byte; Windows does neither (see the tests
                    // above), so those sizes are not compared.
                    const bool cut = size > 0 && size <= whole.count;
                    const bool full = size > 0 && size <= whole.count + 1;  // no room to spare
                    if ((list && full) || (cut && wide) || (l.quoted && full)) continue;
                    bool engineOverrun = false, systemOverrun = false;
                    const Answer mine = read(false, l, size, path, engineOverrun);
                    const Answer theirs = read(true, l, size, path, systemOverrun);
                    EXPECT_TRUE(mine == theirs)
                        << where << " size " << size << "\n  engine " << describe(mine)
                        << "\n  system " << describe(theirs);
                    EXPECT_FALSE(engineOverrun) << where << " size " << size;
                }
                if (l.section != nullptr && l.key != nullptr)
                    for (int32_t def : {-99, 0, 7}) {
                        const int32_t mine =
                            platform.iniGetInt(l.section, l.key, def, path.c_str());
                        const int32_t theirs = static_cast<int32_t>(
                            ::GetPrivateProfileIntA(l.section, l.key, def, path.c_str()));
                        EXPECT_EQ(mine, theirs) << where << " as an integer, default " << def;
                    }
            }
        }
    }
}

TEST_F(IniOracleTest, MissingFilesAndFoldersGiveWhatTheSystemGives) {
    dir.makeDir("Folder.ini");
    for (const std::string& path : {file("Missing.ini"), file("Folder.ini"), file("NoDir/x.ini")}) {
        for (const Lookup& l : {Lookup{"S", "k", kDef}, Lookup{"S", nullptr, kDef},
                                Lookup{nullptr, nullptr, kDef}, Lookup{"S", "k", nullptr}}) {
            bool overrun = false;
            const Answer mine = read(false, l, 64, path, overrun);
            const Answer theirs = read(true, l, 64, path, overrun);
            EXPECT_TRUE(mine == theirs)
                << path << " [" << show(l.section) << "] " << show(l.key) << "\n  engine "
                << describe(mine) << "\n  system " << describe(theirs);
        }
        EXPECT_EQ(platform.iniGetInt("S", "k", 5, path.c_str()),
                  static_cast<int32_t>(::GetPrivateProfileIntA("S", "k", 5, path.c_str())));
    }
}

// Writes compared: each starting file is written by the engine and by the
// system with the same arguments; every look-up of the results must agree,
// and, for files in the system's own layout (CRLF, no blanks around names),
// so must the bytes.
TEST_F(IniOracleTest, WritesGiveTheFilesTheSystemsWriteGives) {
    struct Write {
        const char* name;
        const char* before;  // nullptr: no file
        const char* section;
        const char* key;
        const char* value;
        bool sameBytes;
    };
    const char* const plain = "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n";
    const Write writes[] = {
        {"add a key to an existing section", plain, "A", "new", "v", true},
        {"add a key to the last section", plain, "b", "new", "v", true},
        {"change a key", plain, "a", "X", "changed", true},
        {"change a key to empty", plain, "A", "y", "", true},
        {"new section at the end", plain, "C", "k", "v", true},
        {"delete a key", plain, "A", "x", nullptr, true},
        {"delete the last key of a section", plain, "B", "z", nullptr, true},
        {"delete a missing key", plain, "A", "nope", nullptr, true},
        {"delete a section", plain, "A", nullptr, nullptr, true},
        {"delete the last section", plain, "b", nullptr, "ignored", true},
        {"delete a missing section", plain, "Q", nullptr, nullptr, true},
        {"new file", nullptr, "S", "k", "v", true},
        {"value with blanks and quotes", plain, "A", "q", " \"quoted\" ", false},
        {"Korean names and value", plain, "\xC7\xD1\xB1\xDB", "\xC7\xD1", "\xB1\xDB\xC0\xDA", true},
        {"LF file", "[A]\nx=1\n[B]\nz=3\n", "A", "new", "v", false},
        {"blanks around names", "[ A ]\n x = 1 \n", "A", "x", "2", false},
        {"duplicate sections", "[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n", "A", "y", "3", false},
        {"file without final line break", "[A]\r\nx=1", "A", "y", "2", false},
        {"comment lines kept", "; head\r\n[A]\r\n;x=0\r\nx=1\r\n", "A", "x", "5", false},
    };
    // Every section, key and value of a file, as the engine reads them.
    auto contents = [&](const std::string& text) {
        const std::string path = sampleFile(text);
        std::string out;
        std::vector<char> sections(8192), keys(8192), value(1024);
        uint32_t n =
            platform.iniGetString(nullptr, nullptr, "", sections.data(), 8192, path.c_str());
        for (const char* s = sections.data(); s < sections.data() + n; s += std::strlen(s) + 1) {
            out += "[" + std::string(s) + "]";
            uint32_t kn = platform.iniGetString(s, nullptr, "", keys.data(), 8192, path.c_str());
            for (const char* k = keys.data(); k < keys.data() + kn; k += std::strlen(k) + 1) {
                platform.iniGetString(s, k, "<none>", value.data(), 1024, path.c_str());
                out += " " + std::string(k) + "=" + value.data() + ";";
            }
        }
        return hex(out);
    };
    for (const auto& w : writes) {
        const std::string mineRel = "mine" + std::to_string(serial) + ".ini";
        const std::string theirsRel = "theirs" + std::to_string(serial++) + ".ini";
        if (w.before != nullptr) {
            dir.write(mineRel, w.before);
            dir.write(theirsRel, w.before);
        }
        const bool mineOk =
            platform.iniWriteString(w.section, w.key, w.value, file(mineRel).c_str());
        const bool theirsOk =
            ::WritePrivateProfileStringA(w.section, w.key, w.value, file(theirsRel).c_str()) != 0;
        EXPECT_EQ(mineOk, theirsOk) << w.name;
        // All null: the system writes back what it keeps in its cache.
        ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file(theirsRel).c_str());
        const std::string mine = dir.read(mineRel), theirs = dir.read(theirsRel);
        if (w.sameBytes) {
            EXPECT_EQ(hex(mine), hex(theirs)) << w.name;
        }
        EXPECT_EQ(contents(mine), contents(theirs))
            << w.name << "\n  engine file \"" << hex(mine) << "\"\n  system file \"" << hex(theirs)
            << "\"";
    }
}
#endif

}  // namespace
}  // namespace trellis
