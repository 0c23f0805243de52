/*
 * Turns a text description into the binary login record of kLoginRecordSize bytes. Record fields
 * come first, then up to kAccountEntriesMax [account] sections, each filling one entry of the
 * account area. Two tables, recordFields and accountFields, give each field name the library's
 * offset and width from trellis::layout. buildLoginRecord looks each NAME up in the table of the
 * current section, refuses duplicates, checks dates and times, and copies the value zero-padded
 * into place. "@OFFSET" lines write raw bytes instead. Counts that are not given are filled from
 * what was seen.
 */
#include "login_description.h"

#include <cstring>
#include <map>
#include <sstream>
#include <utility>

#include "text.h"

namespace trellis_host {

namespace {

namespace L = trellis::layout;
using Form = DescribedField::Form;

// A described field at the library's offset and width.
DescribedField at(const char* name, trellis::FieldSpec spec, std::string meaning,
                  Form form = Form::Any) {
    // Offset and width come from the library's layout spec; only the name, meaning and form are
    // this table's own.
    return {name, spec.offset, spec.width, std::move(meaning), form};
}

// Internal accounts are account numbers side by side in their field.
constexpr size_t kIntAccountWidth = L::entry::kAccountNo.width;
// Integer division: a 200-byte field of 20-byte account numbers holds 10, and any remainder of the
// field is never counted.
constexpr size_t kIntAccountsMax = L::kIntAccounts.width / kIntAccountWidth;

std::string number(size_t n) { return std::to_string(n); }

}  // namespace

// Built once on the first call and kept for the program's life, so the pointers findField returns
// stay valid.
const std::vector<DescribedField>& recordFields() {
    static const std::vector<DescribedField> fields = {
        at("employee_number", L::kEmployeeNum, "employee number"),
        at("hts_id", L::kHtsId, "HTS user id"),
        at("user_password", L::kUserPassword, "user password"),
        at("hash_user_password", L::kHashUserPassword, "hashed user password"),
        at("user_id_name", L::kUserIdName, "user id name"),
        at("user_grade", L::kUserGrade, "user grade (one digit)"),
        at("team_code", L::kTeamCode, "team code"),
        at("terminal_id", L::kTermId, "terminal id"),
        at("user_group", L::kUserGroup, "user group"),
        at("team_position", L::kTeamPosition, "team position"),
        at("bank_type", L::kBankType, "bank type (Y or N)"),
        at("terminal_team_code", L::kTermTeamCode, "terminal team code"),
        at("operating_team_code", L::kOperTeamCode, "operating team code"),
        at("mom_team_code", L::kMomTeamCode, "MOM team code"),
        at("host_date", L::kHostDate, "host date at login, YYYYMMDD", Form::Date),
        at("host_time", L::kHostTime, "host time at login, hhmmss", Form::Time),
        at("host_ip", L::kHostIp, "host IP (also the server name)"),
        at("order_password", L::kOrderPassword, "order password"),
        at("hash_order_password", L::kHashOrderPassword, "hashed order password"),
        at("order_password_length", L::kOrderPasswordLen, "order password length (one digit)"),
        at("user_type", L::kUserType, "user type (one digit)"),
        at("resident_number", L::kJuminNum, "resident registration number"),
        at("auto_order", L::kAutoJumun, "automatic order (0 or 1)"),
        at("account_count", L::kAccountCount,
           "number of login account entries (default: the [account] count)"),
        at("cert_password", L::kCertPassword, "certificate password"),
        at("server_environment", L::kServerEnv, "server environment (PROD for production)"),
        at("pin_pad_terminal", L::kPinPadTerm, "PIN-pad terminal (Y or N)"),
        at("last_login_date", L::kLastLoginDate, "last login date, YYYYMMDD", Form::Date),
        at("last_login_time", L::kLastLoginTime, "last login time, hhmmss", Form::Time),
        at("internal_accounts", L::kIntAccounts,
           "internal accounts, a comma-separated list of up to " + number(kIntAccountsMax)),
        at("internal_account_count", L::kIntAccountCount,
           "number of internal accounts (default: the list's)"),
        at("cert_dn", L::kCertDn, "certificate distinguished name"),
        at("etc_info_1", L::kEtcInfo1, "etc info block 1"),
        at("etc_info_2", L::kEtcInfo2, "etc info block 2"),
        at("etc_info_3", L::kEtcInfo3, "etc info block 3"),
        at("etc_info_4", L::kEtcInfo4, "etc info block 4"),
        at("orb_account", L::kOrbAccountFlag, "Y: the customer holds an Orb account"),
        at("smit_agreement", L::kAgreementFlag, "Y: smit order agreement given"),
        at("staff_user", L::kStaffFlag, "Y: staff user"),
        at("oversea_login_status", L::kOverseaLoginStatus, "overseas login status byte"),
        at("registered_pc", L::kRegisteredPcFlag, "1: registered PC"),
        at("corporation", L::kCorporationFlag, "1: corporation"),
        at("mandate_account", L::kMandateAccount, "Y: mandate account"),
        at("three_out_account", L::kThreeOutAccount, "Y: three-out account"),
        at("order_pwd_lock_count", L::kOrderPwdLockCount,
           "order-password lock count, right-aligned"),
        at("account_cloud", L::kAccountCloud, "account-cloud mode (1, 0, _ or E)"),
        at("my_stock_cloud", L::kMyStockCloud, "my-stock cloud mode (1, 0 or _)"),
        at("account_notation", L::kAccountNotation, "account notation (1, 2 or 3)"),
    };
    return fields;
}

// The offsets here are relative to the start of one account entry; buildLoginRecord adds the
// entry's base.
const std::vector<DescribedField>& accountFields() {
    namespace E = L::entry;
    static const std::vector<DescribedField> fields = {
        at("number", E::kAccountNo, "account number"),
        at("password", E::kPassword, "account password (hashed text)"),
        at("name", E::kName, "holder's name"),
        at("nickname", E::kNickName, "nickname"),
        at("orb_account", E::kOrbAccount, "linked Orb account number"),
        at("marks", E::kMarks,
           "the seven marks of entry bytes " + number(E::kMarks.offset) + " to " +
               number(E::kMarks.offset + E::kMarks.width - 1)),
        at("trade_kind", E::kTradeKind,
           "trade kind (entry byte " + number(E::kTradeKind.offset) + ")"),
        at("use_mark", E::kUseMark, "use mark (0: not in use)"),
        at("history_place", E::kHistoryPlace, "history place, two digits"),
        at("cloud_use", E::kCloudUse, "cloud use mark (N: not in use)"),
        at("cell_phone", E::kCellPhone, "cell-phone mark (Y)"),
        at("product_code", E::kProductCode, "product code"),
        at("branch_code", E::kBranchCode, "branch code"),
    };
    return fields;
}

namespace {

// A linear search that returns the first field of that name, or null.
const DescribedField* findField(const std::vector<DescribedField>& table, const std::string& name) {
    for (const auto& f : table)
        if (name == f.name) return &f;
    return nullptr;
}

// The value of a line: a quoted text, or the trimmed rest of the line.
std::string parseValue(const std::string& raw) {
    std::string v = trim(raw);
    // Inside quotes a backslash skips the next character, so an escaped quote does not close the
    // text. With "a\"b" the closing quote is at index 5, and decodeLiteral gets a\"b. Only
    // whitespace may follow it. Unquoted text is trimmed and goes through decodeLiteral too.
    if (!v.empty() && v.front() == '"') {
        size_t close = std::string::npos;
        for (size_t i = 1; i < v.size(); ++i) {
            if (v[i] == '\\') {
                ++i;
                continue;
            }
            if (v[i] == '"') {
                close = i;
                break;
            }
        }
        if (close == std::string::npos) throw SyntaxError("unterminated quoted text");
        if (!trim(v.substr(close + 1)).empty()) throw SyntaxError("text after the closing quote");
        return decodeLiteral(v.substr(1, close - 1));
    }
    return decodeLiteral(v);
}

void put(std::vector<char>& record, size_t base, size_t offset, size_t width,
         const std::string& value, const std::string& name) {
    if (value.size() > width)
        throw SyntaxError(name + " holds at most " + std::to_string(width) + " bytes, got " +
                          std::to_string(value.size()));
    // The whole field is zeroed before the copy: "ABC" in an 8-byte field leaves five NULs after
    // it, and nothing of an earlier value survives.
    std::memset(record.data() + base + offset, 0, width);
    std::memcpy(record.data() + base + offset, value.data(), value.size());
}

// A count as the record holds it: zero-padded decimal digits filling the field.
std::string digits(size_t n, size_t width) {
    std::string text = std::to_string(n);
    // For example, 3 in a 2-byte field becomes "03"; text longer than the width comes back
    // unchanged.
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

bool allDigits(const std::string& v) {
    for (char c : v)
        if (c < '0' || c > '9') return false;
    return true;
}

// Reads the two digit characters at at and at+1; callers check the size and allDigits first.
int twoDigits(const std::string& v, size_t at) { return (v[at] - '0') * 10 + (v[at + 1] - '0'); }

// YYYYMMDD of a day of the Gregorian calendar, years 0001 to 9999.
bool isCalendarDate(const std::string& v) {
    if (v.size() != 8 || !allDigits(v)) return false;
    const int year = std::stoi(v.substr(0, 4)), month = twoDigits(v, 4), day = twoDigits(v, 6);
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap years follow the Gregorian rule: 20240229 and 20000229 pass, but 20230229 and 19000229
    // fail.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// hhmmss of a time of day, 000000 to 235959.
bool isTimeOfDay(const std::string& v) {
    // For example, 235959 passes, while 240000 and 126000 fail.
    return v.size() == 6 && allDigits(v) && twoDigits(v, 0) < 24 && twoDigits(v, 2) < 60 &&
           twoDigits(v, 4) < 60;
}

void checkForm(const DescribedField& f, const std::string& value) {
    // Only the Date and Time forms are checked; fields of any other form accept any text.
    if (value.empty()) return;  // the field stays blank
    if (f.form == DescribedField::Form::Date && !isCalendarDate(value))
        throw SyntaxError(std::string(f.name) + " is not a date YYYYMMDD: " + value);
    if (f.form == DescribedField::Form::Time && !isTimeOfDay(value))
        throw SyntaxError(std::string(f.name) + " is not a time hhmmss: " + value);
}

// The internal accounts of a comma-separated list, side by side.
std::string packInternalAccounts(const std::string& list, size_t& count) {
    std::string packed;
    count = 0;
    std::stringstream in(list);
    // Items are trimmed, empty ones are skipped, and each is padded with NULs to the account
    // width. "A, ,B" packs two items. The limit on their number is checked after the whole list is
    // packed.
    for (std::string item; std::getline(in, item, ',');) {
        item = trim(item);
        if (item.empty()) continue;
        if (item.size() > kIntAccountWidth)
            throw SyntaxError("internal account longer than " + number(kIntAccountWidth) + ": " +
                              item);
        item.resize(kIntAccountWidth, '\0');
        packed += item;
        ++count;
    }
    if (count > kIntAccountsMax)
        throw SyntaxError("at most " + number(kIntAccountsMax) + " internal accounts");
    return packed;
}

// The lines on which the fields of the record, or of one account entry, were
// given: a field given twice is refused.
class FirstLines {
public:
    void note(const std::string& name, int line, const char* where) {
        // emplace keeps the first line of a name, so the message can say where it first appeared.
        // where is appended directly and must start with a space or be empty.
        auto [it, fresh] = lines_.emplace(name, line);
        if (!fresh)
            throw SyntaxError(name + " is given twice" + where + " (first on line " +
                              std::to_string(it->second) + ")");
    }
    void clear() { lines_.clear(); }

private:
    std::map<std::string, int> lines_;
};

}  // namespace

std::vector<char> buildLoginRecord(const std::string& description) {
    // The record starts all zero, so any field never given stays NUL bytes.
    std::vector<char> record(kLoginRecordSize, '\0');
    std::istringstream in(description);
    std::string line;
    int lineNo = 0;
    size_t accounts = 0;      // entries begun so far
    bool countGiven = false;  // account_count set explicitly
    bool intCountGiven = false;
    bool intListGiven = false;
    size_t intListCount = 0;  // entries of internal_accounts
    FirstLines recordLines, entryLines;
    while (std::getline(in, line)) {
        ++lineNo;
        try {
            // A byte-order mark is refused only at the start of the first line.
            if (lineNo == 1) refuseByteOrderMark(line);
            std::string t = trim(line);
            // A '#' counts only at the start of a trimmed line; a '#' after a value is part of
            // that value.
            if (t.empty() || t[0] == '#') continue;
            // Each [account] opens the next entry. entryLines is cleared, so a name may come back
            // in a later entry but not twice in one.
            if (t == "[account]") {
                if (accounts >= kAccountEntriesMax)
                    throw SyntaxError("more than " + number(kAccountEntriesMax) + " accounts");
                ++accounts;
                entryLines.clear();
                continue;
            }
            if (t[0] == '[') throw SyntaxError("unknown section " + t + " (only [account])");
            size_t eq = t.find('=');
            if (eq == std::string::npos) throw SyntaxError("expected NAME = VALUE");
            std::string name = trim(t.substr(0, eq));
            std::string value = parseValue(t.substr(eq + 1));
            // With two entries begun, base is kAccountAreaOffset plus one kAccountEntrySize, and @
            // offsets and limits are taken within that entry.
            size_t base =
                accounts == 0 ? 0 : kAccountAreaOffset + kAccountEntrySize * (accounts - 1);
            size_t limit = accounts == 0 ? kLoginRecordSize : kAccountEntrySize;
            // "@" alone or "@12x" is refused. The bytes are copied without zeroing the rest of the
            // field and without a duplicate check, so they can overlay named fields, and later
            // lines win.
            if (!name.empty() && name[0] == '@') {
                char* end = nullptr;
                unsigned long off = std::strtoul(name.c_str() + 1, &end, 10);
                if (name.size() < 2 || *end != '\0') throw SyntaxError("bad offset " + name);
                // off is checked against limit before the subtraction, so limit - off cannot wrap.
                // With limit 100 and off 98, a 3-byte value is refused.
                if (off > limit || value.size() > limit - off)
                    throw SyntaxError(name + " runs past the end of the " +
                                      (accounts == 0 ? "record" : "account entry"));
                std::memcpy(record.data() + base + off, value.data(), value.size());
                continue;
            }
            // orb_account is in both tables: inside an entry it means the entry's field, and
            // before the first [account] it means the record's flag.
            if (accounts > 0) {
                const DescribedField* f = findField(accountFields(), name);
                if (f == nullptr && findField(recordFields(), name) != nullptr)
                    throw SyntaxError(name +
                                      " is a field of the record, not of an [account] entry; "
                                      "write it before the first [account]");
                if (f == nullptr) throw SyntaxError("unknown account field " + name);
                entryLines.note(name, lineNo, " in one [account] entry");
                put(record, base, f->offset, f->width, value, name);
                continue;
            }
            const DescribedField* f = findField(recordFields(), name);
            if (f == nullptr && findField(accountFields(), name) != nullptr)
                throw SyntaxError(
                    name + " is a field of an [account] entry; write it after an [account] line");
            if (f == nullptr) throw SyntaxError("unknown field " + name);
            recordLines.note(name, lineNo, "");
            checkForm(*f, value);
            // The packed list replaces the text given, and its count is kept in case
            // internal_account_count is not set.
            if (name == "internal_accounts") {
                put(record, 0, f->offset, f->width, packInternalAccounts(value, intListCount),
                    name);
                intListGiven = true;
                continue;
            }
            // The flags only record that the count was set explicitly; its text is written as
            // given, unchecked.
            if (name == "account_count") countGiven = true;
            if (name == "internal_account_count") intCountGiven = true;
            put(record, 0, f->offset, f->width, value, name);
        } catch (const SyntaxError& e) {
            throw SyntaxError("line " + std::to_string(lineNo) + ": " + e.what());
        }
    }
    if (!countGiven) {
        // Defaults to the number of [account] lines: two entries in a two-byte field give "02".
        std::string count = digits(accounts, L::kAccountCount.width);
        std::memcpy(record.data() + L::kAccountCount.offset, count.data(), L::kAccountCount.width);
    }
    // Filled only when the list was given and the count was not; when neither is given, the field
    // stays NUL.
    if (!intCountGiven && intListGiven) {
        std::string count = digits(intListCount, L::kIntAccountCount.width);
        std::memcpy(record.data() + L::kIntAccountCount.offset, count.data(),
                    L::kIntAccountCount.width);
    }
    return record;
}

std::vector<char> buildLoginRecordFromFile(const std::string& path) {
    // Only SyntaxError is caught and prefixed with the path; any other exception passes through
    // unchanged.
    std::string text = readFileBytes(path);
    try {
        return buildLoginRecord(text);
    } catch (const SyntaxError& e) {
        throw SyntaxError(path + ": " + e.what());
    }
}

}  // namespace trellis_host
