// The library's outside boundary: the dynamic symbols it defines are exactly
// the exports of the list, each declared in the public header, and nothing of
// the implementation leaks out.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> definedSymbols() {
    std::set<std::string> names;
    std::string cmd = "nm -D --defined-only '" + std::string(TRELLIS_LIBRARY_PATH) + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string address, type, name;
        if (in >> address >> type >> name) names.insert(name);
        else if (std::istringstream(line) >> type >> name) names.insert(name);  // no address
    }
    EXPECT_EQ(::pclose(p), 0) << cmd;
    return names;
}

std::set<std::string> listedExports() {
    std::ifstream in(TRELLIS_SOURCE_DIR "/tests/exports.txt");
    std::set<std::string> names;
    for (std::string n; std::getline(in, n);)
        if (!n.empty()) names.insert(n);
    return names;
}

std::set<std::string> declaredExports() {
    std::ifstream in(TRELLIS_SOURCE_DIR "/include/trellis/trellis.h");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    std::regex decl(R"(TRELLIS_API[^;()]*TRELLIS_CALL\s+(\w+)\s*\()");
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), decl), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

std::string join(const std::set<std::string>& s) {
    std::string out;
    for (const auto& n : s) out += " " + n;
    return out;
}

std::set<std::string> minus(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> out;
    for (const auto& n : a)
        if (!b.count(n)) out.insert(n);
    return out;
}

}  // namespace

TEST(ExportBoundary, ListHas164Exports) { EXPECT_EQ(listedExports().size(), 164u); }

TEST(ExportBoundary, NothingOutsideTheListIsExported) {
    std::set<std::string> defined = definedSymbols();
    EXPECT_EQ(minus(defined, listedExports()), std::set<std::string>{})
        << "exported but not in the list:" << join(minus(defined, listedExports()));
}

TEST(ExportBoundary, DefinedExportsAreTheDeclaredOnes) {
    std::set<std::string> defined = definedSymbols(), declared = declaredExports();
    EXPECT_EQ(minus(declared, defined), std::set<std::string>{})
        << "declared in the header but not exported:" << join(minus(declared, defined));
    EXPECT_EQ(minus(defined, declared), std::set<std::string>{})
        << "exported but not declared in the header:" << join(minus(defined, declared));
}

TEST(ExportBoundary, EveryListedExportIsDefined) {
    std::set<std::string> missing = minus(listedExports(), definedSymbols());
    EXPECT_EQ(missing, std::set<std::string>{}) << "not exported:" << join(missing);
}
