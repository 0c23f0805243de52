// The profile (INI) functions of the platform seam, shared by every backend:
// the Windows profile rules live in one place (here and in ini_file.h), and a
// backend supplies only the file primitives: reading a whole file, and
// rewriting one under a lock between processes with an atomic replacement.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace trellis {

class ProfilePlatform : public Platform {
public:
    uint32_t iniGetString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size, const char* file) override;
    int32_t iniGetInt(const char* section, const char* key, int32_t def,
                      const char* file) override;
    bool iniWriteString(const char* section, const char* key, const char* value,
                        const char* file) override;

protected:
    // Rewrites the file at path: locks it against the other writers of every
    // process, reads it ("" when empty), hands the content and whether the
    // file had any to edit, and replaces the file with edit's result in one
    // step, so that a reader sees the old content or the new, never a mix.
    // A missing file is created only when create is true; a missing file
    // that is not to be created counts as done. False when the file could
    // not be read, written or replaced (the old file is then left whole).
    virtual bool rewriteFile(const char* path, bool create,
                             const std::function<std::string(const std::string& text, bool existed)>& edit) = 0;
};

}  // namespace trellis
