/*
 * Checks the printable verifiers that passwords are tested against, the cleaning of typed
 * passwords and a cache of verifiers. Because of the salt no fixed text can be expected, so the
 * tests make a verifier and then ask whether given passwords match it. The cache is compared with
 * the plain functions in both directions.
 */
#include "formats/password.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

// Accepts 0x21 to 0x7E, so a blank (0x20) fails. An empty string passes, which is why the test
// asserts first that the verifier is not empty.
bool Printable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

TEST(PasswordVerifier, MakeAndCheck) {
  std::string v = MakePasswordVerifier("SECRET99");
  ASSERT_FALSE(v.empty());
  EXPECT_LE(v.size(), kVerifierMaxLength);
  EXPECT_TRUE(Printable(v)) << v;  // no blanks either: the field is blank-padded
  EXPECT_EQ(v.find("SECRET99"), std::string::npos);
  EXPECT_EQ(v.find("SECRET"), std::string::npos);
  EXPECT_TRUE(CheckPasswordVerifier("SECRET99", v));
  EXPECT_FALSE(CheckPasswordVerifier("SECRET98", v));
  EXPECT_FALSE(CheckPasswordVerifier("secret99", v));  // callers upper-case first
  EXPECT_FALSE(CheckPasswordVerifier("", v));
}

TEST(PasswordVerifier, PaddingOfTheRecordFieldIsIgnored) {
  std::string v = MakePasswordVerifier("PW");
  // This needs a verifier of at most 40 characters: for a longer one the unsigned subtraction
  // would wrap to a huge count.
  std::string field = v + std::string(40 - v.size(), ' ');
  EXPECT_TRUE(CheckPasswordVerifier("PW", field));
  EXPECT_TRUE(CheckPasswordVerifier("PW", v + std::string(3, '\0')));
}

TEST(PasswordVerifier, SaltMakesEachVerifierDifferent) {
  std::string a = MakePasswordVerifier("SAME");
  std::string b = MakePasswordVerifier("SAME");
  EXPECT_NE(a, b);
  EXPECT_TRUE(CheckPasswordVerifier("SAME", a));
  EXPECT_TRUE(CheckPasswordVerifier("SAME", b));
}

TEST(PasswordVerifier, TamperedOrMalformedVerifiersMatchNothing) {
  std::string v = MakePasswordVerifier("OPEN");
  for (size_t i = 0; i < v.size(); ++i) {
    std::string t = v;
    // The replacement differs from the old character at each position, since an 'A' becomes 'B'
    // and the rest become 'A'. So no position may be ignored by the check.
    t[i] = t[i] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(CheckPasswordVerifier("OPEN", t)) << "changed position " << i;
  }
  EXPECT_FALSE(CheckPasswordVerifier("OPEN", v.substr(0, v.size() - 1)));
  EXPECT_FALSE(CheckPasswordVerifier("OPEN", v + "A"));
  EXPECT_FALSE(CheckPasswordVerifier("OPEN", ""));
  EXPECT_FALSE(CheckPasswordVerifier("OPEN", "OPEN"));
  // A blank field is not the verifier of an empty password; that one has a real verifier, as the
  // next test shows.
  EXPECT_FALSE(CheckPasswordVerifier("", std::string(40, ' ')));
  EXPECT_FALSE(CheckPasswordVerifier("OPEN", "2" + v.substr(1)));  // unknown tag
}

TEST(PasswordVerifier, EmptyPasswordHasAVerifierToo) {
  std::string v = MakePasswordVerifier("");
  ASSERT_FALSE(v.empty());
  EXPECT_TRUE(CheckPasswordVerifier("", v));
  EXPECT_FALSE(CheckPasswordVerifier("X", v));
}

TEST(PasswordKey, CleansAndUpperCases) {
  EXPECT_EQ(PasswordKey("  secret\t"), "SECRET");
  EXPECT_EQ(PasswordKey(std::string("ab\0cd", 5)), "AB");
  EXPECT_EQ(PasswordKey("Mixed Case 1"), "MIXED CASE 1");
  // The byte 0x84 is outside ASCII and stays as it is, while the letters after it change.
  EXPECT_EQ(PasswordKey("\x84umlaut"), "\x84UMLAUT");
}

TEST(PasswordVerifierCache, OneVerifierPerPasswordAndCachedAnswers) {
  PasswordVerifierCache cache;
  std::string a = cache.Make("ALPHA");
  // Two plain calls would differ by their salt, so an equal result means that the cache kept the
  // first one.
  EXPECT_EQ(cache.Make("ALPHA"), a);
  EXPECT_NE(cache.Make("BETA"), a);
  EXPECT_TRUE(cache.Check("ALPHA", a));
  EXPECT_FALSE(cache.Check("BETA", a));
  EXPECT_FALSE(cache.Check("BETA", a + "  "));  // the same answer for the padded field
  // A verifier made elsewhere is checked for real.
  std::string other = MakePasswordVerifier("ALPHA");
  EXPECT_TRUE(cache.Check("ALPHA", other));
  EXPECT_FALSE(cache.Check("GAMMA", other));
  // What the cache hands out is an ordinary verifier, valid without the cache.
  EXPECT_TRUE(CheckPasswordVerifier("ALPHA", a));
}

}  // namespace
}  // namespace formats
