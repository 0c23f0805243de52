// Every CP949 text of the library must be what an encoder makes of its
// readable form; a wrong escaped byte would otherwise go unnoticed.
#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "common/texts.h"

namespace {

// The CP949 form of a UTF-8 text, by the system's own converter: glibc's
// iconv, or Windows' code page 949 (through UTF-16).
std::string toCp949(const std::string& utf8) {
#if defined(_WIN32)
    if (utf8.empty()) return "";
    const int n = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<size_t>(n), L'\0');
    const int w =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, wide.data(), n);
    EXPECT_GT(w, 0) << utf8;
    std::string out(static_cast<size_t>(w) * 2, '\0');
    BOOL defaulted = FALSE;
    const int m = ::WideCharToMultiByte(949, WC_NO_BEST_FIT_CHARS, wide.data(), w, out.data(),
                                        static_cast<int>(out.size()), nullptr, &defaulted);
    EXPECT_GT(m, 0) << utf8;
    EXPECT_FALSE(defaulted) << utf8 << ": a character without a CP949 form";
    out.resize(m > 0 ? static_cast<size_t>(m) : 0);
    return out;
#else
    iconv_t cd = iconv_open("CP949", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<size_t>(-1)) << utf8;
    out.resize(out.size() - ol);
    return out;
#endif
}

struct Text {
    const char* name;
    std::string bytes;
    const char* readable;
};

#define TRELLIS_TEXT_ROW(name, bytes, readable) \
    Text{#name, std::string(bytes, sizeof(bytes) - 1), readable},
const Text kTexts[] = {TRELLIS_TEXTS_ALL(TRELLIS_TEXT_ROW) Text{"end", "", ""}};

TEST(Texts, EveryTextIsTheCp949FormOfItsReadableText) {
    for (const auto& t : kTexts) EXPECT_EQ(t.bytes, toCp949(t.readable)) << t.name;
}

}  // namespace
