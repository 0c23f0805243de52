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
// longer than its field is an error, and so is a field given twice (in the
// record, or in one account entry), an account field before the first
// [account], a date that is no calendar date YYYYMMDD and a time that is no
// hhmmss of a day (an empty value leaves either blank). "@OFFSET = text"
// writes raw bytes at a record offset (or, after [account], at an entry
// offset), for records no named field can make. The account count is the
// number of [account] entries unless "account_count" is given. The offsets
// and widths are the library's own (session/layout.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "session/layout.h"

namespace trellis_host {

// The record's size and its account area, as the library reads them.
constexpr size_t kLoginRecordSize = trellis::layout::kBlockSize;
constexpr size_t kAccountAreaOffset = trellis::layout::kAccountArea.offset;
constexpr size_t kAccountEntrySize = trellis::layout::kEntrySize;
constexpr size_t kAccountEntriesMax = trellis::layout::kMaxEntries;

struct DescribedField {
    enum class Form { Any, Date, Time };
    const char* name;
    size_t offset;
    size_t width;
    std::string meaning;
    Form form = Form::Any;  // Date: YYYYMMDD, Time: hhmmss (or empty)
};

// The named fields of the record and of one login account entry.
const std::vector<DescribedField>& recordFields();
const std::vector<DescribedField>& accountFields();

// Builds the record; throws SyntaxError with "line N: ..." on a bad line (a
// file that starts with a UTF-8 byte-order mark is refused on its line 1).
std::vector<char> buildLoginRecord(const std::string& description);

// Reads the file and builds the record; throws std::runtime_error "cannot
// read PATH: REASON" when the file cannot be read, SyntaxError (with the
// file name) on a bad line.
std::vector<char> buildLoginRecordFromFile(const std::string& path);

}  // namespace trellis_host
