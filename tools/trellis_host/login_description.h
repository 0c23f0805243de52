// The readable login description: builds the 9165-byte login record that a
// host hands to SetSharedMemDataV2 (and whose first 1502 bytes the older
// SetSharedMemData takes), so that nobody writes the fixed layout by hand.
//
// Format, one setting a line ('#' starts a comment line):
//
//   employee_number = 12345678
//   user_id_name    = "홍길동"          (UTF-8 here, CP949 in the record)
//   internal_accounts = 00190000001, 00190000002
//   [account]                          (starts the next login account entry)
//   number = 00112345678
//   name   = 홍길동
//
// Values are the rest of the line, blanks trimmed, or a "quoted" text that
// keeps its blanks; both take the escapes \\ \" \n \r \t \0 \xNN. A value
// longer than its field is an error. "@OFFSET = text" writes raw bytes at a
// record offset (or, after [account], at an entry offset). The account count
// is the number of [account] entries unless "account_count" is given.
#pragma once

#include <string>
#include <vector>

namespace trellis_host {

constexpr size_t kLoginRecordSize = 9165;
constexpr size_t kAccountAreaOffset = 1660;
constexpr size_t kAccountEntrySize = 149;
constexpr size_t kAccountEntriesMax = 50;

struct DescribedField {
    const char* name;
    size_t offset;
    size_t width;
    const char* meaning;
};

// The named fields of the record and of one login account entry.
const std::vector<DescribedField>& recordFields();
const std::vector<DescribedField>& accountFields();

// Builds the record; throws SyntaxError with "line N: ..." on a bad line.
std::vector<char> buildLoginRecord(const std::string& description);

// Reads the file and builds the record; throws std::runtime_error when the
// file cannot be read, SyntaxError (with the file name) on a bad line.
std::vector<char> buildLoginRecordFromFile(const std::string& path);

}  // namespace trellis_host
