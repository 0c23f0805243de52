// The layout of the session block (and of the login record, which has the
// same layout): every field the library reads or writes, by name.
#pragma once

#include <cstdint>

#include "common/fields.h"
#include "trellis/trellis.h"

namespace trellis::layout {

inline constexpr uint32_t kBlockSize = 9165;
inline constexpr uint32_t kRecordV1Size = 1502;

inline constexpr FieldSpec kEmployeeNum{0, 8};
inline constexpr FieldSpec kHtsId{8, 8};
inline constexpr FieldSpec kUserPassword{16, 16};
inline constexpr FieldSpec kHashUserPassword{32, 44};
inline constexpr FieldSpec kUserIdName{76, 20};
inline constexpr FieldSpec kUserGrade{96, 1};
inline constexpr FieldSpec kTeamCode{97, 4};
inline constexpr FieldSpec kTermId{101, 8};
inline constexpr FieldSpec kUserGroup{109, 2};
inline constexpr FieldSpec kTeamPosition{111, 2};
inline constexpr FieldSpec kBankType{113, 1};
inline constexpr FieldSpec kTermTeamCode{116, 4};
inline constexpr FieldSpec kOperTeamCode{120, 4};
inline constexpr FieldSpec kMomTeamCode{124, 4};
inline constexpr FieldSpec kHostDate{128, 8};
inline constexpr FieldSpec kHostTime{136, 6};
inline constexpr FieldSpec kHostIp{142, 32};
inline constexpr FieldSpec kOrderPassword{174, 8};
inline constexpr FieldSpec kHashOrderPassword{182, 44};
inline constexpr FieldSpec kOrderPasswordLen{226, 1};
inline constexpr FieldSpec kUserType{227, 1};
inline constexpr FieldSpec kJuminNum{228, 13};
inline constexpr FieldSpec kAutoJumun{241, 1};
inline constexpr FieldSpec kAccountCount{242, 3};
inline constexpr FieldSpec kCertPassword{245, 32};
inline constexpr FieldSpec kServerEnv{1269, 4};
inline constexpr FieldSpec kPinPadTerm{1273, 1};
inline constexpr FieldSpec kLastLoginDate{1274, 8};
inline constexpr FieldSpec kLastLoginTime{1282, 6};
inline constexpr FieldSpec kIntAccounts{1288, 55};
inline constexpr FieldSpec kIntAccountCount{1343, 3};
inline constexpr FieldSpec kCertDn{1346, 256};
inline constexpr FieldSpec kEtcInfo1{1602, 13};
inline constexpr FieldSpec kEtcInfo2{1615, 13};
inline constexpr FieldSpec kEtcInfo3{1628, 8};
inline constexpr FieldSpec kEtcInfo4{1636, 13};
inline constexpr FieldSpec kMandateAccount{1655, 1};
inline constexpr FieldSpec kThreeOutAccount{1657, 1};
inline constexpr FieldSpec kAccountArea{1660, 7500};
inline constexpr FieldSpec kOrderPwdLockCount{9160, 2};
inline constexpr FieldSpec kAccountCloud{9162, 1};
inline constexpr FieldSpec kMyStockCloud{9163, 1};
inline constexpr FieldSpec kAccountNotation{9164, 1};

// Single flags inside the etc info blocks.
inline constexpr FieldSpec kOrbAccountFlag{1605, 1};
inline constexpr FieldSpec kAgreementFlag{1615, 1};
inline constexpr FieldSpec kStaffFlag{1623, 1};
inline constexpr FieldSpec kOverseaLoginStatus{1624, 1};
inline constexpr FieldSpec kRegisteredPcFlag{1629, 1};
inline constexpr FieldSpec kCorporationFlag{1635, 1};

// Login account entries of the account area: entry n starts at
// kAccountArea.offset + kEntrySize * n; the fields are entry-relative.
inline constexpr uint32_t kEntrySize = 149;
inline constexpr uint32_t kMaxEntries = 50;
namespace entry {
inline constexpr FieldSpec kAccountNo{0, 11};
inline constexpr FieldSpec kPassword{11, 44};
inline constexpr FieldSpec kName{55, 20};
inline constexpr FieldSpec kNickName{75, 40};
inline constexpr FieldSpec kOrbAccount{115, 11};
inline constexpr FieldSpec kMarks{126, 7};  // seven one-character marks
inline constexpr FieldSpec kTradeKind{130, 1};
inline constexpr FieldSpec kUseMark{133, 1};
inline constexpr FieldSpec kHistoryPlace{137, 2};
inline constexpr FieldSpec kCloudUse{139, 1};
inline constexpr FieldSpec kCellPhone{140, 1};
inline constexpr FieldSpec kProductCode{142, 3};
inline constexpr FieldSpec kBranchCode{145, 4};
}  // namespace entry

// The older login record keeps the first accounts in three arrays of its
// own, element n of each at recordOffset + width * n: the numbers, the
// passwords and the names. Its intake copies element n into the field of
// login account entry n that has the element's width.
struct OlderArray {
    uint32_t recordOffset;  // of element 0
    FieldSpec entryField;   // element n goes to this field of entry n
};
inline constexpr OlderArray kOlderArrays[] = {
    {118, entry::kAccountNo},
    {382, entry::kPassword},
    {574, entry::kName},
};

// The sizes that the public header gives the host are the layout's.
static_assert(kBlockSize == TRELLIS_SESSION_BLOCK_SIZE);
static_assert(kRecordV1Size == TRELLIS_LOGIN_RECORD_V1_SIZE);
static_assert(kEntrySize == TRELLIS_LOGIN_ACCOUNT_ENTRY_SIZE);
static_assert(kMaxEntries == TRELLIS_LOGIN_ACCOUNT_MAX);

static_assert(kAccountArea.offset + kAccountArea.width == kOrderPwdLockCount.offset);
static_assert(kAccountNotation.offset + kAccountNotation.width == kBlockSize);
static_assert(kEntrySize * kMaxEntries <= kAccountArea.width);
static_assert(kCertDn.offset + kCertDn.width == kEtcInfo1.offset);
static_assert(entry::kBranchCode.offset + entry::kBranchCode.width == kEntrySize);
static_assert(kOlderArrays[0].recordOffset + kOlderArrays[0].entryField.width <= kRecordV1Size);

}  // namespace trellis::layout
