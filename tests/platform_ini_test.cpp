// INI files through the Linux platform, against real files: the Windows
// profile-function semantics for reading and writing, line endings, atomic
// replacement, and two processes writing one file at the same time.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/linux_platform.h"
#include "support/temp_dir.h"

namespace trellis {
namespace {

using test::TempDir;

// Turns "\n" line ends into the given ending.
std::string withEol(const std::string& text, const std::string& eol) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += eol;
        else out += c;
    }
    return out;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

class IniTest : public ::testing::Test {
protected:
    LinuxPlatform platform;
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
};

const char* const kSample =
    "orphan=before any section\n"
    "[Main]\n"
    "Name = Alpha   \n"
    "quoted=\"  padded  \"\n"
    "lone=\"\n"
    "half=\"abc\n"
    "mixed='abc\"\n"
    "Dup=first\n"
    "dup=second\n"
    "empty=\n"
    "eq=a=b\n"
    "\t Spaced Key \t= v \n"
    "\xB0\x61=lower trail\n"
    "no equals sign\n"
    "\n"
    "  [ main ]  \n"
    "Extra=from the second Main\n"
    "[\xB0\x61sec]\n"
    "k=dbcs a\n"
    "[\xB0\x41SEC]\n"
    "k=dbcs A\n"
    "[Other]\n"
    "Name=Beta\n";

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
        {" Main ", " Name ", "Alpha"},            // names given with spaces
        {"Main", "quoted", "  padded  "},         // quotes go, the spaces inside stay
        {"Main", "lone", "\""},                   // one quote is not a pair
        {"Main", "half", "\"abc"},
        {"Main", "mixed", "'abc\""},
        {"Main", "dup", "first"},                 // first of duplicate keys
        {"Main", "empty", ""},                    // present but empty: not the default
        {"Main", "eq", "a=b"},
        {"Main", "spaced key", "v"},
        {"Main", "\xB0\x61", "lower trail"},
        {"Main", "\xB0\x41", "<def>"},            // trail byte never folded
        {"Main", "no equals sign", "<def>"},
        {"Main", "Extra", "<def>"},               // only the first matching section
        {"Main", "orphan", "<def>"},
        {"\xB0\x61SEC", "K", "dbcs a"},           // ASCII after the double-byte char folds
        {"\xB0\x41sec", "k", "dbcs A"},
        {"Other", "Name", "Beta"},
        {"Missing", "Name", "<def>"},
        {"Main", "Missing", "<def>"},
    };
    for (const char* eol : {"\n", "\r\n"}) {
        dir.write("Env.ini", withEol(kSample, eol));
        for (const auto& c : cases)
            EXPECT_EQ(get(c.section, c.key, file()), c.expect)
                << "[" << c.section << "] " << c.key << (eol[0] == '\r' ? " CRLF" : " LF");
    }
    EXPECT_EQ(get("Main", "Name", file("Missing.ini")), "<def>");
    dir.makeDir("Folder.ini");
    EXPECT_EQ(get("Main", "Name", file("Folder.ini")), "<def>");
}

TEST_F(IniTest, ReadCopiesAtMostSizeMinusOneBytes) {
    dir.write("Env.ini", "[S]\r\nk=Alpha\r\n");
    struct Case {
        const char* key;
        const char* def;
        uint32_t size;
        std::string expect;
    };
    const Case cases[] = {
        {"k", "", 10, "Alpha"},   {"k", "", 6, "Alpha"},   {"k", "", 5, "Alph"},
        {"k", "", 2, "A"},        {"k", "", 1, ""},        {"none", "dflt  ", 10, "dflt"},
        {"none", "dflt", 3, "df"}, {"none", nullptr, 10, ""},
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
    // Cut short: size - 2 bytes and two NULs.
    std::memset(buf, 'X', sizeof buf);
    n = platform.iniGetString("A", nullptr, "", buf, 4, file().c_str());
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buf, 5), std::string("x\0\0\0X", 5));
}

TEST_F(IniTest, GetIntReadsSignAndLeadingDigits) {
    struct Case {
        const char* value;  // nullptr: key missing
        int32_t expect;
    };
    const Case cases[] = {
        {"42", 42},      {"42A9", 42},         {"B4", 0},
        {"-7", -7},      {"+5", 5},            {" 12 ", 12},
        {"\"15\"", 15},  {"-", 0},             {"", -99},
        {nullptr, -99},  {"99999999999", 1215752191},  // wraps at 32 bits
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
    EXPECT_FALSE(platform.iniWriteString(nullptr, "k", "v", path.c_str()));
    EXPECT_FALSE(platform.iniWriteString("S", "k", "v", nullptr));
    EXPECT_FALSE(platform.iniWriteString("S\r\n[T]", "k", "v", path.c_str()));
    EXPECT_FALSE(platform.iniWriteString("S", "k\nx", "v", path.c_str()));
    EXPECT_FALSE(platform.iniWriteString("S", "k", "v", file("Folder.ini").c_str()));
    // A FIFO is neither read nor written, and nothing waits for a writer.
    ASSERT_EQ(::mkfifo(file("Pipe.ini").c_str(), 0644), 0);
    EXPECT_FALSE(platform.iniWriteString("S", "k", "v", file("Pipe.ini").c_str()));
    EXPECT_EQ(get("S", "k", file("Pipe.ini")), "<def>");
    EXPECT_EQ(dir.read("Env.ini"), "[S]\r\nk=v\r\n");
}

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

// Two processes write different keys of one file at the same time, many times
// over, while this process keeps reading it: every key of both survives, and
// no read ever sees a half-written file.
TEST_F(IniTest, TwoProcessesWritingOneFileBothKeepTheirKeys) {
    const std::string path = file("Shared.ini");
    dir.write("Shared.ini", "[Fixed]\r\nsentinel=1\r\n");
    const int kWrites = 150;

    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            LinuxPlatform own;
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                std::string key = "W" + std::to_string(w) + "_" + std::to_string(i);
                if (!own.iniWriteString("Race", key.c_str(), std::to_string(i * 7 + w).c_str(),
                                        path.c_str()))
                    ++failures;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        writers.push_back(pid);
    }

    int torn = 0;
    std::vector<int> status(writers.size(), -1);
    for (size_t left = writers.size(); left > 0;) {
        if (platform.iniGetInt("Fixed", "sentinel", 0, path.c_str()) != 1) ++torn;
        for (size_t i = 0; i < writers.size(); ++i)
            if (status[i] == -1 && ::waitpid(writers[i], &status[i], WNOHANG) == writers[i]) --left;
    }
    EXPECT_EQ(torn, 0);
    for (int s : status) EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << "a write failed";

    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kWrites; ++i) {
            std::string key = "W" + std::to_string(w) + "_" + std::to_string(i);
            EXPECT_EQ(platform.iniGetInt("Race", key.c_str(), -1, path.c_str()), i * 7 + w) << key;
        }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Shared.ini"});
}

}  // namespace
}  // namespace trellis
