// The library's outside boundary: the dynamic symbols it defines are exactly
// the exports of the list, each declared in the public header, and nothing of
// the implementation leaks out. On Linux the symbols come from `nm -D`; on
// Windows from the export table of the loaded trellis.dll.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
// The names of the DLL's export table, as a program that loads it finds them.
std::set<std::string> definedSymbols() {
    std::set<std::string> names;
    HMODULE module = ::LoadLibraryA(TRELLIS_LIBRARY_PATH);
    EXPECT_NE(module, nullptr) << "cannot load " << TRELLIS_LIBRARY_PATH;
    if (module == nullptr) return names;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    EXPECT_NE(dir.Size, 0u) << "no export table";
    if (dir.Size != 0) {
        const auto* exports =
            reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
        const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
        const auto* nameSlots =
            reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
        const auto* functionRvas =
            reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
        std::set<DWORD> named;
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
            names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
            named.insert(nameSlots[i]);
        }
        // Every export has a name: nothing is reachable by ordinal alone. An
        // empty slot of the address table (no function, as lld leaves below
        // the first ordinal) exports nothing.
        for (DWORD slot = 0; slot < exports->NumberOfFunctions; ++slot)
            if (functionRvas[slot] != 0)
                EXPECT_TRUE(named.count(slot) != 0)
                    << "ordinal " << exports->Base + slot << " has no name";
    }
    ::FreeLibrary(module);
    return names;
}
#else
std::set<std::string> definedSymbols() {
    std::set<std::string> names;
    std::string cmd = "nm -D --defined-only '" + std::string(TRELLIS_LIBRARY_PATH) + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string address, type, name;
        if (in >> address >> type >> name)
            names.insert(name);
        else if (std::istringstream(line) >> type >> name)
            names.insert(name);  // no address
    }
    EXPECT_EQ(::pclose(p), 0) << cmd;
    return names;
}
#endif

// The names of the library's export list.
std::set<std::string> listedExports() {
    static const char* const kListed[] = {
#define TRELLIS_EXPORT_FN(part, result, name, ...) #name,
#include "exports/export_list.h"
#undef TRELLIS_EXPORT_FN
    };
    std::set<std::string> names;
    for (const char* name : kListed) EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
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

// The header is written by hand: it must declare exactly the list's exports,
// in the list's order (the types are checked by the compiler, which refuses a
// forwarder whose C function type differs from the header's declaration).
TEST(ExportBoundary, HeaderDeclaresTheListInItsOrder) {
    std::vector<std::string> listed, declared;
#define TRELLIS_EXPORT_FN(part, result, name, ...) listed.push_back(#name);
#include "exports/export_list.h"
#undef TRELLIS_EXPORT_FN
    std::ifstream in(TRELLIS_SOURCE_DIR "/include/trellis/trellis.h");
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::regex decl(R"(TRELLIS_API[^;()]*TRELLIS_CALL\s+(\w+)\s*\()");
    for (std::sregex_iterator it(text.begin(), text.end(), decl), end; it != end; ++it)
        declared.push_back((*it)[1]);
    EXPECT_EQ(declared, listed);
}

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
