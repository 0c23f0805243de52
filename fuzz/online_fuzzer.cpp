// The overseas online check: an arbitrary online list (stored, read back
// with counts the input picks) and arbitrary item codes checked against it.
#include <vector>

#include "fuzz_support.h"
#include "module.h"

using namespace trellis;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::FuzzPlatform platform;
    Module module(platform);
    Bookkeeping& books = module.bookkeeping;

    std::string list = in.text(255) + in.text(255);
    list.push_back('\0');
    books.SetYRDOnline(list.data());
    for (int i = 0; i < 3; ++i) {
        const int32_t count = static_cast<int32_t>(in.u32() % 1024) - 8;
        auto buf = fuzz::exactBuffer(count > 0 ? static_cast<size_t>(count) + 1 : 1);
        books.GetYRDOnline(buf.data(), count);
    }
    while (!in.empty()) {
        std::string code = in.text(40);
        code.push_back('\0');
        books.CheckYRDOnline(code.c_str());
    }
    return 0;
}
