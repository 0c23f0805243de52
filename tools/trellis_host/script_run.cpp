/*
 * Runs parsed statements in order against a loaded library. Narration, show, write, env and sleep
 * act directly. A call first looks up its export entry and symbol, then builds one Slot per
 * argument, which owns the memory the export receives. The call is made through the entry, and the
 * runner prints the result, what the export left in buffers, modifiable texts, items and out
 * integers, and then any new debug-file lines. lastText carries the text of the most recently
 * filled buffer from call to call for `last` arguments.
 */
#include "script_run.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include "exports_table.h"
#include "os.h"
#include "text.h"
#include "trellis/trellis.h"

namespace trellis_host {
namespace {

// The memory behind one argument of a call.
struct Slot {
    // This type can differ from the argument's: a `last` argument is stored as Text.
    ArgSpec::Type type = ArgSpec::Type::Null;
    std::unique_ptr<char[]> mem;  // exact size, so that sanitizers see overruns
    size_t size = 0;
    TrellisLinkDataItem item{};
    int32_t outInt = 0;
    int64_t integer = 0;

    // What the export gets: the slot's own memory, or null.
    CallArg arg() {
        // integer is always passed. The pointer is the item, the out integer, or mem, and mem is
        // null for slots that never allocate, such as Null and Integer.
        CallArg a;
        a.integer = integer;
        if (type == ArgSpec::Type::Item)
            a.pointer = &item;
        else if (type == ArgSpec::Type::Out)
            a.pointer = &outInt;
        else
            a.pointer = mem.get();
        return a;
    }
};

// strnlen is bounded by each array's size, so a key or value without a terminating zero is shown
// in full.
std::string renderItem(const TrellisLinkDataItem& item) {
    std::ostringstream o;
    o << "tag=" << item.tag << " mode=" << item.mode << " stamp=" << item.stamp
      << " key=" << renderBuffer(item.key, strnlen(item.key, sizeof item.key))
      << " value=" << renderBuffer(item.value, strnlen(item.value, sizeof item.value));
    return o.str();
}

// For a Char result only 0x21 to 0x7E are shown quoted. Any other byte is shown as a signed
// number, so 0xFF prints "= -1" and a space prints "= 32".
std::string renderResult(Kind kind, const CallResult& r) {
    if (!r.hasValue) return "done";
    if (kind == kinds::Char) {
        unsigned char c = static_cast<unsigned char>(static_cast<char>(r.value));
        if (c > 0x20 && c < 0x7F) return std::string("= '") + static_cast<char>(c) + "'";
        return "= " + std::to_string(static_cast<int>(static_cast<signed char>(c)));
    }
    return "= " + std::to_string(r.value);
}

// Prints the lines the library appended to the debug file since the last call.
class DebugTail {
public:
    // The offset starts at the file's current end, so lines written before the run are never
    // printed. A missing file leaves the offset at 0.
    explicit DebugTail(std::string path) : path_(std::move(path)) {
        if (!path_.empty()) {
            std::ifstream in(path_, std::ios::binary | std::ios::ate);
            if (in) offset_ = static_cast<std::streamoff>(in.tellg());
        }
    }
    // Reads from the saved offset to the end and moves the offset past everything read. A last
    // line without a newline is printed now and is not printed again.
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
        while (std::getline(lines, line))
            out << "  debug: " << renderBuffer(line.data(), line.size()) << "\n";
    }

private:
    std::string path_;
    std::streamoff offset_ = 0;
};

void showFile(const std::string& path, std::ostream& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out << "  (no file " << path << ")\n";
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        // A CR before the newline is dropped, so files with CRLF line ends show no stray \r.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << "  | " << renderLine(line) << "\n";
    }
}

}  // namespace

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
                // The file is truncated and rewritten, and a failure is printed rather than
                // thrown.
                std::ofstream f(st.text, std::ios::binary | std::ios::trunc);
                f << st.args[0].bytes;
                if (!f) out << "  ! cannot write " << st.text << "\n";
                continue;
            }
            case Statement::Type::Env: {
                out << "> " << st.source << "\n";
                size_t eq = st.text.find('=');
                // The parser guarantees an '='. The split is at the first one, so the value may
                // itself contain '='.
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
        // Every call is counted, including one whose export turns out to be missing.
        ++summary.calls;
        out << "> " << st.source << "\n";
        const ExportEntry* entry = findExport(st.text);
        // The symbol is looked up only when a library is loaded and the export is known. Either
        // absence counts as missing.
        void* fn = library != nullptr && entry != nullptr ? os::findSymbol(library, st.text.c_str())
                                                          : nullptr;
        if (fn == nullptr) {
            ++summary.missing;
            out << "  ! " << st.text << " is not in the loaded library\n";
            continue;
        }
        // Statements come from the parser, which checked the arguments
        // against the kinds; one made by hand is checked for its count.
        if (st.args.size() != entry->params.size()) {
            out << "  ! " << st.text << " takes " << entry->params.size() << " arguments ("
                << signatureText(entry->params, entry->result) << ")\n";
            continue;
        }
        // The vector is sized once and never resized, so the pointers taken from its slots below
        // stay valid through the call.
        std::vector<Slot> slots(st.args.size());
        for (size_t i = 0; i < st.args.size(); ++i) {
            const ArgSpec& a = st.args[i];
            Slot& s = slots[i];
            s.type = a.type;
            s.integer = a.integer;
            switch (a.type) {
                case ArgSpec::Type::Last:
                    s.type = ArgSpec::Type::Text;
                    // last gets a copy of lastText with 16 zero bytes after it, the same padding a
                    // quoted text gets.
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
                    // A buffer is exactly its declared size, holds its starting text, and is zero
                    // everywhere else.
                    s.size = a.bufferSize;
                    s.mem.reset(new char[s.size]());
                    std::memcpy(s.mem.get(), a.bytes.data(), a.bytes.size());
                    break;
                case ArgSpec::Type::Item:
                    s.item.tag = a.itemTag;
                    s.item.mode = a.itemMode;
                    // The item starts zeroed, and the parser keeps key and value shorter than
                    // their arrays, so both stay zero-terminated.
                    std::memcpy(s.item.key, a.bytes.data(), a.bytes.size());
                    std::memcpy(s.item.value, a.itemValue.data(), a.itemValue.size());
                    break;
                // Null, Integer and Out slots need no memory of their own.
                default:
                    break;
            }
        }
        std::vector<CallArg> args(slots.size());
        for (size_t i = 0; i < slots.size(); ++i) args[i] = slots[i].arg();
        CallResult r = entry->invoke(fn, args.data());
        out << "  " << renderResult(entry->result, r) << "\n";
        const std::vector<Kind>& params = entry->params;
        int outs = 0;
        for (size_t i = 0; i < slots.size(); ++i) {
            Slot& s = slots[i];
            if (s.type == ArgSpec::Type::Null) continue;
            // Trailing zeros are ignored when deciding between text and hex, so buf(8) filled with
            // "ab" is tested on 2 bytes. lastText is taken only up to the first zero.
            if (params[i] == kinds::Buf) {
                size_t used = s.size;
                while (used > 0 && s.mem[used - 1] == '\0') --used;
                if (looksLikeText(s.mem.get(), used))
                    out << "  buf: " << renderBuffer(s.mem.get(), s.size) << "\n";
                else
                    out << "  buf: hex " << hexBytes(s.mem.get(), used) << "\n";
                lastText.assign(s.mem.get(), strnlen(s.mem.get(), s.size));
            } else if (params[i] == kinds::MText)
                out << "  text: " << renderBuffer(s.mem.get(), strnlen(s.mem.get(), s.size))
                    << "\n";
            else if (params[i] == kinds::Item)
                out << "  item: " << renderItem(s.item) << "\n";
            else if (params[i] == kinds::IntOut)
                out << "  out" << ++outs << ": " << s.outInt << "\n";
        }
        // Debug lines are collected after each call, not after other statements, so lines the
        // library writes during one call are printed under that call.
        debug.print(out);
    }
    return summary;
}

}  // namespace trellis_host
