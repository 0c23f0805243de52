// Text helpers of the host program: CP949 <-> UTF-8 (os.h), the
// readable rendering of output bytes, and the quoted literals of scripts and
// login descriptions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace trellis_host {

// A script or description error; the caller adds the line number.
struct SyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Converts UTF-8 text to CP949 bytes; throws SyntaxError for text that has no
// CP949 form.
std::string utf8ToCp949(const std::string& utf8);

// Renders bytes for the terminal: printable ASCII as is, CP949 double-byte
// characters as UTF-8, everything else as \xNN (NUL as \0, a run of N NULs
// as \0{N}, CR \r, LF \n, TAB \t), quotes and backslashes escaped. The result is meant to sit inside
// double quotes.
std::string renderBytes(const char* data, size_t size);

// As renderBytes, but for whole lines of a text file: quotes and backslashes
// stay as they are.
std::string renderLine(const std::string& bytes);

// Renders a caller buffer after a call: the bytes up to the last non-zero
// byte, quoted. An all-zero buffer gives "".
std::string renderBuffer(const char* data, size_t size);

// True when the bytes read as text: printable ASCII, CR, LF, TAB, NUL and
// valid CP949 double-byte characters only.
bool looksLikeText(const char* data, size_t size);

// Hexadecimal dump "41 42 00" of the bytes.
std::string hexBytes(const char* data, size_t size);

// Decodes a literal body (the text between the quotes, already without them):
// \\ \" \n \r \t \0 \xNN escapes (any other backslash stays as it is, so
// Windows paths read naturally); the other characters are UTF-8 and are
// converted to CP949. \xNN bytes are inserted unconverted.
std::string decodeLiteral(const std::string& body);

// Trims blanks (space, tab, CR) from both ends.
std::string trim(const std::string& s);

// Throws SyntaxError when the text begins with the UTF-8 byte-order mark
// (EF BB BF): scripts and login descriptions are read byte by byte, and the
// mark would become part of the first line's name.
void refuseByteOrderMark(const std::string& firstLine);

// The bytes of a whole file; throws std::runtime_error "cannot read PATH:
// REASON", with the system's reason, when the file cannot be read.
std::string readFileBytes(const std::string& path);

}  // namespace trellis_host
