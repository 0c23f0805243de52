// The login intake: a login record in either form (the first byte of the
// input picks SetSharedMemData or SetSharedMemDataV2, the rest is the record),
// start-up over the sample installation, then every text getter with several
// buffer sizes and the account queries.
#include <vector>

#include "fuzz_support.h"
#include "module.h"

using namespace trellis;

namespace {
using TextGetter = int32_t (Session::*)(char*, uint32_t);
const TextGetter kGetters[] = {
    &Session::GetEmployeeNum,
    &Session::GetHtsID,
    &Session::GetTeamCode,
    &Session::GetTermID,
    &Session::GetUserGroup,
    &Session::GetTeamPosition,
    &Session::GetTermTeamCode,
    &Session::GetOperTeamCode,
    &Session::GetMomTeamCode,
    &Session::GetHostIP,
    &Session::GetRunPath,
    &Session::GetCommonPath,
    &Session::GetOverseaSiseInq,
    &Session::GetUserPassword,
    &Session::GetOrderPassword,
    &Session::GetJuminNum,
    &Session::GetJuminNumForInquiry,
    &Session::GetUserIDName,
    &Session::GetCertPassword,
    &Session::GetHashUserPassword,
    &Session::GetHashOrderPassword,
    &Session::GetHostDate,
    &Session::GetHostTime,
};
constexpr size_t kLongRecord = 9165, kShortRecord = 1502;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // Only the low bit of the first byte picks the form: for example 0x03 gives the 9165-byte
    // record for SetSharedMemDataV2, and 0x02 gives the 1502-byte record for SetSharedMemData.
    const bool v2 = (in.byte() & 1) != 0;
    // The record starts zero-filled and the rest of the input is copied over it, so short input
    // leaves zero bytes at the end and long input is cut to the record size.
    std::vector<uint8_t> record(v2 ? kLongRecord : kShortRecord, 0);
    const std::string bytes = in.rest();
    std::memcpy(record.data(), bytes.data(),
                bytes.size() < record.size() ? bytes.size() : record.size());

    fuzz::FuzzPlatform platform;
    Module module(platform);
    // The run path is set before intake because intake runs start-up.
    module.session.SetRunPath(fuzz::sampleRunPath().c_str());
    if (v2)
        module.intake.SetSharedMemDataV2(record.data());
    else
        module.intake.SetSharedMemData(record.data());

    // Width 0 checks that a getter writes nothing, and 1 and 5 fall below most field widths. 64
    // fits every field but the 260-byte paths, and 300 is wider than any field, so both the cut
    // and the full copy are reached.
    for (size_t width : {0u, 1u, 5u, 64u, 300u}) {
        for (TextGetter g : kGetters) {
            auto buf = fuzz::exactBuffer(width);
            (module.session.*g)(buf.data(), static_cast<uint32_t>(width));
        }
    }
    Accounts& a = module.accounts;
    const int32_t total = a.GetAccountCountTotal();
    // Index -1 and index GetAccountCount() lie out of range, where GetAccountByIndex returns -1
    // and the per-account queries are skipped. The limit of 60 bounds the loop past the 50 login
    // accounts.
    for (int32_t i = -1; i <= a.GetAccountCount() && i < 60; ++i) {
        auto number = fuzz::exactBuffer(32);
        // Size 31 leaves the buffer's last byte unwritten by the getter.
        if (a.GetAccountByIndex(i, number.data(), 31) <= 0) continue;
        auto out = fuzz::exactBuffer(64);
        a.GetAccountName(number.data(), out.data(), 63);
        a.GetAccountPassword(number.data(), out.data(), 63);
        a.GetAccProductCode(number.data(), out.data(), 63);
        a.GetAccProductName(number.data(), out.data(), 63);
        a.GetAccBranchCode(number.data(), out.data(), 63);
        a.GetAccBranchName(number.data(), out.data(), 63);
        a.GetAccountNickName(number.data(), out.data(), 63);
        a.GetOrbAccount(number.data(), out.data(), 63);
        a.IsTrustAccount(number.data());
        a.GetUseAccount(number.data());
        a.IsCellPhoneAccount(number.data());
    }
    // The loop also reaches index total, one past the last account of the list.
    for (int32_t i = 0; i <= total && i < 60; ++i) {
        auto out = fuzz::exactBuffer(32);
        a.GetAccountByIndexTotal(i, out.data(), 31);
    }
    a.HasCellPhoneAccount();
    a.HasOrbAccount();
    // 64 KiB holds far more 31-byte entries than the 50 login accounts need. GetFixedAccountList
    // returns -1 outside HTS mode.
    std::vector<char> block(64 * 1024);
    a.GetAccounts(block.data(), static_cast<int32_t>(block.size()));
    a.GetAccountsWithTrust(block.data(), static_cast<int32_t>(block.size()));
    a.GetAccountsAll(block.data(), static_cast<int32_t>(block.size()));
    a.GetFixedAccountList(block.data(), static_cast<int32_t>(block.size()));
    return 0;
}
