// A module test for the security services: the Security member of a fresh
// Module, and a login that puts a record into the session block the way the
// intake copies it (the services read nothing that start-up changes).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "support/module_fixture.h"

namespace trellis::test {

class SecurityTest : public ModuleTest {
protected:
    Security& security() { return module->security; }

    void login(const LoginRecord& record) {
        module->session.loadRecord(record.data(), layout::kBlockSize);
    }

    void setRunPath(const std::string& path) { module->session.SetRunPath(path.c_str()); }

    // Debug lines sent since the last call.
    std::vector<std::string> takeDebug() {
        std::vector<std::string> lines;
        lines.swap(platform.debugLines);
        return lines;
    }
};

}  // namespace trellis::test
