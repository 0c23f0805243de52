// A test fixture with a fresh Module over a TestPlatform and a temporary
// client installation set as its run path.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "module.h"
#include "support/login_record.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace trellis::test {

class ModuleTest : public ::testing::Test {
protected:
    ModuleTest() : module(std::make_unique<Module>(platform)) {
        module->session.SetRunPath(install.path().c_str());
        platform.exePath = install.at("bin/host.exe");
    }

    TempDir install{"trellis-install"};
    TestPlatform platform;
    std::unique_ptr<Module> module;
};

}  // namespace trellis::test
