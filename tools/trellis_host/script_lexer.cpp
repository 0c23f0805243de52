/*
 * Turns one script line into values. substitute first replaces ${NAME} variables, then a Lexer
 * walks the result with pos_. peek, word, quoted and value each skip blanks and consume one token.
 * value yields a text for "...", an integer for a character literal or a number, and otherwise a
 * bare word. Syntax problems throw SyntaxError, with the column where it is known.
 */
#include "script_lexer.h"

#include <cerrno>
#include <cstdlib>

#include "text.h"

namespace trellis_host {

std::string substitute(const std::string& line, const Variables& vars) {
    std::string out;
    char quote = 0;  // the quote of the text being read, 0 outside texts
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '{') {
            size_t close = line.find('}', i + 2);
            if (close == std::string::npos) throw SyntaxError("unclosed ${");
            std::string name = line.substr(i + 2, close - i - 2);
            auto it = vars.find(name);
            if (it == vars.end()) throw SyntaxError("unknown variable ${" + name + "}");
            for (char c : it->second) {
                // Inside a quoted text, the value's backslashes and the enclosing quote are
                // escaped, so a path like C:\dir reaches decodeLiteral unchanged. Outside texts
                // the value is pasted as it is.
                if (quote != 0 && (c == '\\' || c == quote)) out += '\\';
                out += c;
            }
            i = close;
            continue;
        }
        if (quote == 0 && (line[i] == '"' || line[i] == '\'')) {
            quote = line[i];
        } else if (line[i] == quote) {
            quote = 0;
        } else if (quote != 0 && line[i] == '\\' && i + 1 < line.size() &&
                   (line[i + 1] == quote || line[i + 1] == '\\')) {
            out += line[i++];  // an escaped quote never ends the text
        }
        out += line[i];
    }
    return out;
}

namespace {

bool parseInteger(const std::string& w, int64_t& out) {
    if (w.empty()) return false;
    const char* p = w.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 reads 0x10 as 16 and a leading 0 as octal, so "010" is 8.
    long long v = std::strtoll(p, &end, 0);
    if (*end != '\0' || errno != 0) return false;
    if (!((w[0] >= '0' && w[0] <= '9') || w[0] == '-' || w[0] == '+')) return false;
    // The range covers both int and uint parameters: -1 and 4294967295 pass, while 4294967296
    // fails.
    if (v < -2147483648LL || v > 4294967295LL) return false;
    out = v;
    return true;
}

}  // namespace

void Lexer::skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
}

bool Lexer::atEnd() {
    skipBlanks();
    return pos_ >= s_.size();
}

char Lexer::peek() {
    skipBlanks();
    return pos_ < s_.size() ? s_[pos_] : '\0';
}

void Lexer::expect(char c) {
    if (peek() != c)
        throw SyntaxError(std::string("expected '") + c + "' at column " +
                          std::to_string(pos_ + 1));
    ++pos_;
}

std::string Lexer::quoted(char q) {
    ++pos_;  // opening quote
    std::string body;
    while (pos_ < s_.size() && s_[pos_] != q) {
        // An escape pair is kept whole in the body so that an escaped quote doesn't end the text.
        // decodeLiteral then receives the pairs as written.
        if (s_[pos_] == '\\' && pos_ + 1 < s_.size()) body += s_[pos_++];
        body += s_[pos_++];
    }
    if (pos_ >= s_.size()) throw SyntaxError("unterminated text");
    ++pos_;
    return decodeLiteral(body);
}

std::string Lexer::word() {
    skipBlanks();
    size_t b = pos_;
    while (pos_ < s_.size()) {
        char c = s_[pos_];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '+';
        if (!ok) break;
        ++pos_;
    }
    if (b == pos_)
        throw SyntaxError("unexpected '" + std::string(1, s_[pos_]) + "' at column " +
                          std::to_string(pos_ + 1));
    return s_.substr(b, pos_ - b);
}

Value Lexer::value() {
    Value v;
    char c = peek();
    if (c == '"') {
        v.kind = Value::Kind::Text;
        v.text = quoted('"');
        return v;
    }
    if (c == '\'') {
        std::string t = quoted('\'');
        // For example, 'A' gives the integer 65 with the text "A", and '\0' decodes to one byte,
        // 0.
        if (t.size() != 1) throw SyntaxError("a character literal holds one byte");
        v.kind = Value::Kind::Integer;
        v.integer = static_cast<unsigned char>(t[0]);
        v.text = t;
        return v;
    }
    std::string w = word();
    // Words that aren't integers, such as buf, out or null, come back as Word, with their spelling
    // in text.
    v.kind = parseInteger(w, v.integer) ? Value::Kind::Integer : Value::Kind::Word;
    v.text = w;
    return v;
}

}  // namespace trellis_host
