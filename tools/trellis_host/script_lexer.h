// The words of one script line, after variable substitution: integers,
// quoted texts (decoded to CP949), bare words and punctuation, with the
// column of anything unexpected in its error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "script.h"

namespace trellis_host {

// Replaces ${NAME} by the variable's value. Inside a quoted text the value's
// backslashes and quotes are escaped, so that a value stands for itself: a
// Windows path such as C:\run\trellis must not read as \r and \t escapes.
// Throws SyntaxError for an unknown or unclosed variable.
std::string substitute(const std::string& line, const Variables& vars);

// A value inside an argument: an integer, a quoted text or a bare word.
struct Value {
    enum class Kind { Integer, Text, Word } kind = Kind::Word;
    int64_t integer = 0;
    std::string text;  // decoded text or the word
};

class Lexer {
public:
    // The line must outlive the lexer.
    explicit Lexer(const std::string& line) : s_(line) {}

    void skipBlanks();
    bool atEnd();
    // The next character after blanks, '\0' at the end.
    char peek();
    void expect(char c);
    size_t pos() const { return pos_; }
    void advance() { ++pos_; }

    // A word of letters, digits, '_', '-' and '+'.
    std::string word();
    // A quoted text ("..." decoded; '.' one byte, as an integer) or a word,
    // which is an integer when it reads as one from -2^31 to 2^32 - 1.
    Value value();

private:
    std::string quoted(char q);

    const std::string& s_;
    size_t pos_ = 0;
};

}  // namespace trellis_host
