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

using TextGetter = int32_t(char*, uint32_t);
using TextSetter = int32_t(const char*);

TEST(SessionExports, EachExportReachesItsOwnFieldOrFlag) {
    Library lib;
    ASSERT_TRUE(lib.loaded()) << loaderError();
    TempDir install("trellis-exports");
    ASSERT_EQ(lib.fn<int32_t(const char*)>("SetRunPath")(install.path().c_str()), 1);

    struct Text {
        const char* get;
        const char* set;  // null: no setter, or one that only fills an empty field
        FieldSpec field;
    };
    const Text texts[] = {
        {"GetEmployeeNum", "SetEmployeeNum", L::kEmployeeNum},
        {"GetHtsID", "SetHtsID", L::kHtsId},
        {"GetTeamCode", "SetTeamCode", L::kTeamCode},
        {"GetTermID", "SetTermID", L::kTermId},
        {"GetUserGroup", "SetUserGroup", L::kUserGroup},
        {"GetTeamPosition", "SetTeamPosition", L::kTeamPosition},
        {"GetTermTeamCode", "SetTermTeamCode", L::kTermTeamCode},
        {"GetOperTeamCode", "SetOperTeamCode", L::kOperTeamCode},
        {"GetMomTeamCode", "SetMomTeamCode", L::kMomTeamCode},
        {"GetHostIP", "SetHostIP", L::kHostIp},
        {"GetUserPassword", nullptr, L::kUserPassword},
        {"GetOrderPassword", nullptr, L::kOrderPassword},
        {"GetJuminNumForInquiry", nullptr, L::kJuminNum},
        {"GetJuminNum", "SetJuminNum", L::kJuminNum},
        {"GetUserIDName", "SetUserIDName", L::kUserIdName},
        {"GetCertPassword", nullptr, L::kCertPassword},
        {"GetHashUserPassword", nullptr, L::kHashUserPassword},
        {"GetHashOrderPassword", nullptr, L::kHashOrderPassword},
        {"GetHostDate", "SetHostDate", L::kHostDate},
        {"GetHostTime", "SetHostTime", L::kHostTime},
    };
    LoginRecord r;
    for (const auto& t : texts)
        r.setText(t.field, fullText(t.field.width, static_cast<int>(t.field.offset)));
    r.setText(L::kHostDate, "20261213").setText(L::kHostTime, "093000");
    r.setByte(L::kUserType.offset, '5')
        .setByte(L::kUserGrade.offset, '2')
        .setByte(L::kOrderPasswordLen.offset, '6');
    ASSERT_EQ(lib.fn<int32_t(const void*)>("SetSharedMemDataV2")(r.data()), 1);

    for (const auto& t : texts) {
        const std::string stored(reinterpret_cast<const char*>(r.data()) + t.field.offset,
                                 t.field.width);
        std::vector<char> out(t.field.width + 1, 0);
        auto* get = lib.fn<TextGetter>(t.get);
        ASSERT_NE(get, nullptr) << t.get;
        EXPECT_EQ(get(out.data(), static_cast<uint32_t>(out.size())),
                  static_cast<int32_t>(stored.size()))
            << t.get;
        EXPECT_EQ(std::string(out.data()), stored) << t.get;
        EXPECT_EQ(get(nullptr, 10), 0) << t.get;
        if (t.set != nullptr) {
            auto* set = lib.fn<TextSetter>(t.set);
            ASSERT_NE(set, nullptr) << t.set;
            EXPECT_EQ(set("1"), 1) << t.set;
            EXPECT_EQ(set(nullptr), 0) << t.set;
            std::fill(out.begin(), out.end(), 0);
            EXPECT_EQ(get(out.data(), static_cast<uint32_t>(out.size())), 1) << t.get;
        }
    }
    EXPECT_EQ(lib.fn<int32_t()>("GetUserType")(), 5);
    EXPECT_EQ(lib.fn<int32_t()>("GetClientGrade")(), 5);
    EXPECT_EQ(lib.fn<int32_t()>("GetUserGrade")(), 2);
    EXPECT_EQ(lib.fn<int32_t()>("GetOrderPasswordLen")(), 6);
    lib.fn<void(char)>("SetUserOverseaLoginStatus")('K');
    EXPECT_EQ(lib.fn<char()>("GetUserOverseaLoginStatus")(), 'K');

    struct Flag {
        const char* get;
        const char* set;
    };
    const Flag flags[] = {
        {"IsHTS", "SetHTS"},
        {"IsSMART", "SetSMART"},
        {"GetSystemType", "SetSystemType"},
        {"IsInModalState", "SetModalState"},
        {"GetPbprState", "SetPbprState"},
        {"IsAgreementSmitOrder", "SetAgreementSmitOrder"},
        {"IsCtiSystem", "SetCtiSystemFlag"},
        {"GetIsMoto", "SetIsMoto"},
        {"IsPinPadTerm", "SetPinPadTerm"},
        {"GetAccountCloud", "SetAccountCloud"},
        {"GetMyStockCloud", "SetMyStockCloud"},
    };
    for (const auto& f : flags) {
        auto* set = lib.fn<void(int32_t)>(f.set);
        auto* get = lib.fn<int32_t()>(f.get);
        ASSERT_TRUE(set && get) << f.set;
        set(1);
        EXPECT_EQ(get(), 1) << f.get;
        set(0);
        EXPECT_EQ(get(), 0) << f.get;
    }

    EXPECT_EQ(lib.fn<int32_t(int32_t)>("SetAutoJumun")(1), 1);
    EXPECT_EQ(lib.fn<int32_t()>("IsAutoJumun")(), 1);
    EXPECT_EQ(lib.fn<int32_t(int32_t)>("SetAutoJumun")(0), 1);
    EXPECT_EQ(lib.fn<int32_t()>("IsAutoJumun")(), 0);

    std::vector<char> path(300, 0);
    EXPECT_EQ(lib.fn<int32_t(char*, uint32_t)>("GetRunPath")(path.data(), 300),
              static_cast<int32_t>(install.path().size()));
    EXPECT_EQ(lib.fn<int32_t(const void*)>("SetSharedMemData")(nullptr), 0);
    EXPECT_EQ(lib.fn<int32_t(const void*)>("SetSharedMemData")(r.data()), 1);
    EXPECT_EQ(lib.fn<int32_t(char*, uint32_t)>("GetRunPath")(path.data(), 300),
              0);  // cleared by the older intake
    lib.fn<void(char*)>("GetCertDnInfo")(nullptr);
    lib.fn<void(char*, int32_t)>("GetLoginEtcInfo")(nullptr, 1);
    lib.fn<void(const char*, uint32_t)>("SetLastLoginDate")(nullptr, 0);
    EXPECT_EQ(lib.fn<int32_t(char*)>("GetServerName")(nullptr), 0);
}

}  // namespace
}  // namespace trellis::test
