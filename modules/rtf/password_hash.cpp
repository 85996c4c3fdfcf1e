// The salted scrypt stored form (see password_hash.h).
#include "password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <vector>

namespace rtf {
namespace {

// The interactive-login cost of the scrypt paper: 16 MiB and some tens of milliseconds.
constexpr unsigned kLogN = 14;
// scrypt takes about 128 * N * r bytes: with N = 2^14 and r = 8 that is 128 * 16384 * 8 = 16 MiB.
// These costs shape new forms only; CheckPassword takes its costs from the stored form.
constexpr unsigned kBlockSize = 8;
constexpr unsigned kParallel = 1;
// Parse accepts only a salt and a hash of exactly these lengths, so changing either constant makes
// existing forms fail to verify.
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A stored form may ask for at most this much work: a forged one cannot stall the caller.
constexpr unsigned kMaxLogN = 20;
// OpenSSL refuses costs that need more memory than this, even where Parse lets them through: ln=20
// with r=32 would take 4 GiB.
constexpr uint64_t kMaxMemory = 1ull << 30;
constexpr char kPrefix[] = "$scrypt$";

// The password as it is hashed: its UTF-16 code units, little-endian, so that every
// sequence of units, paired or not, has one exact byte form.
std::vector<unsigned char> PasswordBytes(const char16_t* password, size_t length) {
  std::vector<unsigned char> bytes(length * 2);
  for (size_t i = 0; i < length; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(password[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(password[i] >> 8);
  }
  return bytes;
}

// Making and checking a form both come through here, so a change to the byte form of the password
// would break the forms already stored. The shift needs log_n below 64; Parse holds it to
// kMaxLogN.
bool Derive(const char16_t* password, size_t length, const unsigned char* salt, size_t salt_bytes, unsigned log_n,
            unsigned r, unsigned p, unsigned char* out, size_t out_bytes) {
  std::vector<unsigned char> bytes = PasswordBytes(password, length);
  const uint64_t n = uint64_t{1} << log_n;
  const int ok = EVP_PBE_scrypt(reinterpret_cast<const char*>(bytes.data()), bytes.size(), salt, salt_bytes, n, r, p,
                                kMaxMemory, out, out_bytes);
  // Runs whether or not scrypt succeeded, and before the vector gives its memory back; unlike a
  // plain memset, this call is not optimized away.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return ok == 1;
}

std::string Base64(const unsigned char* data, size_t n) {
  // EVP_EncodeBlock also writes a closing NUL, hence the extra byte: 16 bytes give 24 characters
  // plus the NUL. The resize drops the NUL and the loop then strips "==", leaving 22.
  std::string text(4 * ((n + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(n));
  text.resize(static_cast<size_t>(written));
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

bool FromBase64(const std::string& text, size_t expected, std::vector<unsigned char>* out) {
  std::string padded = text;
  while (padded.size() % 4 != 0) padded.push_back('=');
  std::vector<unsigned char> bytes(padded.size() / 4 * 3 + 1);
  const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(padded.data()),
                                static_cast<int>(padded.size()));
  if (n < 0) return false;
  // The decoder counts padding as data, so it is subtracted: 22 characters are padded to 24,
  // decode to 18 bytes, and 18 - 2 = 16.
  const size_t pad = padded.size() - text.size();
  if (static_cast<size_t>(n) < pad || static_cast<size_t>(n) - pad != expected) return false;
  bytes.resize(expected);
  *out = std::move(bytes);
  return true;
}

bool ReadNumber(const std::string& text, size_t* at, const char* name, unsigned* value) {
  const size_t name_length = std::strlen(name);
  if (text.compare(*at, name_length, name) != 0) return false;
  *at += name_length;
  unsigned v = 0;
  size_t digits = 0;
  // Eight digits keep v at 99999999 or less, so it cannot overflow; a ninth stays unread and fails
  // the caller's next match.
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' && digits < 8) {
    v = v * 10 + static_cast<unsigned>(text[*at] - '0');
    ++*at;
    ++digits;
  }
  if (digits == 0) return false;
  *value = v;
  return true;
}

struct StoredForm {
  unsigned log_n = 0;
  unsigned r = 0;
  unsigned p = 0;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> hash;
};

bool Parse(const std::string& stored, StoredForm* form) {
  size_t at = sizeof(kPrefix) - 1;
  if (stored.compare(0, at, kPrefix) != 0) return false;
  if (!ReadNumber(stored, &at, "ln=", &form->log_n) || !ReadNumber(stored, &at, ",r=", &form->r) ||
      !ReadNumber(stored, &at, ",p=", &form->p)) {
    return false;
  }
  // Checked before any scrypt work starts. The limits must stay at or above kLogN, kBlockSize and
  // kParallel, or HashPassword would write forms that CheckPassword refuses.
  if (form->log_n == 0 || form->log_n > kMaxLogN || form->r == 0 || form->r > 32 || form->p == 0 || form->p > 16) {
    return false;
  }
  if (at >= stored.size() || stored[at] != '$') return false;
  const size_t salt_end = stored.find('$', at + 1);
  if (salt_end == std::string::npos) return false;
  return FromBase64(stored.substr(at + 1, salt_end - at - 1), kSaltBytes, &form->salt) &&
         FromBase64(stored.substr(salt_end + 1), kHashBytes, &form->hash);
}

}  // namespace

std::string HashPassword(const char16_t* password, size_t length) {
  unsigned char salt[kSaltBytes];
  unsigned char hash[kHashBytes];
  if (RAND_bytes(salt, sizeof(salt)) != 1) return {};
  if (!Derive(password, length, salt, sizeof(salt), kLogN, kBlockSize, kParallel, hash, sizeof(hash))) return {};
  std::string stored = std::string(kPrefix) + "ln=" + std::to_string(kLogN) + ",r=" + std::to_string(kBlockSize) +
                       ",p=" + std::to_string(kParallel) + "$" + Base64(salt, sizeof(salt)) + "$" +
                       Base64(hash, sizeof(hash));
  OPENSSL_cleanse(hash, sizeof(hash));
  return stored;
}

bool CheckPassword(const char16_t* password, size_t length, const std::string& stored) {
  StoredForm form;
  if (!Parse(stored, &form)) return false;
  unsigned char hash[kHashBytes];
  if (!Derive(password, length, form.salt.data(), form.salt.size(), form.log_n, form.r, form.p, hash, sizeof(hash))) {
    return false;
  }
  // The comparison takes the same time wherever the first difference lies. Parse has already made
  // sure that form.hash holds kHashBytes bytes.
  const bool same = CRYPTO_memcmp(hash, form.hash.data(), sizeof(hash)) == 0;
  OPENSSL_cleanse(hash, sizeof(hash));
  return same;
}

}  // namespace rtf
