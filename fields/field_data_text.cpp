/*
 * Turns a field's type data block into zero-terminated text in the caller's buffer. The block
 * stays locked while its bytes are decoded into a local vector; the text is then cut to the
 * buffer.
 */
#include "fields/field_data_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fields/field_data_table.h"
#include "qdwin/kernel.h"

namespace qd {

int GetFieldDataText(const CEditorInstance* instance, uint16_t field_id, WCHAR* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  FieldDataEntry entry{};
  if (!GetFieldDataEntry(instance, field_id, &entry) || entry.type_kind == 0 || entry.type_data == nullptr) return 0;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(entry.type_data));
  if (bytes == nullptr) return 0;
  const uint32_t size = entry.type_size;
  std::vector<WCHAR> text;
  if (size >= 2 && bytes[size - 1] == 0 && bytes[size - 2] == 0) {
    text.resize(size / 2);
    std::memcpy(text.data(), bytes, text.size() * sizeof(WCHAR));
    text.resize(std::char_traits<char16_t>::length(text.data()));
  } else if (size > 0) {
    text.resize(size);
    const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes), static_cast<int>(size), text.data(),
                                      static_cast<int>(size));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    // An 8-bit block may carry its own ending zero, which was converted with the rest; the text
    // stops at the first zero.
    text.resize(std::find(text.begin(), text.end(), WCHAR{0}) - text.begin());
  }
  GlobalUnlock(entry.type_data);
  // One unit is kept for the zero: capacity 4 turns "Total" into "Tot" and returns 3.
  const int length = std::min(static_cast<int>(text.size()), capacity - 1);
  if (length > 0) std::memcpy(buffer, text.data(), static_cast<size_t>(length) * sizeof(WCHAR));
  buffer[length] = 0;
  return length;
}

}  // namespace qd
