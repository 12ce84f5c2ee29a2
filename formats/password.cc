/*
 * Makes and checks password verifiers, and remembers results so that the slow hash runs less
 * often. Making one draws a salt, hashes the password with it and encodes both as text; checking
 * decodes the text, hashes the given password with the salt found there and compares. Both hash
 * the password exactly as handed in, so it has to go through PasswordKey first. A failure at any
 * step gives an empty verifier or a false answer.
 */
#include "formats/password.h"

#include <sodium.h>

#include <array>
#include <cstring>

#include "formats/field.h"

namespace formats {
namespace {

constexpr char kTag = '1';  // Argon2id v1.3, interactive ops and memory limits
constexpr size_t kStoredSaltBytes = 12;
constexpr size_t kHashBytes = 16;
// 28 bytes encode to 38 characters, nine groups of four and two for the last byte; with the tag
// that makes 39, within kVerifierMaxLength.
constexpr size_t kPayloadBytes = kStoredSaltBytes + kHashBytes;
// Part of each salt but not stored, so changing a byte here makes all existing verifiers fail.
constexpr unsigned char kSaltSuffix[4] = {'Z', 'O', 'V', '1'};
static_assert(kStoredSaltBytes + sizeof(kSaltSuffix) == crypto_pwhash_SALTBYTES);
static_assert(kHashBytes >= crypto_pwhash_BYTES_MIN);
constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

bool SodiumReady() {
  // sodium_init is safe to call repeatedly; it does its work once.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The same password and stored salt give the same hash, which is what checking relies on. False
// means that the hash could not be computed, and out must not be used then.
bool Hash(std::string_view password, const unsigned char* storedSalt,
          unsigned char (&out)[kHashBytes]) {
  unsigned char salt[crypto_pwhash_SALTBYTES];
  std::memcpy(salt, storedSalt, kStoredSaltBytes);
  std::memcpy(salt + kStoredSaltBytes, kSaltSuffix, sizeof(kSaltSuffix));
  const std::string text(password);  // never a null pointer, also when empty
  return crypto_pwhash(out, kHashBytes, text.c_str(), text.size(), salt,
                       crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

std::string_view TrimPadding(std::string_view v) {
  auto pad = [](char c) { return c == ' ' || c == '\0'; };
  while (!v.empty() && pad(v.front())) v.remove_prefix(1);
  while (!v.empty() && pad(v.back())) v.remove_suffix(1);
  return v;
}

}  // namespace

std::string PasswordKey(std::string_view password) {
  size_t nul = password.find('\0');
  if (nul != std::string_view::npos) password = password.substr(0, nul);
  std::string text(password);
  for (char& c : text) {
    // Comes before the trimming below, so that TABs at the ends are removed as well: TAB, "abc",
    // blank gives "ABC".
    if (c == '\t') c = ' ';
    c = UpperAsciiChar(c);
  }
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string MakePasswordVerifier(std::string_view password) {
  if (!SodiumReady()) return {};
  unsigned char payload[kPayloadBytes];
  // The salt fills the first 12 bytes of the payload and the hash goes behind it;
  // CheckPasswordVerifier splits it at the same place.
  randombytes_buf(payload, kStoredSaltBytes);
  unsigned char hash[kHashBytes];
  if (!Hash(password, payload, hash)) return {};
  std::memcpy(payload + kStoredSaltBytes, hash, kHashBytes);
  char encoded[sodium_base64_ENCODED_LEN(kPayloadBytes, kVariant)];
  sodium_bin2base64(encoded, sizeof(encoded), payload, kPayloadBytes, kVariant);
  std::string verifier = std::string(1, kTag) + encoded;
  sodium_memzero(hash, sizeof(hash));
  return verifier;
}

bool CheckPasswordVerifier(std::string_view password, std::string_view verifier) {
  verifier = TrimPadding(verifier);
  // The lower bound also protects the access to the first character, as an all-blank field is
  // empty after trimming.
  if (verifier.size() < 2 || verifier.size() > kVerifierMaxLength || verifier[0] != kTag)
    return false;
  if (!SodiumReady()) return false;
  std::string encoded(verifier.substr(1));
  unsigned char payload[kPayloadBytes];
  size_t decoded = 0;
  const char* end = nullptr;
  // With no characters to ignore, a blank inside the text is an error. The buffer holds exactly 28
  // bytes, so longer data fails, while the count catches shorter data and end catches an unread
  // rest.
  if (sodium_base642bin(payload, sizeof(payload), encoded.data(), encoded.size(), nullptr, &decoded,
                        &end, kVariant) != 0 ||
      decoded != kPayloadBytes || end != encoded.data() + encoded.size())
    return false;
  // The canonical text only: a verifier whose last character carries stray
  // bits decodes to the same bytes but is not one this module wrote.
  char canonical[sodium_base64_ENCODED_LEN(kPayloadBytes, kVariant)];
  sodium_bin2base64(canonical, sizeof(canonical), payload, kPayloadBytes, kVariant);
  if (encoded != canonical) return false;
  unsigned char hash[kHashBytes];
  if (!Hash(password, payload, hash)) return false;
  // sodium_memcmp takes the same time wherever the bytes differ, unlike memcmp.
  bool match = sodium_memcmp(hash, payload + kStoredSaltBytes, kHashBytes) == 0;
  sodium_memzero(hash, sizeof(hash));
  return match;
}

std::string PasswordVerifierCache::Make(std::string_view password) {
  std::string key(password);
  auto it = made_.find(key);
  if (it != made_.end()) return it->second;
  std::string verifier = MakePasswordVerifier(password);
  // A failed attempt is not kept, so the next call for this password tries again.
  if (!verifier.empty()) {
    made_.emplace(key, verifier);
    // A verifier made here is known to match, which spares Check a second hash.
    checked_[{key, verifier}] = true;
  }
  return verifier;
}

bool PasswordVerifierCache::Check(std::string_view password, std::string_view verifier) {
  // The key uses the trimmed verifier, so the padded field and the bare text share one answer.
  // Mismatches are kept too.
  std::pair<std::string, std::string> key{std::string(password),
                                          std::string(TrimPadding(verifier))};
  auto it = checked_.find(key);
  if (it != checked_.end()) return it->second;
  bool match = CheckPasswordVerifier(password, verifier);
  checked_.emplace(std::move(key), match);
  return match;
}

}  // namespace formats
