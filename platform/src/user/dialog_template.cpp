// The reader walks the template with a bounded cursor; a template that ends early is refused.
#include "user/dialog_template.h"

#include <cstring>

namespace qdwin::user {
namespace {

class Cursor {
 public:
  // An unknown size (0) becomes SIZE_MAX, so the bound in Read does not stop such a read; the
  // template's own counts and terminators end it.
  Cursor(const BYTE* data, size_t size) : data_(data), size_(size == 0 ? SIZE_MAX : size) {}
  // A failure is sticky: `out` stays untouched and later reads fail too, so callers may ignore
  // single results and test ok() at the end.
  bool Read(void* out, size_t n) {
    if (!ok_ || at_ + n > size_) return ok_ = false;
    std::memcpy(out, data_ + at_, n);
    at_ += n;
    return true;
  }
  WORD Word() {
    WORD w = 0;
    (void)Read(&w, 2);
    return w;
  }
  std::u16string String() {
    std::u16string s;
    for (WORD w = Word(); ok_ && w != 0; w = Word()) s.push_back(static_cast<char16_t>(w));
    return s;
  }
  TemplateName Name() {
    TemplateName name;
    WORD first = Word();
    if (first == 0xFFFF) {
      name.ordinal = Word();
    } else if (first != 0) {
      name.text.push_back(static_cast<char16_t>(first));
      name.text += String();
    }
    return name;
  }
  // Rounds the offset, counted from the start of the template, up to a multiple of 4: 30 becomes
  // 32, and 32 stays.
  void AlignDword() { at_ = (at_ + 3) & ~size_t{3}; }
  bool ok() const { return ok_; }

 private:
  const BYTE* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

bool ParseDialogTemplate(const void* data, size_t size, ParsedDialog* out) {
  if (data == nullptr || out == nullptr) return false;
  Cursor cursor(static_cast<const BYTE*>(data), size);
  *out = ParsedDialog{};
  if (!cursor.Read(&out->header, sizeof(DLGTEMPLATE))) return false;
  // The leading WORDs 1, 0xFFFF of the extended form, read as one little-endian style, give
  // 0xFFFF0001.
  if ((out->header.style & 0xFFFF0000u) == 0xFFFF0000u && (out->header.style & 0xFFFF) == 1) return false;
  out->menu = cursor.Name();
  out->class_name = cursor.Name();
  out->title = cursor.String();
  // Point size and face are present only with this bit; reading them without it would eat into the
  // items.
  if ((out->header.style & DS_SETFONT) != 0) {
    out->point_size = cursor.Word();
    out->face = cursor.String();
  }
  for (WORD i = 0; i < out->header.cdit && cursor.ok(); ++i) {
    cursor.AlignDword();
    DialogItem item;
    if (!cursor.Read(&item.item, sizeof(DLGITEMTEMPLATE))) return false;
    item.class_name = cursor.Name();
    item.title = cursor.Name();
    WORD extra = cursor.Word();
    if (extra > 0) {
      item.creation_data.resize(extra);
      (void)cursor.Read(item.creation_data.data(), extra);
    }
    out->items.push_back(std::move(item));
  }
  return cursor.ok();
}

// An item without a class, or with an ordinal outside the table, gives the empty string.
std::u16string ItemClassName(const TemplateName& name) {
  if (!name.IsOrdinal()) return name.text;
  switch (name.ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return u"";
  }
}

}  // namespace qdwin::user
