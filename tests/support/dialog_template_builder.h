// A builder of small classic dialog templates (DS_SETFONT, 8 point "Segoe UI") for tests that
// make dialogs of their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qdwin/windows.h"

namespace qdtest {

// A classic template with DS_SETFONT (8 point "Segoe UI") from a few items.
class TemplateBuilder {
 public:
  TemplateBuilder(DWORD style, short cx, short cy, const std::u16string& title = u"") {
    Dword(style | DS_SETFONT);
    Dword(0);
    count_at_ = bytes_.size();
    Word(0);
    for (short v : {short(0), short(0), cx, cy}) Word(static_cast<WORD>(v));
    Word(0);
    Word(0);
    Text(title);
    Word(8);
    Text(u"Segoe UI");
  }
  TemplateBuilder& Item(WORD id, const std::u16string& cls, DWORD style, short x, short y, short cx, short cy,
                        const std::u16string& text = u"") {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Word(id);
    Text(cls);
    Text(text);
    Word(0);
    ++count_;
    bytes_[count_at_] = static_cast<uint8_t>(count_);
    return *this;
  }
  const DLGTEMPLATE* Get() {
    data_.assign((bytes_.size() + 3) / 4, 0);
    std::memcpy(data_.data(), bytes_.data(), bytes_.size());
    return reinterpret_cast<const DLGTEMPLATE*>(data_.data());
  }

 private:
  void Word(WORD w) {
    bytes_.push_back(static_cast<uint8_t>(w));
    bytes_.push_back(static_cast<uint8_t>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
  }
  void Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> data_;
  size_t count_at_ = 0;
  int count_ = 0;
};

}  // namespace qdtest
