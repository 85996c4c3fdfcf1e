// BSTR allocation with the Windows layout: a 4-byte byte length, the characters, then a
// null character. The BSTR points at the first character; the block starts 4 bytes before.
// An odd byte length (SysAllocStringByteLen) is kept exactly and still ends in a null
// character after its last byte.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "qdwin/oleauto.h"

namespace qdwin::kernel {
namespace {

constexpr size_t kPrefix = sizeof(DWORD);
constexpr UINT kMaxBytes = std::numeric_limits<UINT>::max() - 16;

std::byte* BlockOf(BSTR text) { return reinterpret_cast<std::byte*>(text) - kPrefix; }

// A BSTR of byte_length bytes, copied from source when given, zeroed otherwise.
BSTR AllocateBytes(const void* source, UINT byte_length) {
  if (byte_length > kMaxBytes) return nullptr;
  size_t total = kPrefix + byte_length + sizeof(OLECHAR) + 1;  // +1: an odd length still ends in a full null
  auto* block = static_cast<std::byte*>(std::malloc(total));
  if (!block) return nullptr;
  DWORD length = byte_length;
  std::memcpy(block, &length, kPrefix);
  std::byte* characters = block + kPrefix;
  if (source) {
    std::memcpy(characters, source, byte_length);
  } else {
    std::memset(characters, 0, byte_length);
  }
  std::memset(characters + byte_length, 0, sizeof(OLECHAR) + 1);
  return reinterpret_cast<BSTR>(characters);
}

UINT LengthOf(const OLECHAR* text) {
  UINT length = 0;
  while (text[length]) ++length;
  return length;
}

// The new string is made before the old one is freed, so text may point into *string.
INT Replace(BSTR* string, const OLECHAR* text, UINT length) {
  if (!string || length > kMaxBytes / sizeof(OLECHAR)) return FALSE;
  BSTR fresh = AllocateBytes(text, length * sizeof(OLECHAR));
  if (!fresh) return FALSE;
  SysFreeString(*string);
  *string = fresh;
  return TRUE;
}

}  // namespace
}  // namespace qdwin::kernel

using namespace qdwin::kernel;

QDWIN_API BSTR SysAllocString(const OLECHAR* text) {
  return text ? AllocateBytes(text, LengthOf(text) * sizeof(OLECHAR)) : nullptr;
}
QDWIN_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return AllocateBytes(text, length * sizeof(OLECHAR));
}
QDWIN_API BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) { return AllocateBytes(bytes, length); }
QDWIN_API INT SysReAllocString(BSTR* string, const OLECHAR* text) {
  return text ? Replace(string, text, LengthOf(text)) : Replace(string, nullptr, 0);
}
QDWIN_API INT SysReAllocStringLen(BSTR* string, const OLECHAR* text, UINT length) {
  return Replace(string, text, length);
}
QDWIN_API void SysFreeString(BSTR string) {
  if (string) std::free(BlockOf(string));
}
QDWIN_API UINT SysStringLen(BSTR string) {
  return string ? SysStringByteLen(string) / sizeof(OLECHAR) : 0;
}
QDWIN_API UINT SysStringByteLen(BSTR string) {
  if (!string) return 0;
  DWORD length;
  std::memcpy(&length, BlockOf(string), kPrefix);
  return length;
}
