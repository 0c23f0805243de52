// SEED token decoding: an arbitrary token (terminated, or filling the
// input without one in a buffer of exactly its size), then the round trip:
// a text of up to 16 bytes encrypts to 32 characters that decrypt to it.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "module.h"

using namespace trellis;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::FuzzPlatform platform;
    Module module(platform);
    Security& security = module.security;

    const std::string plain = in.text(16);
    std::string token = in.rest();
    token.push_back('\0');
    auto out = fuzz::exactBuffer(16);
    security.Decrypt_KisaSeed(token.c_str(), out.data());

    // Texts without a zero byte inside round-trip; trailing blanks are cut.
    const std::string text = plain.substr(0, plain.find('\0'));
    auto sealed = fuzz::exactBuffer(33);
    const int32_t n = security.Encrypt_KisaSeed(text.c_str(), sealed.data());
    if (text.empty()) {
        if (n != -1) std::abort();
        return 0;
    }
    if (n != 32) std::abort();
    auto opened = fuzz::exactBuffer(16);
    if (security.Decrypt_KisaSeed(sealed.data(), opened.data()) != 16) std::abort();
    std::string back(opened.data(), 16);
    back = back.substr(0, back.find('\0'));
    while (!back.empty() && back.back() == ' ') back.pop_back();
    std::string expect = text;
    while (!expect.empty() && expect.back() == ' ') expect.pop_back();
    if (back != expect) std::abort();
    return 0;
}
