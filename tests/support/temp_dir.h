// A temporary folder that stands for a client installation; removed with
// everything in it when the object goes.
#pragma once

#include <string>
#include <vector>

namespace trellis::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "trellis");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The absolute path of rel ('/'-separated) below the folder, with the
    // system's own separator: backslashes on Windows, as a client's paths
    // have them.
    std::string at(const std::string& rel) const;
    // Writes a file below the folder, making its folders first.
    void write(const std::string& rel, const std::string& bytes) const;
    // The whole content of a file below the folder ("" when missing).
    std::string read(const std::string& rel) const;
    bool exists(const std::string& rel) const;
    // The names in a folder below the folder ("" for itself), sorted.
    std::vector<std::string> list(const std::string& rel = "") const;
    void makeDir(const std::string& rel) const;

private:
    std::string path_;
};

}  // namespace trellis::test
