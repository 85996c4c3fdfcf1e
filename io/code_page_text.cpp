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

}  // namespace qd
