#include "io/code_page_text.h"

#include "qdwin/kernel.h"

namespace qd {

bool ConvertToEightBit(const WCHAR* chars, uint32_t n, std::vector<char>* text) {
  text->clear();
  if (n == 0) return true;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  text->resize(static_cast<size_t>(bytes));
  return WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(n), text->data(), bytes, nullptr, nullptr) == bytes;
}

bool ConvertToWide(uint32_t code_page, const uint8_t* bytes, uint32_t n, std::u16string* wide) {
  // One byte gives at most one unit.
  wide->assign(n, u'\0');
  const int units = MultiByteToWideChar(code_page, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(n),
                                        wide->data(), static_cast<int>(n));
  if (units <= 0) return false;
  wide->resize(static_cast<size_t>(units));
  return true;
}

}  // namespace qd
