/*
 * Makes a uniquely named folder under the system's temporary directory and gives tests paths, file
 * reads and writes, listings and subfolders below it, all built on the path the constructor
 * stores; the destructor removes the whole tree.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace trellis::test {

TempDir::TempDir(const std::string& prefix) {
    // A new folder of a random name: create_directory tells whether it made
    // the folder or found one, so two tests never share a folder.
    static std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path base = fs::temp_directory_path();
    // Up to 100 names are tried before giving up; each suffix is a dash and 12 hex digits of 48
    // random bits, e.g. prefix "trellis" gives "trellis-00ab12cd34ef", which fits the 20-byte
    // buffer.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, "-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        fs::path candidate = base / (prefix + suffix);
        std::error_code ec;
        // The error_code form turns a failure to create into one more attempt rather than an
        // exception.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempDir::~TempDir() {
    // The error_code form keeps the destructor from throwing; if removal fails, the files are left
    // behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::at(const std::string& rel) const {
#if defined(_WIN32)
    std::string native = rel;
    std::replace(native.begin(), native.end(), '/', '\\');
    return path_ + "\\" + native;
#else
    return path_ + "/" + rel;
#endif
}

void TempDir::write(const std::string& rel, const std::string& bytes) const {
    fs::path p = at(rel);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::string& rel) const {
    std::ifstream in(at(rel), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::exists(const std::string& rel) const { return fs::exists(at(rel)); }

std::vector<std::string> TempDir::list(const std::string& rel) const {
    std::vector<std::string> names;
    // An empty rel lists the folder itself; the directory iterator's order is unspecified, hence
    // the sort.
    for (const auto& entry : fs::directory_iterator(rel.empty() ? path_ : at(rel)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void TempDir::makeDir(const std::string& rel) const { fs::create_directories(at(rel)); }

}  // namespace trellis::test
