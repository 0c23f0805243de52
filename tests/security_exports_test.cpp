// The security exports through the real C boundary of the built library:
// null arguments give the "nothing done" results, and before any intake the
// services answer without a session.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "support/loaded_library.h"

namespace {

class SecurityExports : public trellis::test::LibraryTest {};

TEST_F(SecurityExports, NullArgumentsDoNothing) {
    char buf[40];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(Encrypt_KisaSeed))(nullptr, buf), -1);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(Encrypt_KisaSeed))("A", nullptr), -1);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(Decrypt_KisaSeed))(nullptr, buf), -1);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(Decrypt_KisaSeed))("41", nullptr), -1);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(fn(TRELLIS_EXPORTED(SecureErase))(nullptr), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(EncryptDRM))(nullptr), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(IsIniCheck))(nullptr), 0);
    fn(TRELLIS_EXPORTED(SaveLogFile))(nullptr, 100);
}

TEST_F(SecurityExports, BeforeIntakeTheSessionServicesAnswerZero) {
    EXPECT_EQ(fn(TRELLIS_EXPORTED(IsProdServer))(), 0);
    fn(TRELLIS_EXPORTED(SetOrderPwdLockCount))(3);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(GetOrderPwdLockCount))(), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(GetMaxLockCount))(), 5);
    char token[40] = {};
    EXPECT_EQ(fn(TRELLIS_EXPORTED(Encrypt_KisaSeed))("early", token), 32);
    EXPECT_EQ(std::strlen(token), 32u);
}

}  // namespace
