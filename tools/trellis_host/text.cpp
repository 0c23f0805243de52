/*
 * Converts script texts to CP949 bytes and renders bytes readably. decodeLiteral turns the body of
 * a quoted text into bytes: UTF-8 runs are converted to CP949 through os, while \0 and \x bytes
 * are inserted as they are. render, behind renderBytes, renderLine and renderBuffer, goes the
 * other way: two-byte CP949 characters appear as UTF-8, other bytes are escaped, and runs of zeros
 * are compressed. looksLikeText chooses between that display and hexBytes, and trim,
 * refuseByteOrderMark and readFileBytes serve the parser.
 */
#include "text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "os.h"

namespace trellis_host {
namespace {

// These byte ranges only pick out a possible two-byte pair. Whether the pair is a real character
// is left to os::cp949ToUtf8.
bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isTrail(unsigned char c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}

// With quotes false, '"' and '\\' pass through unchanged. Named control bytes get their escapes,
// printable ASCII stays, and every other byte becomes \xHH, so 0x7F gives "\x7F".
void appendEscaped(std::string& out, unsigned char c, bool quotes = true) {
    if (!quotes && (c == '"' || c == '\\')) {
        out += static_cast<char>(c);
        return;
    }
    switch (c) {
        case 0:
            out += "\\0";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        default:
            break;
    }
    if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
        return;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Text that is entirely ASCII, the empty string included, is returned unchanged without calling
// os.
std::string utf8ToCp949(const std::string& utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c < 0x80;
    if (ascii) return utf8;
    std::string out;
    if (!os::utf8ToCp949(utf8, out)) throw SyntaxError("text has no CP949 form: " + utf8);
    return out;
}

namespace {
std::string render(const char* data, size_t size, bool quotes) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        // A pair is replaced only when conversion succeeds. Otherwise the lead byte is escaped
        // alone and the next byte is handled on its own.
        if (isLead(p[i]) && i + 1 < size && isTrail(p[i + 1])) {
            std::string utf8;
            if (os::cp949ToUtf8(std::string(data + i, 2), utf8)) {
                out += utf8;
                ++i;
                continue;
            }
        }
        if (p[i] == 0) {
            // A run of NULs is written \0{N}, and so is a single NUL before
            // a digit, so that "\0" followed by "0" never reads as octal.
            size_t run = 1;
            while (i + run < size && p[i + run] == 0) ++run;
            bool digitNext = i + run < size && p[i + run] >= '0' && p[i + run] <= '9';
            if (run == 1 && !digitNext)
                out += "\\0";
            else
                out += "\\0{" + std::to_string(run) + "}";
            // This skips the whole run, so "ab\0\0\0c" renders as ab\0{3}c.
            i += run - 1;
            continue;
        }
        appendEscaped(out, p[i], quotes);
    }
    return out;
}
}  // namespace

std::string renderBytes(const char* data, size_t size) { return render(data, size, true); }

std::string renderLine(const std::string& bytes) {
    return render(bytes.data(), bytes.size(), false);
}

// Only trailing zeros are dropped before quoting, so "hi\0\0" shows as "hi", while a zero inside
// the data still shows as \0.
std::string renderBuffer(const char* data, size_t size) {
    size_t end = size;
    while (end > 0 && data[end - 1] == '\0') --end;
    return "\"" + renderBytes(data, end) + "\"";
}

// Zeros, CR, LF and tab count as text. A lead byte whose pair does not convert makes the whole
// buffer non-text.
bool looksLikeText(const char* data, size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = p[i];
        if ((c >= 0x20 && c < 0x7F) || c == 0 || c == '\r' || c == '\n' || c == '\t') continue;
        if (isLead(c) && i + 1 < size && isTrail(p[i + 1])) {
            std::string utf8;
            if (!os::cp949ToUtf8(std::string(data + i, 2), utf8)) return false;
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

// Uppercase and separated by spaces, so the bytes 0x0A and 0xFF give "0A FF".
std::string hexBytes(const char* data, size_t size) {
    std::string out;
    char hex[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(data[i]));
        if (i) out += ' ';
        out += hex;
    }
    return out;
}

// pending collects UTF-8 so that multi-byte characters are converted whole. \0 and \x flush
// pending first, so their raw bytes keep their place and skip conversion. For example, "A\x80"
// gives 'A' and then the byte 0x80.
std::string decodeLiteral(const std::string& body) {
    std::string out;
    std::string pending;  // UTF-8 text waiting for conversion
    auto flush = [&] {
        out += utf8ToCp949(pending);
        pending.clear();
    };
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c != '\\') {
            pending += c;
            continue;
        }
        if (i + 1 >= body.size()) throw SyntaxError("text ends in a lone backslash");
        char e = body[++i];
        switch (e) {
            case '\\':
                pending += '\\';
                break;
            case '"':
                pending += '"';
                break;
            case 'n':
                pending += '\n';
                break;
            case 'r':
                pending += '\r';
                break;
            case 't':
                pending += '\t';
                break;
            case '0':
                flush();
                out += '\0';
                break;
            case 'x': {
                // Exactly two hexadecimal digits must follow, and i += 2 steps past them.
                int hi = i + 1 < body.size() ? hexValue(body[i + 1]) : -1;
                int lo = i + 2 < body.size() ? hexValue(body[i + 2]) : -1;
                if (hi < 0 || lo < 0) throw SyntaxError("\\x needs two hexadecimal digits");
                flush();
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                // Any other backslash stays, so that Windows paths read
                // naturally ("\user\EnvSet.ini").
                pending += '\\';
                pending += e;
                break;
        }
    }
    flush();
    return out;
}

// Only spaces, tabs and CR are trimmed, so CRLF line ends read by getline lose their CR.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

void refuseByteOrderMark(const std::string& firstLine) {
    // compare with a length of 3 reads a shorter line as unequal, so an empty first line passes.
    if (firstLine.compare(0, 3, "\xEF\xBB\xBF") == 0)
        throw SyntaxError("the file starts with a UTF-8 byte-order mark; save it without one");
}

std::string readFileBytes(const std::string& path) {
    // errno is cleared so that the message reports this call's failure. A read error after partial
    // data throws rather than returning the partial bytes.
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.append(chunk, n);
    if (std::ferror(f.get()))
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    return bytes;
}

}  // namespace trellis_host
