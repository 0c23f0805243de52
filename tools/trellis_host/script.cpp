/*
 * Turns a host script into statements and runs them against a loaded library. parseScript reads
 * the script line by line: "##" lines are narration, other "#" lines are comments, and show,
 * write, env and sleep are host steps. Any other line is an export call, checked against the
 * export table's signature through findExport and argumentKinds. Every argument, login records and
 * files included, becomes bytes at parse time, so running only copies them into Slots.
 * runStatements looks up each signature's invoker, calls the symbol as the matching C function
 * type, and prints the result, the filled outputs and the new debug lines. compareOutput checks
 * the output line by line, with {*} as a wildcard.
 */
#include "script.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include "exports_table.h"
#include "login_description.h"
#include "os.h"
#include "trellis/trellis.h"

namespace trellis_host {
namespace {

// ---- parsing ---------------------------------------------------------------

// Replaces ${NAME} by the variable's value. Inside a quoted text the value's
// backslashes and quotes are escaped, so that a value stands for itself: a
// Windows path such as C:\run\trellis must not read as \r and \t escapes.
std::string substitute(const std::string& line, const Variables& vars) {
    // The quote state follows both " and ' texts, so a substituted value is escaped only inside a
    // text. Example: with RUN = C:\run, the text "${RUN}\x" becomes "C:\\run\x", and decoding
    // gives back C:\run followed by the escape \x. Outside quotes the value is copied unchanged.
    // ${...} is replaced inside texts as well.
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
            // The backslash and the character after it are both copied, and neither changes the
            // quote state.
            out += line[i++];  // an escaped quote never ends the text
        }
        out += line[i];
    }
    return out;
}

// A relative path is joined with '/' on both systems. An empty path, an absolute one or an empty
// baseDir is returned unchanged.
std::string resolvePath(const std::string& path, const std::string& baseDir) {
    if (path.empty() || os::isAbsolute(path) || baseDir.empty()) return path;
    return baseDir + "/" + path;
}

// Throws SyntaxError, so that parseScript adds the script's file and line to a failed file(...)
// argument.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SyntaxError("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A value inside an argument: an integer, a quoted text or a bare word.
struct Value {
    enum class Kind { Integer, Text, Word } kind = Kind::Word;
    int64_t integer = 0;
    std::string text;  // decoded text or the word
};

// Holds a reference to the line, so the string must outlive the lexer. peek, atEnd and expect skip
// blanks first; pos and advance do not, which lets write read a path containing characters a word
// may not hold.
class Lexer {
public:
    explicit Lexer(const std::string& s) : s_(s) {}

    void skipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool atEnd() {
        skipBlanks();
        return pos_ >= s_.size();
    }
    char peek() {
        skipBlanks();
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }
    void expect(char c) {
        if (peek() != c) throw SyntaxError(std::string("expected '") + c + "' at column " +
                                           std::to_string(pos_ + 1));
        ++pos_;
    }
    size_t pos() const { return pos_; }
    void advance() { ++pos_; }

    // A backslash keeps the character after it, so \" or \' does not end the text. The raw body,
    // escapes still in it, goes to decodeLiteral.
    std::string quoted(char q) {
        ++pos_;  // opening quote
        std::string body;
        while (pos_ < s_.size() && s_[pos_] != q) {
            if (s_[pos_] == '\\' && pos_ + 1 < s_.size()) body += s_[pos_++];
            body += s_[pos_++];
        }
        if (pos_ >= s_.size()) throw SyntaxError("unterminated text");
        ++pos_;
        return decodeLiteral(body);
    }

    // Words hold letters, digits, '_', '-' and '+', so integers with a sign and names such as null
    // or buf are read the same way. A word of no characters is an error that reports its column.
    std::string word() {
        skipBlanks();
        size_t b = pos_;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '+';
            if (!ok) break;
            ++pos_;
        }
        if (b == pos_) throw SyntaxError("unexpected '" + std::string(1, s_[pos_]) +
                                         "' at column " + std::to_string(pos_ + 1));
        return s_.substr(b, pos_ - b);
    }

    // A character literal is checked after decoding, so 'A' and '\x41' both give the integer 65,
    // with the one-byte text kept beside it. A bare word is an integer when parseInteger accepts
    // it; otherwise it stays a word.
    Value value() {
        Value v;
        char c = peek();
        if (c == '"') {
            v.kind = Value::Kind::Text;
            v.text = quoted('"');
            return v;
        }
        if (c == '\'') {
            std::string t = quoted('\'');
            if (t.size() != 1) throw SyntaxError("a character literal holds one byte");
            v.kind = Value::Kind::Integer;
            v.integer = static_cast<unsigned char>(t[0]);
            v.text = t;
            return v;
        }
        std::string w = word();
        if (parseInteger(w, v.integer)) {
            v.kind = Value::Kind::Integer;
        } else {
            v.kind = Value::Kind::Word;
        }
        v.text = w;
        return v;
    }

private:
    // Base 0 in strtoll accepts 0x hex and reads a leading 0 as octal, so 010 is 8. The accepted
    // range, -2147483648 to 4294967295, covers both signed and unsigned 32-bit arguments;
    // as<int32_t> narrows the value, so 4294967295 given for an int arrives as -1.
    static bool parseInteger(const std::string& w, int64_t& out) {
        if (w.empty()) return false;
        const char* p = w.c_str();
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(p, &end, 0);
        if (*end != '\0' || errno != 0) return false;
        if (!((w[0] >= '0' && w[0] <= '9') || w[0] == '-' || w[0] == '+')) return false;
        if (v < -2147483648LL || v > 4294967295LL) return false;
        out = v;
        return true;
    }

    const std::string& s_;
    size_t pos_ = 0;
};

// null, out and last are bare words. buf, item, login and file take parentheses, and any other
// word is an error. Integer and text values stand for themselves.
ArgSpec parseArgument(Lexer& lx, const std::string& baseDir) {
    ArgSpec a;
    Value v = lx.value();
    if (v.kind == Value::Kind::Integer) {
        a.type = ArgSpec::Type::Integer;
        a.integer = v.integer;
        a.bytes = v.text;  // a character literal doubles as a one-byte text
        return a;
    }
    if (v.kind == Value::Kind::Text) {
        a.type = ArgSpec::Type::Text;
        a.bytes = v.text;
        return a;
    }
    const std::string& w = v.text;
    if (w == "null") {
        a.type = ArgSpec::Type::Null;
        return a;
    }
    if (w == "out") {
        a.type = ArgSpec::Type::Out;
        return a;
    }
    if (w == "last") {
        a.type = ArgSpec::Type::Last;
        return a;
    }
    if (lx.peek() != '(') throw SyntaxError("unknown argument " + w);
    lx.expect('(');
    std::vector<Value> positional;
    std::map<std::string, Value> named;
    // A word followed by '=' is a named field. A name given twice keeps its last value, because
    // the map is assigned.
    while (lx.peek() != ')') {
        if (lx.atEnd()) throw SyntaxError("missing ')' after " + w + "(");
        Value first = lx.value();
        if (first.kind == Value::Kind::Word && lx.peek() == '=') {
            lx.expect('=');
            named[first.text] = lx.value();
        } else {
            positional.push_back(first);
        }
        if (lx.peek() == ',') lx.expect(',');
        else if (lx.peek() != ')') throw SyntaxError("expected ',' or ')' in " + w + "(...)");
    }
    lx.expect(')');
    auto needText = [&](const Value& val, const char* what) {
        if (val.kind != Value::Kind::Text) throw SyntaxError(std::string(what) + " takes a quoted text");
        return val.text;
    };
    auto needInt = [&](const Value& val, const char* what) {
        if (val.kind != Value::Kind::Integer) throw SyntaxError(std::string(what) + " takes an integer");
        return val.integer;
    };
    if (w == "buf") {
        if (positional.empty() || positional.size() > 2 || !named.empty())
            throw SyntaxError("buf takes a size and an optional starting text: buf(N) or buf(N, \"text\")");
        int64_t n = needInt(positional[0], "buf");
        // The size runs from 0 to 1 MiB. Any starting text must fit, and the rest of the buffer
        // stays zero at call time.
        if (n < 0 || n > 1 << 20) throw SyntaxError("buf size out of range");
        a.type = ArgSpec::Type::Buffer;
        a.bufferSize = static_cast<size_t>(n);
        if (positional.size() == 2) a.bytes = needText(positional[1], "buf");
        if (a.bytes.size() > a.bufferSize) throw SyntaxError("buf starting text is longer than the buffer");
        return a;
    }
    if (w == "item") {
        if (!positional.empty()) throw SyntaxError("item takes named fields: item(key=\"...\", value=\"...\")");
        a.type = ArgSpec::Type::Item;
        for (auto& [k, val] : named) {
            if (k == "key") a.bytes = needText(val, "key");
            else if (k == "value") a.itemValue = needText(val, "value");
            else if (k == "tag") a.itemTag = static_cast<int32_t>(needInt(val, "tag"));
            else if (k == "mode") a.itemMode = static_cast<int32_t>(needInt(val, "mode"));
            else throw SyntaxError("item has no field " + k + " (key, value, tag, mode)");
        }
        // Both limits are strict, so the zeroed item keeps at least one terminating zero after the
        // key and after the value.
        if (a.bytes.size() >= TRELLIS_LINK_KEY_SIZE || a.itemValue.size() >= TRELLIS_LINK_VALUE_SIZE)
            throw SyntaxError("item key and value hold at most 127 bytes");
        return a;
    }
    // The path is taken relative to the script's folder. A login description is built into its
    // record here, so a bad description fails at parse time with the script's line, before
    // anything is staged.
    if (w == "login" || w == "file") {
        if (positional.size() != 1 || !named.empty()) throw SyntaxError(w + " takes one file name");
        std::string path = resolvePath(needText(positional[0], w.c_str()), baseDir);
        a.type = ArgSpec::Type::Record;
        if (w == "login") {
            std::vector<char> rec = buildLoginRecordFromFile(path);
            a.bytes.assign(rec.begin(), rec.end());
        } else {
            a.bytes = readWholeFile(path);
        }
        return a;
    }
    throw SyntaxError("unknown argument form " + w + "(...)");
}

// Integer kinds, char included, take only integers, and a character literal counts as one. Null
// fits every pointer kind. last fits only the text kinds, and ptr takes nothing but null.
bool fits(const ArgSpec& a, const std::string& kind) {
    using T = ArgSpec::Type;
    if (kind == "int" || kind == "uint" || kind == "size" || kind == "isize" || kind == "char")
        return a.type == T::Integer;
    if (a.type == T::Null) return true;  // every pointer kind takes null
    if (kind == "text" || kind == "mtext") return a.type == T::Text || a.type == T::Last;
    if (kind == "buf") return a.type == T::Buffer;
    if (kind == "item") return a.type == T::Item;
    if (kind == "record") return a.type == T::Record;
    if (kind == "intout") return a.type == T::Out;
    if (kind == "ptr") return false;
    return false;
}

const char* kindHelp(const std::string& kind) {
    if (kind == "text" || kind == "mtext") return "a quoted text or last";
    if (kind == "buf") return "buf(N)";
    if (kind == "item") return "item(key=..., value=...)";
    if (kind == "record") return "login(\"file\") or file(\"path\")";
    if (kind == "intout") return "out";
    if (kind == "ptr") return "null";
    if (kind == "char") return "a character 'c' or an integer";
    return "an integer";
}

}  // namespace

// Every failure inside a line is rethrown as a SyntaxError prefixed "FILE:LINE:", including
// failures from substitute and from login descriptions. Narration is taken before substitute runs,
// so ${...} in a "##" line stays as written.
std::vector<Statement> parseScript(const std::string& text, const std::string& fileName,
                                   const Variables& vars, const std::string& baseDir) {
    std::vector<Statement> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        try {
            std::string t = trim(raw);
            if (t.empty() || (t[0] == '#' && t.rfind("##", 0) != 0)) continue;
            Statement st;
            st.line = lineNo;
            st.source = t;
            if (t.rfind("##", 0) == 0) {
                st.type = Statement::Type::Narration;
                st.text = trim(t.substr(2));
                out.push_back(st);
                continue;
            }
            std::string line = substitute(t, vars);
            Lexer lx(line);
            std::string name = lx.word();
            if (name == "show") {
                st.type = Statement::Type::Show;
                std::string path = trim(line.substr(lx.pos()));
                if (path.empty()) throw SyntaxError("show needs a file name");
                // Backslashes become '/' so that Windows-style paths in a script also resolve on
                // Linux.
                for (char& c : path)
                    if (c == '\\') c = '/';
                st.text = resolvePath(path, baseDir);
                out.push_back(st);
                continue;
            }
            if (name == "write") {
                st.type = Statement::Type::Write;
                lx.skipBlanks();
                size_t b = lx.pos();
                // The path ends at the first blank. The text after it must be quoted, and
                // parseArgument then reads it as a Text.
                while (lx.pos() < line.size() && line[lx.pos()] != ' ' && line[lx.pos()] != '\t')
                    lx.advance();
                std::string path = line.substr(b, lx.pos() - b);
                if (path.empty() || lx.peek() != '"') throw SyntaxError("write needs PATH \"text\"");
                for (char& c : path)
                    if (c == '\\') c = '/';
                st.text = resolvePath(path, baseDir);
                st.args.push_back(parseArgument(lx, baseDir));
                if (!lx.atEnd()) throw SyntaxError("text after the end of write");
                out.push_back(st);
                continue;
            }
            // Only the first '=' splits the name from the value at run time, and the value may be
            // empty.
            if (name == "env") {
                st.type = Statement::Type::Env;
                st.text = trim(line.substr(lx.pos()));
                if (st.text.find('=') == std::string::npos || st.text[0] == '=')
                    throw SyntaxError("env needs NAME=VALUE");
                out.push_back(st);
                continue;
            }
            if (name == "sleep") {
                st.type = Statement::Type::Sleep;
                Value v = lx.value();
                if (v.kind != Value::Kind::Integer || v.integer < 0 || v.integer > 60000 || !lx.atEnd())
                    throw SyntaxError("sleep takes milliseconds, 0 to 60000");
                st.number = v.integer;
                out.push_back(st);
                continue;
            }
            const ExportSignature* sig = findExport(name);
            if (sig == nullptr) throw SyntaxError("unknown call " + name);
            st.type = Statement::Type::Call;
            st.text = name;
            while (!lx.atEnd()) st.args.push_back(parseArgument(lx, baseDir));
            // The number and kind of arguments both come from the export's signature text, so a
            // bad call fails here rather than at run time.
            std::vector<std::string> kinds = argumentKinds(sig->signature);
            if (kinds.size() != st.args.size())
                throw SyntaxError(name + " takes " + std::to_string(kinds.size()) + " argument" +
                                  (kinds.size() == 1 ? "" : "s") + " (" + sig->signature +
                                  "), got " + std::to_string(st.args.size()));
            for (size_t i = 0; i < kinds.size(); ++i)
                if (!fits(st.args[i], kinds[i]))
                    throw SyntaxError(name + " argument " + std::to_string(i + 1) + " must be " +
                                      kindHelp(kinds[i]));
            out.push_back(std::move(st));
        } catch (const std::exception& e) {
            throw SyntaxError(fileName + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
    return out;
}

// An unreadable script throws std::runtime_error rather than SyntaxError, which lets main add its
// hint. SCRIPT_DIR replaces any variable of that name the caller gave, and it is "." when the path
// has no folder.
std::vector<Statement> parseScriptFile(const std::string& path, const Variables& vars) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read script " + path);
    std::stringstream s;
    s << in.rdbuf();
    std::string dir = ".";
    size_t slash = os::lastSeparator(path);
    if (slash != std::string::npos) dir = path.substr(0, slash);
    Variables v = vars;
    v["SCRIPT_DIR"] = dir;
    return parseScript(s.str(), path, v, dir);
}

// ---- calling ---------------------------------------------------------------

namespace {

// The memory behind one argument of a call.
struct Slot {
    // type may change from Last to Text when the slot is filled. mem stays null for integer, item
    // and out slots, so the pointer conversions give null for them.
    ArgSpec::Type type = ArgSpec::Type::Null;
    std::unique_ptr<char[]> mem;  // exact size, so that sanitizers see overruns
    size_t size = 0;
    TrellisLinkDataItem item{};
    int32_t outInt = 0;
    int64_t integer = 0;
};

// Each specialization turns a slot into one C parameter type. The item and out pointers are given
// only when the slot has that type; otherwise they are null.
template <class T> T as(Slot& s);
template <> const char* as<const char*>(Slot& s) { return s.mem ? s.mem.get() : nullptr; }
template <> char* as<char*>(Slot& s) { return s.mem ? s.mem.get() : nullptr; }
template <> void* as<void*>(Slot& s) { return s.mem ? s.mem.get() : nullptr; }
template <> TrellisLinkDataItem* as<TrellisLinkDataItem*>(Slot& s) {
    return s.type == ArgSpec::Type::Item ? &s.item : nullptr;
}
template <> int32_t* as<int32_t*>(Slot& s) { return s.type == ArgSpec::Type::Out ? &s.outInt : nullptr; }
template <> int32_t as<int32_t>(Slot& s) { return static_cast<int32_t>(s.integer); }
template <> uint32_t as<uint32_t>(Slot& s) { return static_cast<uint32_t>(s.integer); }
template <> char as<char>(Slot& s) { return static_cast<char>(s.integer); }

struct CallResult {
    bool hasValue = false;
    int64_t value = 0;
};

using Invoker = CallResult (*)(void*, std::vector<Slot>&);

// The symbol is cast to R(*)(A...) and the slots are expanded by index, so the parameter types in
// invokers() must match the library's real function types. A non-void result is widened to
// int64_t, so a uint32_t result stays non-negative.
template <class R, class... A, size_t... I>
CallResult invokeImpl(void* fn, std::vector<Slot>& s, std::index_sequence<I...>) {
    auto f = reinterpret_cast<R (*)(A...)>(fn);
    CallResult r;
    if constexpr (std::is_void_v<R>) {
        f(as<A>(s[I])...);
    } else {
        r.hasValue = true;
        r.value = static_cast<int64_t>(f(as<A>(s[I])...));
    }
    return r;
}

template <class R, class... A>
CallResult invoke(void* fn, std::vector<Slot>& s) {
    return invokeImpl<R, A...>(fn, s, std::index_sequence_for<A...>{});
}

using I32 = int32_t;
using U32 = uint32_t;
using CS = const char*;
using MS = char*;
using Item = TrellisLinkDataItem*;

}  // namespace

namespace {
// Every signature of the export table with the C function type it stands for.
const std::map<std::string, Invoker>& invokers() {
    // Keys are the export table's signature texts, "arguments->result". record and text both pass
    // a const char*, and buf and mtext both pass a char*.
    static const std::map<std::string, Invoker> table = {
        {"->int", &invoke<I32>},
        {"->char", &invoke<char>},
        {"->void", &invoke<void>},
        {"record->int", &invoke<I32, CS>},
        {"text->int", &invoke<I32, CS>},
        {"mtext->int", &invoke<I32, MS>},
        {"text->void", &invoke<void, CS>},
        {"text->char", &invoke<char, CS>},
        {"buf->int", &invoke<I32, MS>},
        {"buf->void", &invoke<void, MS>},
        {"int->int", &invoke<I32, I32>},
        {"int->void", &invoke<void, I32>},
        {"char->void", &invoke<void, char>},
        {"item->int", &invoke<I32, Item>},
        {"ptr->void", &invoke<void, void*>},
        {"buf,size->int", &invoke<I32, MS, U32>},
        {"buf,size->void", &invoke<void, MS, U32>},
        {"buf,isize->int", &invoke<I32, MS, I32>},
        {"buf,isize->void", &invoke<void, MS, I32>},
        {"buf,int->void", &invoke<void, MS, I32>},
        {"text,size->void", &invoke<void, CS, U32>},
        {"text,int->void", &invoke<void, CS, I32>},
        {"text,int->int", &invoke<I32, CS, I32>},
        {"text,uint->int", &invoke<I32, CS, U32>},
        {"text,buf->int", &invoke<I32, CS, MS>},
        {"text,text->int", &invoke<I32, CS, CS>},
        {"text,text->uint", &invoke<U32, CS, CS>},
        {"text,buf,size->int", &invoke<I32, CS, MS, U32>},
        {"text,text,size->int", &invoke<I32, CS, CS, U32>},
        {"int,buf,isize->int", &invoke<I32, I32, MS, I32>},
        {"int,buf,size->int", &invoke<I32, I32, MS, U32>},
        {"text,text,text->int", &invoke<I32, CS, CS, CS>},
        {"text,text,text,text,text,int->int", &invoke<I32, CS, CS, CS, CS, CS, I32>},
        {"text,text,text,text,text,text->int", &invoke<I32, CS, CS, CS, CS, CS, CS>},
        {"int,buf,intout,intout->void", &invoke<void, I32, MS, I32*, I32*>},
    };
    return table;
}

std::string renderItem(const TrellisLinkDataItem& item) {
    std::ostringstream o;
    o << "tag=" << item.tag << " mode=" << item.mode << " stamp=" << item.stamp << " key="
      << renderBuffer(item.key, strnlen(item.key, sizeof item.key))
      << " value=" << renderBuffer(item.value, strnlen(item.value, sizeof item.value));
    return o.str();
}

// A char result prints as a quoted character only for 0x21 to 0x7E, and otherwise as a signed
// number. For example, 'A' prints = 'A', a space prints = 32 and 0xFF prints = -1.
std::string renderResult(const std::string& kind, const CallResult& r) {
    if (!r.hasValue) return "done";
    if (kind == "char") {
        unsigned char c = static_cast<unsigned char>(static_cast<char>(r.value));
        if (c > 0x20 && c < 0x7F) return std::string("= '") + static_cast<char>(c) + "'";
        return "= " + std::to_string(static_cast<int>(static_cast<signed char>(c)));
    }
    return "= " + std::to_string(r.value);
}

// Prints the lines the library appended to the debug file since the last call.
class DebugTail {
public:
    // The offset starts at the file's current end, so content from before the run is never
    // printed. Each print reads from the offset to the end and then advances the offset by the
    // bytes read, so an unfinished last line is shown once and not again.
    explicit DebugTail(std::string path) : path_(std::move(path)) {
        if (!path_.empty()) {
            std::ifstream in(path_, std::ios::binary | std::ios::ate);
            if (in) offset_ = static_cast<std::streamoff>(in.tellg());
        }
    }
    void print(std::ostream& out) {
        if (path_.empty()) return;
        std::ifstream in(path_, std::ios::binary);
        if (!in) return;
        in.seekg(offset_);
        std::stringstream s;
        s << in.rdbuf();
        std::string fresh = s.str();
        offset_ += static_cast<std::streamoff>(fresh.size());
        std::istringstream lines(fresh);
        std::string line;
        while (std::getline(lines, line)) out << "  debug: " << renderBuffer(line.data(), line.size()) << "\n";
    }

private:
    std::string path_;
    std::streamoff offset_ = 0;
};

// A CR before each LF is dropped so that files with CRLF line ends show the same on both systems.
// A missing file is reported in the output, not as an error.
void showFile(const std::string& path, std::ostream& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out << "  (no file " << path << ")\n";
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << "  | " << renderLine(line) << "\n";
    }
}

}  // namespace

bool hasCaller(const std::string& signature) { return invokers().count(signature) != 0; }

// Host steps print their source line and continue. Calls are counted even when the export is
// missing, and a missing export skips only that call.
RunSummary runStatements(const std::vector<Statement>& statements, void* library,
                         const std::string& debugFile, std::ostream& out) {
    RunSummary summary;
    DebugTail debug(debugFile);
    std::string lastText;  // the text of the last buffer a call filled
    for (const Statement& st : statements) {
        switch (st.type) {
            case Statement::Type::Narration:
                out << "\n" << st.text << "\n";
                continue;
            case Statement::Type::Show:
                out << "> " << st.source << "\n";
                showFile(st.text, out);
                continue;
            case Statement::Type::Write: {
                out << "> " << st.source << "\n";
                std::ofstream f(st.text, std::ios::binary | std::ios::trunc);
                f << st.args[0].bytes;
                if (!f) out << "  ! cannot write " << st.text << "\n";
                continue;
            }
            case Statement::Type::Env: {
                out << "> " << st.source << "\n";
                size_t eq = st.text.find('=');
                os::setEnv(st.text.substr(0, eq), st.text.substr(eq + 1));
                continue;
            }
            case Statement::Type::Sleep:
                out << "> " << st.source << "\n";
                std::this_thread::sleep_for(std::chrono::milliseconds(st.number));
                continue;
            case Statement::Type::Call:
                break;
        }
        ++summary.calls;
        out << "> " << st.source << "\n";
        const ExportSignature* sig = findExport(st.text);
        // With no library, every call counts as missing.
        void* fn = library != nullptr ? os::findSymbol(library, st.text.c_str()) : nullptr;
        if (fn == nullptr) {
            ++summary.missing;
            out << "  ! " << st.text << " is not in the loaded library\n";
            continue;
        }
        // sig is not null here, because parseScript refused any call that findExport does not
        // know.
        auto inv = invokers().find(sig->signature);
        if (inv == invokers().end()) {
            out << "  ! no caller for the signature " << sig->signature << "\n";
            ++summary.missing;
            continue;
        }
        std::vector<Slot> slots(st.args.size());
        for (size_t i = 0; i < st.args.size(); ++i) {
            const ArgSpec& a = st.args[i];
            Slot& s = slots[i];
            s.type = a.type;
            s.integer = a.integer;
            switch (a.type) {
                // Passes the text of the last filled buffer with 16 zero bytes behind it. Before
                // any buf call this is only the 16 zero bytes.
                case ArgSpec::Type::Last:
                    s.type = ArgSpec::Type::Text;
                    s.size = lastText.size() + 16;
                    s.mem.reset(new char[s.size]());
                    std::memcpy(s.mem.get(), lastText.data(), lastText.size());
                    break;
                case ArgSpec::Type::Text:
                case ArgSpec::Type::Record:
                    // Texts get zero bytes behind them: account numbers are read as 12 bytes.
                    s.size = a.bytes.size() + 16;
                    s.mem.reset(new char[s.size]());
                    std::memcpy(s.mem.get(), a.bytes.data(), a.bytes.size());
                    break;
                case ArgSpec::Type::Buffer:
                    // The buffer has exactly the requested size, with the starting text copied in
                    // and the rest zero.
                    s.size = a.bufferSize;
                    s.mem.reset(new char[s.size]());
                    std::memcpy(s.mem.get(), a.bytes.data(), a.bytes.size());
                    break;
                case ArgSpec::Type::Item:
                    s.item.tag = a.itemTag;
                    s.item.mode = a.itemMode;
                    // Slot's item starts zeroed, and the parse limits leave a terminating zero
                    // after the key and after the value.
                    std::memcpy(s.item.key, a.bytes.data(), a.bytes.size());
                    std::memcpy(s.item.value, a.itemValue.data(), a.itemValue.size());
                    break;
                default:
                    break;
            }
        }
        CallResult r = inv->second(fn, slots);
        out << "  " << renderResult(resultKind(sig->signature), r) << "\n";
        std::vector<std::string> kinds = argumentKinds(sig->signature);
        int outs = 0;
        for (size_t i = 0; i < slots.size(); ++i) {
            Slot& s = slots[i];
            if (s.type == ArgSpec::Type::Null) continue;
            // Trailing zeros are trimmed only to decide between text and hex. lastText takes the
            // buffer up to its first zero, so a later last argument passes what this call filled
            // in. Example: buf(32) filled with "0012" makes lastText "0012".
            if (kinds[i] == "buf") {
                size_t used = s.size;
                while (used > 0 && s.mem[used - 1] == '\0') --used;
                if (looksLikeText(s.mem.get(), used))
                    out << "  buf: " << renderBuffer(s.mem.get(), s.size) << "\n";
                else
                    out << "  buf: hex " << hexBytes(s.mem.get(), used) << "\n";
                lastText.assign(s.mem.get(), strnlen(s.mem.get(), s.size));
            }
            else if (kinds[i] == "mtext")
                out << "  text: " << renderBuffer(s.mem.get(), strnlen(s.mem.get(), s.size)) << "\n";
            else if (kinds[i] == "item") out << "  item: " << renderItem(s.item) << "\n";
            else if (kinds[i] == "intout") out << "  out" << ++outs << ": " << s.outInt << "\n";
        }
        // The library's debug lines for a call come after its result and outputs.
        debug.print(out);
    }
    return summary;
}

namespace {
// Pieces are matched leftmost in order, and the last piece must fit after the previous match.
// Example: "a{*}c{*}" matches "abxc" (pieces "a", "c", ""), but "a{*}a" does not match "a",
// because the prefix and the suffix cannot share the one byte.
bool globMatch(const std::string& pattern, const std::string& text) {
    // Split the pattern at "{*}" and match the pieces in order.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t star = pattern.find("{*}", start);
        if (star == std::string::npos) {
            parts.push_back(pattern.substr(start));
            break;
        }
        parts.push_back(pattern.substr(start, star - start));
        start = star + 3;
    }
    if (parts.size() == 1) return pattern == text;
    if (text.compare(0, parts.front().size(), parts.front()) != 0) return false;
    size_t pos = parts.front().size();
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        size_t found = text.find(parts[i], pos);
        if (found == std::string::npos) return false;
        pos = found + parts[i].size();
    }
    const std::string& last = parts.back();
    return text.size() >= pos + last.size() &&
           text.compare(text.size() - last.size(), last.size(), last) == 0;
}

// getline yields no empty line after a final newline, so a trailing newline does not add a line. A
// CR before the newline stays in the line.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}
}  // namespace

// Returns an empty string on a match. Otherwise it reports the first differing line, counted from
// 1, with "(end of output)" standing for the side that has run out of lines.
std::string compareOutput(const std::string& expected, const std::string& actual) {
    std::vector<std::string> e = splitLines(expected), a = splitLines(actual);
    size_t n = std::max(e.size(), a.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string* el = i < e.size() ? &e[i] : nullptr;
        const std::string* al = i < a.size() ? &a[i] : nullptr;
        if (el && al && globMatch(*el, *al)) continue;
        std::ostringstream o;
        o << "line " << (i + 1) << " differs\n  expected: " << (el ? *el : "(end of output)")
          << "\n  actual:   " << (al ? *al : "(end of output)");
        return o.str();
    }
    return {};
}

}  // namespace trellis_host
