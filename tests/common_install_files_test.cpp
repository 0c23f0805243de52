// The installation's files: one table of names, the names new files get on
// disk, and the one join that keeps every path to 259 characters, as each
// subsystem that reads or writes a file of the table uses it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/cp949.h"
#include "common/install_files.h"
#include "linkdata/item_master_library.h"
#include "support/module_fixture.h"

namespace trellis::test {
namespace {

namespace L = layout;
using install::File;

TEST(InstallFiles, TableNamesEveryFileOnceInItsOwnSpelling) {
    std::set<std::string> names;
    for (size_t i = 0; i < install::kFileCount; ++i) {
        const install::FileInfo& f = install::files()[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(static_cast<size_t>(f.file), i);
        EXPECT_EQ(&install::info(f.file), &f);
        ASSERT_EQ(f.name[0], '\\');
        EXPECT_EQ(std::strchr(f.name, '/'), nullptr);
        if (f.sameAs == f.file) {
            // Two files never share a name, whatever its case.
            std::string upper = f.name;
            cp949::toUpper(upper.data(), upper.size());
            EXPECT_TRUE(names.insert(upper).second);
        } else {
            // A second spelling names a file of its own row, differing in case only.
            const install::FileInfo& same = install::info(f.sameAs);
            EXPECT_EQ(same.sameAs, same.file);
            EXPECT_TRUE(cp949::equalsIgnoreCase(f.name, same.name));
            EXPECT_STRNE(f.name, same.name);
            EXPECT_EQ(f.folder, same.folder);
        }
    }
    // The spellings the client's other programs know these files by.
    const std::pair<File, const char*> spelt[] = {
        {File::kUserSettings, "\\User\\EnvSet.ini"},
        {File::kUserSettingsLikeSearch, "\\User\\Envset.ini"},
        {File::kProductNames, "\\system\\productName.ini"},
        {File::kBranchNames, "\\system\\BranchName.ini"},
        {File::kAppData, "\\system\\appdata.ini"},
        {File::kLockLog, "\\Errors\\LockLog.dat"},
        {File::kProtectionProgram, "\\ZeradODE.exe"},
        {File::kCommData, "\\User\\CommData.ini"},
        {File::kItemMasterLibrary, "\\Common\\CodeLedger.dll"},
    };
    for (const auto& [file, name] : spelt) EXPECT_STREQ(install::info(file).name, name);
}

TEST(InstallFiles, PathKeepsTo259Characters) {
    const std::string name = install::info(File::kAppData).name;  // "\system\appdata.ini"
    struct Case {
        size_t folderLength;
        bool fits;
    };
    const Case cases[] = {
        {0, true},  // the name alone: a path from the root of the current drive
        {1, true},
        {install::kMaxPathLength - name.size() - 1, true},
        {install::kMaxPathLength - name.size(), true},  // exactly 259
        {install::kMaxPathLength - name.size() + 1, false},
        {install::kMaxPathLength, false},
        {1000, false},
    };
    for (const Case& c : cases) {
        const std::string folder(c.folderLength, 'r');
        std::string out = "untouched";
        EXPECT_EQ(install::path(File::kAppData, folder, out), c.fits) << c.folderLength;
        EXPECT_EQ(out, c.fits ? folder + name : "untouched") << c.folderLength;
    }
}

// A fresh installation: the library makes each file it writes under the
// name the table spells, which the client's other programs open.
class InstallFileNames : public ModuleTest {
protected:
    void login() {
        LoginRecord r;
        r.setText(L::kHostDate, "20200101").setText(L::kHostTime, "090000");
        ASSERT_EQ(module->intake.SetSharedMemDataV2(r.data()), 1);
    }
};

TEST_F(InstallFileNames, NewFilesGetTheNamesOfTheTable) {
    install.makeDir("User");
    install.makeDir("Errors");
    struct Case {
        const char* what;
        std::function<void(Module&)> write;
        const char* folder;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"SetIsLikeSearch",
         [](Module& m) { m.session.SetIsLikeSearch(1); },
         "User",
         {"Envset.ini"}},
        {"SaveCurrentAccountsList",
         [](Module& m) { m.accounts.SaveCurrentAccountsList(); },
         "User",
         {"EnvSet.ini"}},
        {"SaveLogFile",
         [](Module& m) { m.security.SaveLogFile("line", 4); },
         "Errors",
         {"LockLog.dat"}},
    };
    login();
    for (const Case& c : cases) {
        for (const std::string& name : install.list(c.folder))
            std::filesystem::remove(install.at(std::string(c.folder) + "/" + name));
        c.write(*module);
        EXPECT_EQ(install.list(c.folder), c.files) << c.what;
    }
}

// Each path the library makes from the table, one character short of the
// limit and at it: at 259 characters the file is used, past them the
// library neither reads nor writes it, and does as it does for a missing
// file.
class InstallPathLimit : public ModuleTest {
protected:
    // A folder below the installation whose path has exactly length
    // characters (in the library's spelling), made on disk; each call makes
    // a new one. They stay until the installation goes.
    std::string folderOfLength(size_t length) {
        const std::string base = install.path();
        EXPECT_GT(length, base.size() + 10);
        // Folder names of at most 100 characters, each but the last
        // followed by a separator.
        std::string rel;
        size_t room = length - base.size() - 1;  // the separator before rel
        const char first = static_cast<char>('a' + made_++ % 26);
        while (room > 100) {
            rel += (rel.empty() ? std::string(1, first) + std::string(98, 'p')
                                : std::string(99, 'p')) +
                   "/";
            room -= 100;
        }
        rel += std::string(room, 'q');
        install.makeDir(rel);
        const std::string folder = install.at(rel);
        EXPECT_EQ(folder.size(), length);
        return folder;
    }
    // The relative form of a folder made by folderOfLength.
    std::string rel(const std::string& folder) {
        std::string r = folder.substr(install.path().size() + 1);
        for (char& c : r)
            if (c == '\\') c = '/';
        return r;
    }
    int made_ = 0;
    void login() {
        LoginRecord r;
        r.setText(L::kHostDate, "20200101").setText(L::kHostTime, "090000");
        ASSERT_EQ(module->intake.SetSharedMemDataV2(r.data()), 1);
    }
};

TEST_F(InstallPathLimit, RunPathFilesAreUsedUpTo259Characters) {
    struct Case {
        const char* what;
        File file;
        // The file is written through a temporary file beside it, whose
        // longer path must fit as well where the system takes whole paths.
        bool rewritten;
        // Prepares the file below the run path (rel: the run path's folder
        // relative to the installation), runs the library and tells whether
        // it used the file.
        std::function<bool(const std::string& rel)> used;
    };
    const Case cases[] = {
        {"start-up reads TRACE", File::kUserSettings, false,
         [this](const std::string& rel) {
             install.write(rel + "/User/EnvSet.ini", "[LINKDATA]\r\nTRACE=1\r\n");
             login();
             return module->session.flags().trace == 1;
         }},
        {"SetIsLikeSearch writes LIKESEARCH", File::kUserSettingsLikeSearch, true,
         [this](const std::string& rel) {
             install.makeDir(rel + "/User");
             module->session.SetIsLikeSearch(1);
             return install.read(rel + "/User/Envset.ini").find("LIKESEARCH=1") !=
                    std::string::npos;
         }},
        {"SaveCurrentAccountsList writes the history", File::kUserSettings, true,
         [this](const std::string& rel) {
             install.makeDir(rel + "/User");
             module->accounts.SaveCurrentAccountsList();
             return install.exists(rel + "/User/EnvSet.ini");
         }},
        {"AddAccountEx looks up the product name", File::kProductNames, false,
         [this](const std::string& rel) {
             install.write(rel + "/system/productName.ini", "[PRODUCT_LIST]\r\n777=NAMED\r\n");
             module->accounts.AddAccountEx("11111111111", "pw", "N", "777", "0101", 0);
             char name[64] = {};
             module->accounts.GetAccProductName("11111111111", name, sizeof name);
             return std::strcmp(name, "NAMED") == 0;
         }},
        {"AddAccountEx looks up the branch name", File::kBranchNames, false,
         [this](const std::string& rel) {
             install.write(rel + "/system/BranchName.ini", "[BRANCH_LIST]\r\n0101=NAMED\r\n");
             module->accounts.AddAccountEx("11111111111", "pw", "N", "777", "0101", 0);
             char name[64] = {};
             module->accounts.GetAccBranchName("11111111111", name, sizeof name);
             return std::strcmp(name, "NAMED") == 0;
         }},
        {"AddAccount in HTS mode reads IsFixedOrder", File::kUserSettings, false,
         [this](const std::string& rel) {
             // With a fixed order the account comes to the front of the
             // account list; without, only the history list changes.
             install.write(rel + "/User/EnvSet.ini", "[CONFIGINFO]\r\nIsFixedOrder=1\r\n");
             Accounts& a = module->accounts;
             a.AddAccountEmpl("11111111111", "K", "001", "", "0101", "");
             a.AddAccountEmpl("22222222222", "L", "001", "", "0101", "");
             module->session.SetHTS(1);
             a.AddAccount("11111111111", "");
             return std::string(a.accountList().front()->accountNo) == "11111111111";
         }},
        {"IsIniCheck reads appdata.ini", File::kAppData, false,
         [this](const std::string& rel) {
             install.write(rel + "/system/appdata.ini", "[CHECK_KEYWORD]\r\nFEATURE=all\r\n");
             return module->security.IsIniCheck("FEATURE") == 1;
         }},
        {"SaveLogFile appends to the lock log", File::kLockLog, false,
         [this](const std::string& rel) {
             install.makeDir(rel + "/Errors");
             login();
             module->security.SaveLogFile("line", 4);
             return install.exists(rel + "/Errors/LockLog.dat");
         }},
    };
    for (const Case& c : cases) {
        const size_t name = std::strlen(install::info(c.file).name);
        for (const bool fits : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (fits ? ", 259 characters" : ", 260 characters"));
            module = std::make_unique<Module>(platform);
            const size_t room = c.rewritten ? NativePlatform::kWriteRoom : 0;
            const std::string run =
                folderOfLength(install::kMaxPathLength - name - (fits ? room : 0) + (fits ? 0 : 1));
            module->session.SetRunPath(run.c_str());
            ASSERT_STREQ(module->session.runPath(), run.c_str());
            EXPECT_EQ(c.used(rel(run)), fits);
        }
    }
}

TEST_F(InstallPathLimit, ProgramFolderFilesAreUsedUpTo259Characters) {
    // USE_PC_TIME from User\CommData.ini beside the program.
    const size_t name = std::strlen(install::info(File::kCommData).name);
    platform.setNow(2026, 12, 13, 10, 0, 0);
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "259 characters" : "260 characters");
        const std::string folder = folderOfLength(install::kMaxPathLength - name + (fits ? 0 : 1));
        install.write(rel(folder) + "/User/CommData.ini", "[OPTION]\r\nUSE_PC_TIME=1\r\n");
        platform.exePath =
            folder + (folder.find('\\') != std::string::npos ? "\\" : "/") + "host.exe";
        login();
        char date[9] = {};
        module->session.GetHostDate(date, sizeof date);
        EXPECT_STREQ(date, fits ? "20261213" : "20200101");
    }

    // The item-master library above the program's folder: past 259
    // characters there is no path, and nothing is loaded.
    const std::string library = install::info(File::kItemMasterLibrary).name;
    for (const bool fits : {true, false}) {
        const std::string above(install::kMaxPathLength - library.size() + (fits ? 0 : 1), 'c');
        const std::string program = above + "\\bin\\host.exe";
        EXPECT_EQ(ItemMasterLibrary::libraryPath(program), fits ? above + library : "")
            << program.size();
    }
}

}  // namespace
}  // namespace trellis::test
