// The session exports through the real C boundary: the built library is
// loaded as a client loads it, each export reaches its own field or flag, and
// null pointers give the "nothing done" result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/loaded_library.h"
#include "support/login_record.h"
#include "support/session_buffers.h"
#include "support/temp_dir.h"
#include "trellis/trellis.h"

namespace trellis::test {
namespace {

namespace L = layout;

using Library = LoadedLibrary;

// Exports of one kind share the type of the table's first entry.
using TextGetter = ExportName<decltype(&::GetEmployeeNum)>;
using TextSetter = ExportName<decltype(&::SetEmployeeNum)>;
using FlagGetter = ExportName<decltype(&::IsHTS)>;
using FlagSetter = ExportName<decltype(&::SetHTS)>;

// The library is loaded as a client would load it, and its run path is pointed at a fresh
// temporary install, whose path length GetRunPath is later checked against.
TEST(SessionExports, EachExportReachesItsOwnFieldOrFlag) {
    Library lib;
    ASSERT_TRUE(lib.loaded()) << loaderError();
    TempDir install("trellis-exports");
    ASSERT_EQ(lib.fn(TRELLIS_EXPORTED(SetRunPath))(install.path().c_str()), 1);

    struct Text {
        TextGetter get;
        TextSetter set;  // none: no setter, or one that only fills an empty field
        FieldSpec field;
    };
    // Text exports pair a getter with its field; the setter is left empty for the password, hash
    // and certificate getters, and for the inquiry getter, which shares its field with
    // GetJuminNum.
    const Text texts[] = {
        {TRELLIS_EXPORTED(GetEmployeeNum), TRELLIS_EXPORTED(SetEmployeeNum), L::kEmployeeNum},
        {TRELLIS_EXPORTED(GetHtsID), TRELLIS_EXPORTED(SetHtsID), L::kHtsId},
        {TRELLIS_EXPORTED(GetTeamCode), TRELLIS_EXPORTED(SetTeamCode), L::kTeamCode},
        {TRELLIS_EXPORTED(GetTermID), TRELLIS_EXPORTED(SetTermID), L::kTermId},
        {TRELLIS_EXPORTED(GetUserGroup), TRELLIS_EXPORTED(SetUserGroup), L::kUserGroup},
        {TRELLIS_EXPORTED(GetTeamPosition), TRELLIS_EXPORTED(SetTeamPosition), L::kTeamPosition},
        {TRELLIS_EXPORTED(GetTermTeamCode), TRELLIS_EXPORTED(SetTermTeamCode), L::kTermTeamCode},
        {TRELLIS_EXPORTED(GetOperTeamCode), TRELLIS_EXPORTED(SetOperTeamCode), L::kOperTeamCode},
        {TRELLIS_EXPORTED(GetMomTeamCode), TRELLIS_EXPORTED(SetMomTeamCode), L::kMomTeamCode},
        {TRELLIS_EXPORTED(GetHostIP), TRELLIS_EXPORTED(SetHostIP), L::kHostIp},
        {TRELLIS_EXPORTED(GetUserPassword), {}, L::kUserPassword},
        {TRELLIS_EXPORTED(GetOrderPassword), {}, L::kOrderPassword},
        {TRELLIS_EXPORTED(GetJuminNumForInquiry), {}, L::kJuminNum},
        {TRELLIS_EXPORTED(GetJuminNum), TRELLIS_EXPORTED(SetJuminNum), L::kJuminNum},
        {TRELLIS_EXPORTED(GetUserIDName), TRELLIS_EXPORTED(SetUserIDName), L::kUserIdName},
        {TRELLIS_EXPORTED(GetCertPassword), {}, L::kCertPassword},
        {TRELLIS_EXPORTED(GetHashUserPassword), {}, L::kHashUserPassword},
        {TRELLIS_EXPORTED(GetHashOrderPassword), {}, L::kHashOrderPassword},
        {TRELLIS_EXPORTED(GetHostDate), TRELLIS_EXPORTED(SetHostDate), L::kHostDate},
        {TRELLIS_EXPORTED(GetHostTime), TRELLIS_EXPORTED(SetHostTime), L::kHostTime},
    };
    // Each field gets full-width text seeded by its offset, so a getter that reached a
    // neighbouring field would hand out different text.
    LoginRecord r;
    for (const auto& t : texts)
        r.setText(t.field, fullText(t.field.width, static_cast<int>(t.field.offset)));
    // The host date and time are overwritten with digits after the loop, so start-up has a valid
    // date and a readable time for the clock base.
    r.setText(L::kHostDate, "20261213").setText(L::kHostTime, "093000");
    // Single digit characters are read back as numbers by the value getters below: '5' gives 5 for
    // both the user type and the client grade, '2' gives the user grade, and '6' gives the order
    // password length.
    r.setByte(L::kUserType.offset, '5')
        .setByte(L::kUserGrade.offset, '2')
        .setByte(L::kOrderPasswordLen.offset, '6');
    ASSERT_EQ(lib.fn(TRELLIS_EXPORTED(SetSharedMemDataV2))(r.data()), 1);

    for (const auto& t : texts) {
        // The expected text is the plain record bytes, because the getters unscramble. The field
        // is full, so the return value is the whole width, and the zeroed byte at the end of out
        // lets std::string stop there.
        const std::string stored(reinterpret_cast<const char*>(r.data()) + t.field.offset,
                                 t.field.width);
        std::vector<char> out(t.field.width + 1, 0);
        auto* get = lib.fn(t.get);
        ASSERT_NE(get, nullptr) << t.get.name;
        EXPECT_EQ(get(out.data(), static_cast<uint32_t>(out.size())),
                  static_cast<int32_t>(stored.size()))
            << t.get.name;
        EXPECT_EQ(std::string(out.data()), stored) << t.get.name;
        EXPECT_EQ(get(nullptr, 10), 0) << t.get.name;
        // Each replacing setter writes "1". The getter then returns 1, not the width, which shows
        // the whole field was replaced rather than only its first byte.
        if (t.set.name != nullptr) {
            auto* set = lib.fn(t.set);
            ASSERT_NE(set, nullptr) << t.set.name;
            EXPECT_EQ(set("1"), 1) << t.set.name;
            EXPECT_EQ(set(nullptr), 0) << t.set.name;
            std::fill(out.begin(), out.end(), 0);
            EXPECT_EQ(get(out.data(), static_cast<uint32_t>(out.size())), 1) << t.get.name;
        }
    }
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(GetUserType))(), 5);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(GetClientGrade))(), 5);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(GetUserGrade))(), 2);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(GetOrderPasswordLen))(), 6);
    // The oversea login status is one character and round-trips unchanged.
    lib.fn(TRELLIS_EXPORTED(SetUserOverseaLoginStatus))('K');
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(GetUserOverseaLoginStatus))(), 'K');

    struct Flag {
        FlagGetter get;
        FlagSetter set;
    };
    const Flag flags[] = {
        {TRELLIS_EXPORTED(IsHTS), TRELLIS_EXPORTED(SetHTS)},
        {TRELLIS_EXPORTED(IsSMART), TRELLIS_EXPORTED(SetSMART)},
        {TRELLIS_EXPORTED(GetSystemType), TRELLIS_EXPORTED(SetSystemType)},
        {TRELLIS_EXPORTED(IsInModalState), TRELLIS_EXPORTED(SetModalState)},
        {TRELLIS_EXPORTED(GetPbprState), TRELLIS_EXPORTED(SetPbprState)},
        {TRELLIS_EXPORTED(IsAgreementSmitOrder), TRELLIS_EXPORTED(SetAgreementSmitOrder)},
        {TRELLIS_EXPORTED(IsCtiSystem), TRELLIS_EXPORTED(SetCtiSystemFlag)},
        {TRELLIS_EXPORTED(GetIsMoto), TRELLIS_EXPORTED(SetIsMoto)},
        {TRELLIS_EXPORTED(IsPinPadTerm), TRELLIS_EXPORTED(SetPinPadTerm)},
        {TRELLIS_EXPORTED(GetAccountCloud), TRELLIS_EXPORTED(SetAccountCloud)},
        {TRELLIS_EXPORTED(GetMyStockCloud), TRELLIS_EXPORTED(SetMyStockCloud)},
    };
    // Each flag is set to 1 and then 0 through its setter and read back through its getter after
    // each set.
    for (const auto& f : flags) {
        auto* set = lib.fn(f.set);
        auto* get = lib.fn(f.get);
        ASSERT_TRUE(set && get) << f.set.name;
        set(1);
        EXPECT_EQ(get(), 1) << f.get.name;
        set(0);
        EXPECT_EQ(get(), 0) << f.get.name;
    }

    // Unlike the flag setters above, SetAutoJumun returns a result, 1 for both values.
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(SetAutoJumun))(1), 1);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(IsAutoJumun))(), 1);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(SetAutoJumun))(0), 1);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(IsAutoJumun))(), 0);

    std::vector<char> path(300, 0);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(GetRunPath))(path.data(), 300),
              static_cast<int32_t>(install.path().size()));
    // The older intake refuses a null record with 0, takes the same record with 1, and clears the
    // run path, so GetRunPath then returns 0.
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(SetSharedMemData))(nullptr), 0);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(SetSharedMemData))(r.data()), 1);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(GetRunPath))(path.data(), 300),
              0);  // cleared by the older intake
    // These exports return nothing; given null pointers or a size of 0, they must return without
    // touching memory, and GetServerName reports 0.
    lib.fn(TRELLIS_EXPORTED(GetCertDnInfo))(nullptr);
    lib.fn(TRELLIS_EXPORTED(GetLoginEtcInfo))(nullptr, 1);
    lib.fn(TRELLIS_EXPORTED(SetLastLoginDate))(nullptr, 0);
    EXPECT_EQ(lib.fn(TRELLIS_EXPORTED(GetServerName))(nullptr), 0);
}

}  // namespace
}  // namespace trellis::test
