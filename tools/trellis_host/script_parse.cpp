/*
 * Turns a script's text into Statement values before anything runs. parseScript reads it line by
 * line. It skips blank lines and single-'#' comments and keeps '##' lines as narration. Every
 * other line gets its variables substituted and is dispatched on its first word: show, write, env
 * and sleep are handled inline, and any other word is taken as an export call for parseCall.
 * parseCall reads the arguments with parseArgument until the line ends, then checks their count
 * and, through fits, each one's form against the export's parameter kinds, naming the expected
 * form with kindHelp. Any exception on a line is rethrown as a SyntaxError prefixed with the file
 * name and line number.
 */
#include "script_parse.h"

#include <map>
#include <sstream>
#include <utility>

#include "exports_table.h"
#include "login_description.h"
#include "os.h"
#include "script_lexer.h"
#include "text.h"
#include "trellis/trellis.h"

namespace trellis_host {
namespace {

// A relative path is prefixed with baseDir and '/', so "a.txt" with base "demo" becomes
// "demo/a.txt". An empty path, an absolute path or an empty baseDir leaves the path unchanged.
std::string resolvePath(const std::string& path, const std::string& baseDir) {
    if (path.empty() || os::isAbsolute(path) || baseDir.empty()) return path;
    return baseDir + "/" + path;
}

// Reads one value first. An integer or a quoted text is the argument itself. The words null, out
// and last are keywords. Any other word must open a form (buf, item, login or file) with '('.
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
    // A bare word that is not a keyword and is not followed by '(' is refused here, so a
    // misspelled keyword fails at parse time.
    if (lx.peek() != '(') throw SyntaxError("unknown argument " + w);
    lx.expect('(');
    std::vector<Value> positional;
    std::map<std::string, Value> named;
    // Each entry is either a positional value or NAME=value. peek gives '\0' at the end of the
    // line, which is not ')', so the atEnd test inside the loop is what ends an unclosed form.
    while (lx.peek() != ')') {
        if (lx.atEnd()) throw SyntaxError("missing ')' after " + w + "(");
        Value first = lx.value();
        // Only a bare word followed by '=' names a field. A repeated name keeps its last value,
        // because the map entry is overwritten.
        if (first.kind == Value::Kind::Word && lx.peek() == '=') {
            lx.expect('=');
            named[first.text] = lx.value();
        } else {
            positional.push_back(first);
        }
        // A comma just before ')' is accepted, because the loop condition then ends the loop.
        if (lx.peek() == ',')
            lx.expect(',');
        else if (lx.peek() != ')')
            throw SyntaxError("expected ',' or ')' in " + w + "(...)");
    }
    lx.expect(')');
    // The form's name goes into the error, for example "buf takes an integer" for buf("x").
    auto needText = [&](const Value& val, const char* what) {
        if (val.kind != Value::Kind::Text)
            throw SyntaxError(std::string(what) + " takes a quoted text");
        return val.text;
    };
    auto needInt = [&](const Value& val, const char* what) {
        if (val.kind != Value::Kind::Integer)
            throw SyntaxError(std::string(what) + " takes an integer");
        return val.integer;
    };
    if (w == "buf") {
        if (positional.empty() || positional.size() > 2 || !named.empty())
            throw SyntaxError(
                "buf takes a size and an optional starting text: buf(N) or buf(N, \"text\")");
        int64_t n = needInt(positional[0], "buf");
        // The size may be anything from 0 to 1 << 20 bytes, so buf(0) is allowed.
        if (n < 0 || n > 1 << 20) throw SyntaxError("buf size out of range");
        a.type = ArgSpec::Type::Buffer;
        a.bufferSize = static_cast<size_t>(n);
        if (positional.size() == 2) a.bytes = needText(positional[1], "buf");
        // A starting text exactly as long as the buffer is allowed, so buf(4, "abcd") fills all
        // four bytes and leaves no zero after them.
        if (a.bytes.size() > a.bufferSize)
            throw SyntaxError("buf starting text is longer than the buffer");
        return a;
    }
    if (w == "item") {
        if (!positional.empty())
            throw SyntaxError("item takes named fields: item(key=\"...\", value=\"...\")");
        a.type = ArgSpec::Type::Item;
        // Fields are visited in map order, and any field that is not given keeps ArgSpec's
        // default.
        for (auto& [k, val] : named) {
            if (k == "key")
                a.bytes = needText(val, "key");
            else if (k == "value")
                a.itemValue = needText(val, "value");
            else if (k == "tag")
                a.itemTag = static_cast<int32_t>(needInt(val, "tag"));
            else if (k == "mode")
                a.itemMode = static_cast<int32_t>(needInt(val, "mode"));
            else
                throw SyntaxError("item has no field " + k + " (key, value, tag, mode)");
        }
        // The >= test keeps each field at least one byte shorter than its array, so the
        // zero-initialised item the runner fills always ends in a zero.
        if (a.bytes.size() >= TRELLIS_LINK_KEY_SIZE ||
            a.itemValue.size() >= TRELLIS_LINK_VALUE_SIZE)
            throw SyntaxError("item key and value hold at most 127 bytes");
        return a;
    }
    // login builds a record from a description file, while file passes the file's bytes through
    // unchanged. Both resolve the name against baseDir, and a read failure surfaces as that line's
    // SyntaxError.
    if (w == "login" || w == "file") {
        if (positional.size() != 1 || !named.empty()) throw SyntaxError(w + " takes one file name");
        std::string path = resolvePath(needText(positional[0], w.c_str()), baseDir);
        a.type = ArgSpec::Type::Record;
        if (w == "login") {
            std::vector<char> rec = buildLoginRecordFromFile(path);
            a.bytes.assign(rec.begin(), rec.end());
        } else {
            a.bytes = readFileBytes(path);
        }
        return a;
    }
    throw SyntaxError("unknown argument form " + w + "(...)");
}

// Whether an argument can stand for a parameter of this kind: integers for
// the integer kinds, the matching form (or null) for the pointer kinds.
bool fits(const ArgSpec& a, Kind kind) {
    using T = ArgSpec::Type;
    // The integer kinds accept only Integer arguments, and a character literal such as 'c' counts
    // as one. null is not accepted here, because the null test below is reached only by the
    // pointer kinds.
    switch (kind) {
        case kinds::Int:
        case kinds::UInt:
        case kinds::Size:
        case kinds::ISize:
        case kinds::Char:
            return a.type == T::Integer;
        default:
            break;
    }
    if (a.type == T::Null) return true;  // every pointer kind takes null
    switch (kind) {
        case kinds::Text:
        case kinds::MText:
            // `last` passes for either text kind, because the runner turns it into a text slot
            // holding the most recently filled buffer.
            return a.type == T::Text || a.type == T::Last;
        case kinds::Buf:
            return a.type == T::Buffer;
        case kinds::Item:
            return a.type == T::Item;
        case kinds::Record:
            return a.type == T::Record;
        case kinds::IntOut:
            return a.type == T::Out;
        default:
            return false;  // an account list comes from inside the library only
    }
}

// kinds::List falls into fits' default case, which only null passes, so its help reads "null".
const char* kindHelp(Kind kind) {
    switch (kind) {
        case kinds::Text:
        case kinds::MText:
            return "a quoted text or last";
        case kinds::Buf:
            return "buf(N)";
        case kinds::Item:
            return "item(key=..., value=...)";
        case kinds::Record:
            return "login(\"file\") or file(\"path\")";
        case kinds::IntOut:
            return "out";
        case kinds::List:
            return "null";
        case kinds::Char:
            return "a character 'c' or an integer";
        default:
            return "an integer";
    }
}

// The arguments of a call of the export `name`, checked against the kinds
// of its parameters.
void parseCall(Lexer& lx, const std::string& name, const std::string& baseDir, Statement& st) {
    // The export is looked up before any argument is read, so an unknown name is reported even
    // when its arguments are malformed.
    const ExportEntry* fn = findExport(name);
    if (fn == nullptr) throw SyntaxError("unknown call " + name);
    st.type = Statement::Type::Call;
    st.text = name;
    while (!lx.atEnd()) st.args.push_back(parseArgument(lx, baseDir));
    const std::vector<Kind>& params = fn->params;
    // The count is checked before the kinds. For example, an export with two parameters given one
    // argument reports "takes 2 arguments (signature), got 1".
    if (params.size() != st.args.size())
        throw SyntaxError(name + " takes " + std::to_string(params.size()) + " argument" +
                          (params.size() == 1 ? "" : "s") + " (" +
                          signatureText(params, fn->result) + "), got " +
                          std::to_string(st.args.size()));
    // Stops at the first argument that does not fit and reports its position counting from 1.
    for (size_t i = 0; i < params.size(); ++i)
        if (!fits(st.args[i], params[i]))
            throw SyntaxError(name + " argument " + std::to_string(i + 1) + " must be " +
                              kindHelp(params[i]));
}

}  // namespace

std::vector<Statement> parseScript(const std::string& text, const std::string& fileName,
                                   const Variables& vars, const std::string& baseDir) {
    std::vector<Statement> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        try {
            // A byte-order mark is looked for only on the first line, before trimming.
            if (lineNo == 1) refuseByteOrderMark(raw);
            std::string t = trim(raw);
            // A '#' line is a comment unless it starts with "##", which is narration.
            if (t.empty() || (t[0] == '#' && t.rfind("##", 0) != 0)) continue;
            Statement st;
            st.line = lineNo;
            // source keeps the trimmed line before substitution, and it is what the runner echoes.
            st.source = t;
            if (t.rfind("##", 0) == 0) {
                st.type = Statement::Type::Narration;
                // Narration is taken before substitution, so a ${NAME} in it stays as written.
                st.text = trim(t.substr(2));
                out.push_back(st);
                continue;
            }
            // Substitution happens before lexing, so a variable's value is read as part of the
            // line's syntax.
            std::string line = substitute(t, vars);
            Lexer lx(line);
            std::string name = lx.word();
            if (name == "show") {
                st.type = Statement::Type::Show;
                // The rest of the line is taken verbatim as the file name, without lexing, so it
                // needs no quotes. Backslashes become '/'.
                std::string path = trim(line.substr(lx.pos()));
                if (path.empty()) throw SyntaxError("show needs a file name");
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
                // The path runs up to the first blank or tab, so it cannot contain one, and a
                // quoted text must follow it.
                while (lx.pos() < line.size() && line[lx.pos()] != ' ' && line[lx.pos()] != '\t')
                    lx.advance();
                std::string path = line.substr(b, lx.pos() - b);
                if (path.empty() || lx.peek() != '"')
                    throw SyntaxError("write needs PATH \"text\"");
                for (char& c : path)
                    if (c == '\\') c = '/';
                st.text = resolvePath(path, baseDir);
                st.args.push_back(parseArgument(lx, baseDir));
                if (!lx.atEnd()) throw SyntaxError("text after the end of write");
                out.push_back(st);
                continue;
            }
            if (name == "env") {
                st.type = Statement::Type::Env;
                st.text = trim(line.substr(lx.pos()));
                // NAME=VALUE needs an '=' that is not the first character, while an empty value
                // such as "X=" is accepted. st.text[0] is reached only when find located an '=',
                // so the text is not empty.
                if (st.text.find('=') == std::string::npos || st.text[0] == '=')
                    throw SyntaxError("env needs NAME=VALUE");
                out.push_back(st);
                continue;
            }
            if (name == "sleep") {
                st.type = Statement::Type::Sleep;
                Value v = lx.value();
                // The delay must be an integer from 0 to 60000 with nothing after it.
                if (v.kind != Value::Kind::Integer || v.integer < 0 || v.integer > 60000 ||
                    !lx.atEnd())
                    throw SyntaxError("sleep takes milliseconds, 0 to 60000");
                st.number = v.integer;
                out.push_back(st);
                continue;
            }
            parseCall(lx, name, baseDir, st);
            out.push_back(std::move(st));
        } catch (const std::exception& e) {
            throw SyntaxError(fileName + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
    return out;
}

// The folder is the part before the last separator, or "." when there is none, so "demo/a.txt"
// gives "demo". The caller's variables are copied, so the added SCRIPT_DIR does not reach them and
// overrides any SCRIPT_DIR they give.
std::vector<Statement> parseScriptFile(const std::string& path, const Variables& vars) {
    std::string text = readFileBytes(path);
    std::string dir = ".";
    size_t slash = os::lastSeparator(path);
    if (slash != std::string::npos) dir = path.substr(0, slash);
    Variables v = vars;
    v["SCRIPT_DIR"] = dir;
    return parseScript(text, path, v, dir);
}

}  // namespace trellis_host
