// Every CP949 text of the library must be what an encoder makes of its
// readable form; a wrong escaped byte would otherwise go unnoticed.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "common/texts.h"

namespace {

std::string toCp949(const std::string& utf8) {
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
}

struct Text {
    const char* name;
    std::string bytes;
    const char* readable;
};

#define TRELLIS_TEXT_ROW(name, bytes, readable) Text{#name, std::string(bytes, sizeof(bytes) - 1), readable},
const Text kTexts[] = {TRELLIS_TEXTS_ALL(TRELLIS_TEXT_ROW) Text{"end", "", ""}};

TEST(Texts, EveryTextIsTheCp949FormOfItsReadableText) {
    for (const auto& t : kTexts) EXPECT_EQ(t.bytes, toCp949(t.readable)) << t.name;
}

}  // namespace
