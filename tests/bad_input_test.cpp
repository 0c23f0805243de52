// The C boundary's bad inputs for every export, through the built library:
// null for every pointer, size 0 with a one-byte buffer, texts and link data
// items without a terminator inside their width, and extreme integers; once
// before and once after intake. Nothing may crash (the sanitizer build
// checks every byte read and written), and a call whose pointers are all
// null does nothing: it returns 0 or -1, or nothing.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "exports_table.h"
#include "os.h"
#include "script_run.h"

namespace {

using trellis_host::ArgSpec;
using trellis_host::Kind;
using trellis_host::Statement;
namespace kinds = trellis_host::kinds;

enum class Variant { Null, Unterminated, Empty };

bool isPointer(Kind kind) {
    return kind == kinds::Text || kind == kinds::MText || kind == kinds::Buf ||
           kind == kinds::Item || kind == kinds::Record || kind == kinds::IntOut ||
           kind == kinds::List;
}

// sized: the buffer is followed by its size argument (which is 0 here); a
// buffer without one must hold the fixed width its export writes, which the
// header gives, so it gets more than any of them.
ArgSpec argument(Kind kind, Variant v, int32_t integer, bool sized) {
    ArgSpec a;
    using T = ArgSpec::Type;
    if (!isPointer(kind)) {
        a.type = T::Integer;
        // Sizes are 0: every buffer below is one byte.
        a.integer = (kind == kinds::Size || kind == kinds::ISize) ? 0 : integer;
        return a;
    }
    if (v == Variant::Null || kind == kinds::List || kind == kinds::Record) return a;  // null
    if (kind == kinds::Text || kind == kinds::MText) {
        a.type = T::Text;
        // Longer than every field: no terminator inside any width.
        a.bytes = v == Variant::Unterminated ? std::string(300, 'A') : "";
    } else if (kind == kinds::Buf) {
        a.type = T::Buffer;
        a.bufferSize = sized ? 1 : 16384;
    } else if (kind == kinds::Item) {
        a.type = T::Item;
        if (v == Variant::Unterminated) {
            a.bytes = std::string(128, 'K');
            a.itemValue = std::string(128, 'V');
        }
    } else if (kind == kinds::IntOut) {
        a.type = T::Out;
    }
    return a;
}

// Calls the export and returns what the runner printed as its result.
std::string call(void* library, const Statement& st) {
    std::ostringstream out;
    trellis_host::runStatements({st}, library, "", out);
    const std::string text = out.str();
    const size_t at = text.find("\n  ");
    return at == std::string::npos ? "" : text.substr(at + 3, text.find('\n', at + 3) - at - 3);
}

void sweep(void* library, const char* phase) {
    // Exports that end the session or change process-wide settings in ways
    // that would hide later calls' behaviour still take part: each call is
    // independent of the others' results.
    for (Variant v : {Variant::Null, Variant::Unterminated, Variant::Empty}) {
        for (int32_t integer : {0, -1, INT32_MIN, INT32_MAX}) {
            for (const auto& e : trellis_host::exportTable()) {
                const std::vector<Kind>& params = e.params;
                // A positive integer can be an index or kind that makes an
                // export write a whole field into the one-byte buffer: the
                // caller's side of the contract; only buffer-less exports
                // take it.
                bool hasBuffer = false;
                for (Kind k : params) hasBuffer = hasBuffer || k == kinds::Buf;
                if (integer == INT32_MAX && hasBuffer && v != Variant::Null) continue;
                Statement st;
                st.type = Statement::Type::Call;
                st.text = e.name;
                st.source = e.name;
                bool anyPointer = false;
                for (size_t i = 0; i < params.size(); ++i) {
                    const bool sized = i + 1 < params.size() && (params[i + 1] == kinds::Size ||
                                                                 params[i + 1] == kinds::ISize);
                    st.args.push_back(argument(params[i], v, integer, sized));
                    anyPointer = anyPointer || isPointer(params[i]);
                }
                const std::string result = call(library, st);
                // GetTrCallCount with size 0 gives the report's length,
                // which is how a caller learns the size it needs.
                if (v == Variant::Null && anyPointer && std::string(e.name) != "GetTrCallCount") {
                    EXPECT_TRUE(result == "= 0" || result == "= -1" || result == "done")
                        << phase << ": " << e.name << "(null...) gave " << result;
                }
            }
        }
    }
}

TEST(BadInput, EveryExportBeforeAndAfterIntake) {
    std::string error;
    void* library = trellis_host::os::loadLibrary(TRELLIS_LIBRARY_PATH, error);
    ASSERT_NE(library, nullptr) << error;

    sweep(library, "before intake");

    Statement intake;
    intake.type = Statement::Type::Call;
    intake.text = intake.source = "SetSharedMemDataV2";
    ArgSpec record;
    record.type = ArgSpec::Type::Record;
    record.bytes = std::string(9165, '\0');
    record.bytes.replace(242, 3, "000");
    intake.args.push_back(record);
    EXPECT_EQ(call(library, intake), "= 1");

    sweep(library, "after intake");
}

}  // namespace
