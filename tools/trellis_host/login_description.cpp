#include "login_description.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "text.h"

namespace trellis_host {

const std::vector<DescribedField>& recordFields() {
    static const std::vector<DescribedField> fields = {
        {"employee_number", 0, 8, "employee number"},
        {"hts_id", 8, 8, "HTS user id"},
        {"user_password", 16, 16, "user password"},
        {"hash_user_password", 32, 44, "hashed user password"},
        {"user_id_name", 76, 20, "user id name"},
        {"user_grade", 96, 1, "user grade (one digit)"},
        {"team_code", 97, 4, "team code"},
        {"terminal_id", 101, 8, "terminal id"},
        {"user_group", 109, 2, "user group"},
        {"team_position", 111, 2, "team position"},
        {"bank_type", 113, 1, "bank type (Y or N)"},
        {"terminal_team_code", 116, 4, "terminal team code"},
        {"operating_team_code", 120, 4, "operating team code"},
        {"mom_team_code", 124, 4, "MOM team code"},
        {"host_date", 128, 8, "host date at login, YYYYMMDD"},
        {"host_time", 136, 6, "host time at login, hhmmss"},
        {"host_ip", 142, 32, "host IP (also the server name)"},
        {"order_password", 174, 8, "order password"},
        {"hash_order_password", 182, 44, "hashed order password"},
        {"order_password_length", 226, 1, "order password length (one digit)"},
        {"user_type", 227, 1, "user type (one digit)"},
        {"resident_number", 228, 13, "resident registration number"},
        {"auto_order", 241, 1, "automatic order (0 or 1)"},
        {"account_count", 242, 3, "number of login account entries (default: the [account] count)"},
        {"cert_password", 245, 32, "certificate password"},
        {"server_environment", 1269, 4, "server environment (PROD for production)"},
        {"pin_pad_terminal", 1273, 1, "PIN-pad terminal (Y or N)"},
        {"last_login_date", 1274, 8, "last login date, YYYYMMDD"},
        {"last_login_time", 1282, 6, "last login time, hhmmss"},
        {"internal_accounts", 1288, 55, "internal accounts, a comma-separated list of up to 5"},
        {"internal_account_count", 1343, 3, "number of internal accounts (default: the list's)"},
        {"cert_dn", 1346, 256, "certificate distinguished name"},
        {"etc_info_1", 1602, 13, "etc info block 1"},
        {"etc_info_2", 1615, 13, "etc info block 2"},
        {"etc_info_3", 1628, 8, "etc info block 3"},
        {"etc_info_4", 1636, 13, "etc info block 4"},
        {"orb_account", 1605, 1, "Y: the customer holds an Orb account"},
        {"smit_agreement", 1615, 1, "Y: smit order agreement given"},
        {"staff_user", 1623, 1, "Y: staff user"},
        {"oversea_login_status", 1624, 1, "overseas login status byte"},
        {"registered_pc", 1629, 1, "1: registered PC"},
        {"corporation", 1635, 1, "1: corporation"},
        {"mandate_account", 1655, 1, "Y: mandate account"},
        {"three_out_account", 1657, 1, "Y: three-out account"},
        {"order_pwd_lock_count", 9160, 2, "order-password lock count, right-aligned"},
        {"account_cloud", 9162, 1, "account-cloud mode (1, 0, _ or E)"},
        {"my_stock_cloud", 9163, 1, "my-stock cloud mode (1, 0 or _)"},
        {"account_notation", 9164, 1, "account notation (1, 2 or 3)"},
    };
    return fields;
}

const std::vector<DescribedField>& accountFields() {
    static const std::vector<DescribedField> fields = {
        {"number", 0, 11, "account number"},
        {"password", 11, 44, "account password (hashed text)"},
        {"name", 55, 20, "holder's name"},
        {"nickname", 75, 40, "nickname"},
        {"orb_account", 115, 11, "linked Orb account number"},
        {"marks", 126, 7, "the seven marks of entry bytes 126 to 132"},
        {"trade_kind", 130, 1, "trade kind (entry byte 130)"},
        {"use_mark", 133, 1, "use mark (0: not in use)"},
        {"history_place", 137, 2, "history place, two digits"},
        {"cloud_use", 139, 1, "cloud use mark (N: not in use)"},
        {"cell_phone", 140, 1, "cell-phone mark (Y)"},
        {"product_code", 142, 3, "product code"},
        {"branch_code", 145, 4, "branch code"},
    };
    return fields;
}

namespace {

const DescribedField* findField(const std::vector<DescribedField>& table, const std::string& name) {
    for (const auto& f : table)
        if (name == f.name) return &f;
    return nullptr;
}

// The value of a line: a quoted text, or the trimmed rest of the line.
std::string parseValue(const std::string& raw) {
    std::string v = trim(raw);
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
    std::memset(record.data() + base + offset, 0, width);
    std::memcpy(record.data() + base + offset, value.data(), value.size());
}

std::string threeDigits(size_t n) {
    char text[24];
    std::snprintf(text, sizeof text, "%03zu", n);
    return text;
}

}  // namespace

std::vector<char> buildLoginRecord(const std::string& description) {
    std::vector<char> record(kLoginRecordSize, '\0');
    std::istringstream in(description);
    std::string line;
    int lineNo = 0;
    int accounts = 0;          // entries begun so far
    bool countGiven = false;   // account_count set explicitly
    bool intCountGiven = false;
    int intListCount = -1;     // entries of internal_accounts, -1 when not given
    while (std::getline(in, line)) {
        ++lineNo;
        try {
            std::string t = trim(line);
            if (t.empty() || t[0] == '#') continue;
            if (t == "[account]") {
                if (static_cast<size_t>(accounts) >= kAccountEntriesMax)
                    throw SyntaxError("more than 50 accounts");
                ++accounts;
                continue;
            }
            if (t[0] == '[') throw SyntaxError("unknown section " + t + " (only [account])");
            size_t eq = t.find('=');
            if (eq == std::string::npos) throw SyntaxError("expected NAME = VALUE");
            std::string name = trim(t.substr(0, eq));
            std::string value = parseValue(t.substr(eq + 1));
            size_t base = accounts == 0 ? 0 : kAccountAreaOffset + kAccountEntrySize * (accounts - 1);
            size_t limit = accounts == 0 ? kLoginRecordSize : kAccountEntrySize;
            if (!name.empty() && name[0] == '@') {
                char* end = nullptr;
                unsigned long off = std::strtoul(name.c_str() + 1, &end, 10);
                if (name.size() < 2 || *end != '\0') throw SyntaxError("bad offset " + name);
                if (off > limit || value.size() > limit - off)
                    throw SyntaxError(name + " runs past the end of the " +
                                      (accounts == 0 ? "record" : "account entry"));
                std::memcpy(record.data() + base + off, value.data(), value.size());
                continue;
            }
            if (accounts > 0) {
                const DescribedField* f = findField(accountFields(), name);
                if (f == nullptr) throw SyntaxError("unknown account field " + name);
                put(record, base, f->offset, f->width, value, name);
                continue;
            }
            const DescribedField* f = findField(recordFields(), name);
            if (f == nullptr) throw SyntaxError("unknown field " + name);
            if (name == "internal_accounts") {
                std::string packed;
                int n = 0;
                std::stringstream list(value);
                std::string item;
                while (std::getline(list, item, ',')) {
                    item = trim(item);
                    if (item.empty()) continue;
                    if (item.size() > 11) throw SyntaxError("internal account longer than 11: " + item);
                    item.resize(11, '\0');
                    packed += item;
                    ++n;
                }
                if (n > 5) throw SyntaxError("at most 5 internal accounts");
                put(record, 0, f->offset, f->width, packed, name);
                intListCount = n;
                continue;
            }
            if (name == "account_count") countGiven = true;
            if (name == "internal_account_count") intCountGiven = true;
            put(record, 0, f->offset, f->width, value, name);
        } catch (const SyntaxError& e) {
            throw SyntaxError("line " + std::to_string(lineNo) + ": " + e.what());
        }
    }
    if (!countGiven) std::memcpy(record.data() + 242, threeDigits(accounts).data(), 3);
    if (!intCountGiven && intListCount >= 0)
        std::memcpy(record.data() + 1343, threeDigits(intListCount).data(), 3);
    return record;
}

std::vector<char> buildLoginRecordFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    try {
        return buildLoginRecord(text.str());
    } catch (const SyntaxError& e) {
        throw SyntaxError(path + ": " + e.what());
    }
}

}  // namespace trellis_host
