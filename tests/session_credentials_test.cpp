// Credential fields: scrambled in the block after start-up, plain in the
// caller's buffer; setters that only fill an empty field; the hashed
// passwords kept plain; the only-for-inquiry flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/module_fixture.h"
#include "support/session_buffers.h"

namespace trellis::test {
namespace {

namespace L = layout;

using Getter = int32_t (Session::*)(char*, uint32_t);

std::string scrambled(std::string s) {
    scramble(s.data(), s.size());
    return s;
}

// Each credential test builds a fresh module from the fixture and logs in through the full intake,
// which must report 1 before any field is read.
class CredentialsTest : public ModuleTest {
protected:
    Session& session() { return module->session; }
    void login(const LoginRecord& r) { ASSERT_EQ(module->intake.SetSharedMemDataV2(r.data()), 1); }
    // Reads the field's raw block bytes at full width, padding included, so the test sees how the
    // block stores a value rather than what a getter hands out.
    std::string fieldBytes(FieldSpec f) {
        return std::string(reinterpret_cast<const char*>(session().field(f)), f.width);
    }
};

// Pairs each getter with the field it reads and whether start-up leaves that field scrambled in
// the block, so one loop can check every getter.
struct SizedGetter {
    const char* name;
    Getter get;
    FieldSpec field;
    bool heldScrambled;
};

// Six entries are held scrambled and the two hashed passwords are held plain; JuminNum and
// JuminNumForInquiry read the same field.
const SizedGetter kGetters[] = {
    {"UserPassword", &Session::GetUserPassword, L::kUserPassword, true},
    {"OrderPassword", &Session::GetOrderPassword, L::kOrderPassword, true},
    {"UserIDName", &Session::GetUserIDName, L::kUserIdName, true},
    {"JuminNum", &Session::GetJuminNum, L::kJuminNum, true},
    {"JuminNumForInquiry", &Session::GetJuminNumForInquiry, L::kJuminNum, true},
    {"CertPassword", &Session::GetCertPassword, L::kCertPassword, true},
    {"HashUserPassword", &Session::GetHashUserPassword, L::kHashUserPassword, false},
    {"HashOrderPassword", &Session::GetHashOrderPassword, L::kHashOrderPassword, false},
};

// Each field is filled to its full width with text seeded by its own offset, so neighbouring
// fields hold different text and a getter that read the wrong field would fail.
TEST_F(CredentialsTest, GettersHandOutThePlainTextAtEverySize) {
    LoginRecord r;
    for (const auto& g : kGetters)
        r.setText(g.field, fullText(g.field.width, static_cast<int>(g.field.offset)));
    login(r);
    for (const auto& g : kGetters) {
        const std::string plain = fullText(g.field.width, static_cast<int>(g.field.offset));
        // How the block holds it after start-up.
        EXPECT_EQ(fieldBytes(g.field), g.heldScrambled ? scrambled(plain) : plain) << g.name;
        // Sizes run from 0 to width + 1, and the getter returns min(size, width): for the 16-byte
        // user password, size 10 gives 10 bytes and size 17 gives 16.
        for (uint32_t size = 0; size <= g.field.width + 1; ++size) {
            ExactBuffer buf(size);
            const uint32_t n = size < g.field.width ? size : g.field.width;
            EXPECT_EQ((session().*g.get)(buf.data(), size), static_cast<int32_t>(n))
                << g.name << " size " << size;
            EXPECT_EQ(buf.first(n), plain.substr(0, n)) << g.name << " size " << size;
        }
        // The block is never unscrambled in place.
        EXPECT_EQ(fieldBytes(g.field), g.heldScrambled ? scrambled(plain) : plain) << g.name;
    }
}

// A three-letter password in a 16-byte field has 13 zero bytes behind it; the expected block bytes
// are the three letters scrambled on their own followed by those zeros unchanged.
TEST_F(CredentialsTest, ShortPasswordKeepsItsPaddingAndRefusesAnotherSet) {
    LoginRecord r;
    r.setText(L::kUserPassword, "abc");
    login(r);
    EXPECT_EQ(fieldBytes(L::kUserPassword), scrambled("abc") + std::string(13, '\0'));
    EXPECT_NE(fieldBytes(L::kUserPassword).substr(0, 3), "abc");
    std::vector<char> out(17, 0);
    // The getter returns 3, the length of the text, not the field's width of 16.
    EXPECT_EQ(session().GetUserPassword(out.data(), 17), 3);
    EXPECT_STREQ(out.data(), "abc");
    // The field already holds a value, so the filling setter refuses with -1 and leaves the stored
    // bytes as they were.
    EXPECT_EQ(session().SetUserPassword("xyz"), -1);
    EXPECT_EQ(fieldBytes(L::kUserPassword), scrambled("abc") + std::string(13, '\0'));
}

TEST_F(CredentialsTest, SettersFillAnEmptyFieldOnce) {
    struct Case {
        const char* name;
        int32_t (Session::*set)(const char*);
        Getter get;
        FieldSpec field;
        bool heldScrambled;
    };
    const Case cases[] = {
        {"UserPassword", &Session::SetUserPassword, &Session::GetUserPassword, L::kUserPassword,
         true},
        {"OrderPassword", &Session::SetOrderPassword, &Session::GetOrderPassword, L::kOrderPassword,
         true},
        {"UserHashPassword", &Session::SetUserHashPassword, &Session::GetHashUserPassword,
         L::kHashUserPassword, false},
    };
    // An empty record leaves all three fields empty, which is what lets the first set succeed.
    login(LoginRecord());
    for (const auto& c : cases) {
        // The first value is four characters longer than the field, so only its first width
        // characters are kept, and the getter then returns the full width.
        const std::string first = fullText(c.field.width + 4, 2);  // longer than the field
        const std::string kept = first.substr(0, c.field.width);
        EXPECT_EQ((session().*c.set)(first.c_str()), 1) << c.name;
        EXPECT_EQ(fieldBytes(c.field), c.heldScrambled ? scrambled(kept) : kept) << c.name;
        // Once the field holds a value, a second set returns -1 whatever the new value is.
        EXPECT_EQ((session().*c.set)("other"), -1) << c.name;
        std::vector<char> out(c.field.width + 1, 0);
        EXPECT_EQ((session().*c.get)(out.data(), static_cast<uint32_t>(out.size())),
                  static_cast<int32_t>(c.field.width))
            << c.name;
        EXPECT_EQ(std::string(out.data()), kept) << c.name;
    }
}

// Unlike the filling setters, these two may be called again and again; each call replaces the
// whole field and stores the new value scrambled.
TEST_F(CredentialsTest, ReplacingSettersScrambleTheNewValue) {
    struct Case {
        const char* name;
        int32_t (Session::*set)(const char*);
        Getter get;
        FieldSpec field;
    };
    const Case cases[] = {
        {"JuminNum", &Session::SetJuminNum, &Session::GetJuminNumForInquiry, L::kJuminNum},
        {"UserIDName", &Session::SetUserIDName, &Session::GetUserIDName, L::kUserIdName},
    };
    LoginRecord r;
    r.setText(L::kJuminNum, "8001011234567").setText(L::kUserIdName, "hong gildong");
    login(r);
    for (const auto& c : cases) {
        // One value is short and has a space inside it, and the other is two characters longer
        // than the field, which covers both padding and cutting.
        for (const std::string& value : {std::string("k1 2"), fullText(c.field.width + 2, 5)}) {
            const std::string kept = value.substr(0, c.field.width);
            EXPECT_EQ((session().*c.set)(value.c_str()), 1) << c.name;
            // The expected block bytes are the kept text padded with zeros to the field's width,
            // and the whole padded width is scrambled.
            std::string expect = kept + std::string(c.field.width - kept.size(), '\0');
            EXPECT_EQ(fieldBytes(c.field), scrambled(expect)) << c.name;
            std::vector<char> out(c.field.width + 1, 0);
            EXPECT_EQ((session().*c.get)(out.data(), static_cast<uint32_t>(out.size())),
                      static_cast<int32_t>(kept.size()))
                << c.name;
            EXPECT_EQ(std::string(out.data()), kept) << c.name;
        }
    }
}

// After start-up scrambles the order password, the space at index 2 is still a space in the block,
// and the getter returns it inside the five characters.
TEST_F(CredentialsTest, SpaceInsidePasswordStaysInPlace) {
    login(LoginRecord().setText(L::kOrderPassword, "ab cd"));
    EXPECT_EQ(session().field(L::kOrderPassword)[2], ' ');
    std::vector<char> out(9, 0);
    EXPECT_EQ(session().GetOrderPassword(out.data(), 9), 5);
    EXPECT_STREQ(out.data(), "ab cd");
}

// With the flag set to 1, the ordinary getter returns 0 and leaves its buffer all 'Q', while the
// inquiry getter still hands out all 13 digits.
TEST_F(CredentialsTest, OnlyForInquiryHidesTheNumberFromTheOrdinaryGetter) {
    login(LoginRecord().setText(L::kJuminNum, "8001011234567"));
    session().SetOnlyForInquiry(1);
    ExactBuffer hidden(14);
    EXPECT_EQ(session().GetJuminNum(hidden.data(), 14), 0);
    EXPECT_EQ(hidden.first(14), std::string(14, 'Q'));
    std::vector<char> out(14, 0);
    EXPECT_EQ(session().GetJuminNumForInquiry(out.data(), 14), 13);
    EXPECT_STREQ(out.data(), "8001011234567");

    session().SetOnlyForInquiry(0);
    // The buffer is cleared before it is used again, so STREQ sees only what the second call
    // writes.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(session().GetJuminNum(out.data(), 14), 13);
    EXPECT_STREQ(out.data(), "8001011234567");
}

// The DN getter takes no size: it writes all 256 bytes unscrambled, including the zero padding,
// and a null buffer must simply be ignored.
TEST_F(CredentialsTest, CertificateDnIsHandedOutWholeAndUnscrambled) {
    std::string dn = "cn=Hong,ou=PERSONAL,o=Bank";
    LoginRecord r;
    r.setText(L::kCertDn, dn);
    login(r);
    EXPECT_EQ(fieldBytes(L::kCertDn), scrambled(dn + std::string(256 - dn.size(), '\0')));
    ExactBuffer buf(256);
    session().GetCertDnInfo(buf.data());
    EXPECT_EQ(buf.first(256), dn + std::string(256 - dn.size(), '\0'));
    session().GetCertDnInfo(nullptr);
}

// The 45-byte buffer is zeroed before the 4-byte hash is copied in, so the 41 bytes behind it read
// as zero rather than 'Q'.
TEST_F(CredentialsTest, HashOrderPasswordClearsTheBufferFirst) {
    login(LoginRecord().setText(L::kHashOrderPassword, "h4sh"));
    ExactBuffer buf(45);
    EXPECT_EQ(session().GetHashOrderPassword(buf.data(), 45), 4);
    EXPECT_EQ(buf.first(45), "h4sh" + std::string(41, '\0'));

    // A full-width hash is ended by the cleared byte behind it.
    login(LoginRecord().setText(L::kHashOrderPassword, fullText(44, 1)));
    ExactBuffer full(45);
    EXPECT_EQ(session().GetHashOrderPassword(full.data(), 45), 44);
    EXPECT_EQ(full[44], '\0');
}

// Taking in the same unchanged record twice gives plain text both times, so each intake scrambles
// freshly from the record and never scrambles the previous block's already scrambled bytes again.
TEST_F(CredentialsTest, SecondIntakeOfTheSameRecordScramblesOnce) {
    LoginRecord r;
    r.setText(L::kUserPassword, "secret1").setText(L::kCertPassword, "certpw");
    for (int i = 0; i < 2; ++i) {
        login(r);
        std::vector<char> out(33, 0);
        // The buffer has 33 bytes but only 17 are offered, which is the password's width plus one.
        EXPECT_EQ(session().GetUserPassword(out.data(), 17), 7);
        EXPECT_STREQ(out.data(), "secret1");
        std::fill(out.begin(), out.end(), 0);
        EXPECT_EQ(session().GetCertPassword(out.data(), 33), 6);
        EXPECT_STREQ(out.data(), "certpw");
    }
}

// Before any intake there is no block: every getter returns 0, even with a null buffer, every
// setter returns 0, and the DN buffer keeps its 'Q' fill.
TEST_F(CredentialsTest, BeforeIntakeNothingIsHandedOutOrStored) {
    for (const auto& g : kGetters) {
        ExactBuffer buf(g.field.width + 1);
        EXPECT_EQ((session().*g.get)(buf.data(), buf.size()), 0) << g.name;
        EXPECT_EQ((session().*g.get)(nullptr, 10), 0) << g.name;
    }
    EXPECT_EQ(session().SetUserPassword("a"), 0);
    EXPECT_EQ(session().SetOrderPassword("a"), 0);
    EXPECT_EQ(session().SetUserHashPassword("a"), 0);
    EXPECT_EQ(session().SetJuminNum("a"), 0);
    EXPECT_EQ(session().SetUserIDName("a"), 0);
    EXPECT_EQ(session().GetOrderPasswordLen(), 0);
    ExactBuffer dn(256);
    session().GetCertDnInfo(dn.data());
    EXPECT_EQ(dn.first(256), std::string(256, 'Q'));
    // None of the calls above creates the block as a side effect.
    EXPECT_FALSE(session().hasBlock());
}

TEST_F(CredentialsTest, NullValuesAreRefusedWithoutChange) {
    login(LoginRecord());
    EXPECT_EQ(session().SetUserPassword(nullptr), 0);
    EXPECT_EQ(session().SetJuminNum(nullptr), 0);
    // Returning 1 here rather than -1 shows that the refused null set left the field empty.
    EXPECT_EQ(session().SetUserPassword("pw"), 1);  // the field is still empty
}

}  // namespace
}  // namespace trellis::test
