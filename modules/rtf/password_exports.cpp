// The module's two exports. Strings cross as zero-terminated UTF-16; the stored form comes
// back in a movable global block that the caller frees.
#include <cstring>
#include <string>

#include "password_hash.h"
#include "qdwin/kernel.h"

namespace {

// Longer texts are refused: a stored form is short, and a password is typed.
constexpr size_t kMaxUnits = 0x8000;

bool Measure(const WCHAR* text, size_t* length) {
  if (text == nullptr) return false;
  size_t n = 0;
  while (text[n] != 0) {
    if (++n > kMaxUnits) return false;
  }
  *length = n;
  return true;
}

HGLOBAL TextBlock(const std::string& ascii) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (ascii.size() + 1) * sizeof(WCHAR));
  if (block == nullptr) return nullptr;
  auto* out = static_cast<WCHAR*>(GlobalLock(block));
  if (out == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  for (size_t i = 0; i < ascii.size(); ++i) out[i] = static_cast<WCHAR>(static_cast<unsigned char>(ascii[i]));
  GlobalUnlock(block);
  return block;
}

}  // namespace

QD_EXPORT HGLOBAL EncryptPassword(const WCHAR* password) {
  size_t length = 0;
  if (!Measure(password, &length)) return nullptr;
  const std::string stored = rtf::HashPassword(password, length);
  return stored.empty() ? nullptr : TextBlock(stored);
}

QD_EXPORT BOOL VerifyPassword(const WCHAR* offered, const WCHAR* stored) {
  size_t offered_length = 0;
  size_t stored_length = 0;
  if (!Measure(offered, &offered_length) || !Measure(stored, &stored_length)) return FALSE;
  std::string form(stored_length, '\0');
  for (size_t i = 0; i < stored_length; ++i) {
    if (stored[i] > 0x7F) return FALSE;  // every stored form is ASCII
    form[i] = static_cast<char>(stored[i]);
  }
  return rtf::CheckPassword(offered, offered_length, form) ? TRUE : FALSE;
}
