// The password verifier of a class-1 directory record: a salted, slow
// one-way hash of the password (Argon2id through libsodium's crypto_pwhash,
// interactive-login parameters) kept as printable text of at most 40
// characters together with its salt and a tag naming algorithm and
// parameters.  The index builder writes it, the request processor checks a
// caller's password against it.
//
// Form: "1" + URL-safe base64 without padding of 12 salt bytes followed by
// 16 hash bytes (39 characters).  The 16-byte salt the hash takes is the 12
// stored bytes followed by the 4 bytes "ZOV1".
//
// The password handed in is already cleaned and upper-cased (PasswordKey).
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace formats {

inline constexpr size_t kVerifierMaxLength = 40;

// The form both programs hash: cut before the first NUL, TAB as blank, blanks
// at both ends removed, letters a-z upper-cased.
std::string PasswordKey(std::string_view password);

// A new verifier with a fresh random salt; empty when the hash could not be
// computed (out of memory), which no password matches.
std::string MakePasswordVerifier(std::string_view password);
// True when the password matches the verifier.  Blanks and NULs around the
// verifier (the padding of its record field) are ignored; a verifier that is
// malformed or has another tag matches nothing.
bool CheckPasswordVerifier(std::string_view password, std::string_view verifier);

// The same with results kept for the run: one verifier per password (so the
// directories of one password share it and it is hashed once), and one
// answer per password and verifier.  Keep one instance in the run-wide state.
class PasswordVerifierCache {
 public:
  std::string Make(std::string_view password);
  bool Check(std::string_view password, std::string_view verifier);

 private:
  std::map<std::string, std::string> made_;
  std::map<std::pair<std::string, std::string>, bool> checked_;
};

}  // namespace formats
