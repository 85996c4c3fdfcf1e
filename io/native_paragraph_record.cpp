// Packing and unpacking paragraph format records (see native_paragraph_record.h).
#include "io/native_paragraph_record.h"

#include <algorithm>
#include <cstring>

#include "io/native_byte_reader.h"

namespace qd {
namespace {

// Converts a paragraph format to its stored records and back, with longer list texts kept apart in
// a string pool. When writing, PoolParagraphFormatTexts has to run first, because
// PackParagraphFormat only looks ids up. When reading, UnpackParagraphFormat lays the record over
// a default format and fetches texts by id through GetPoolString, which finds them by scanning the
// string block.
constexpr uint16_t kOptionListColours = 0x200;
constexpr uint16_t kRecordFlagsMask = 0xC7FF;
constexpr WCHAR kNoCharacter = 1;
constexpr uint16_t kBulletList = 2;
constexpr uint16_t kAffixUnits = 19;

// The list texts copied out of the packed format, so that they are read aligned and end.
struct ListTexts {
  WCHAR prefix[kListAffixLength + 1];
  WCHAR suffix[kListAffixLength + 1];
  WCHAR font[kListFontLength + 1];
};

ListTexts TextsOf(const ListLevelFormat& l) {
  // The arrays start zeroed and are one unit longer than the format's fields, so a text that fills
  // its field still ends in a zero.
  ListTexts t{};
  std::memcpy(t.prefix, l.number_prefix, sizeof(l.number_prefix));
  std::memcpy(t.suffix, l.number_suffix, sizeof(l.number_suffix));
  std::memcpy(t.font, l.bullet_font, sizeof(l.bullet_font));
  return t;
}

// Pooling and packing both decide by this test; if they differed, packing would look up a text
// that was never entered. "(" is not pooled, "((" is.
bool Pooled(const WCHAR* affix) { return affix[0] != 0 && affix[0] != kNoCharacter && affix[1] != 0; }
uint16_t Single(WCHAR c) { return c == kNoCharacter ? 0 : c; }

// Writes all units, padding with zeros, and keeps the last one zero. units must not exceed
// kListFontLength. The target may be unaligned, hence the memcpy.
void PutText(void* to, size_t units, const WCHAR* from) {
  WCHAR text[kListFontLength] = {};
  for (size_t i = 0; i + 1 < units && from[i] != 0; ++i) text[i] = from[i];
  std::memcpy(to, text, units * sizeof(WCHAR));
}

void UnpackAffix(const StringBlockView& strings, uint16_t id, uint16_t single, void* to) {
  WCHAR text[kListAffixLength] = {};
  // A valid id wins over the single character. Up to 19 units and a zero are written, so text
  // needs room for 20.
  if (GetPoolString(strings, id, nullptr) != nullptr) (void)CopyPoolString(strings, id, text, kAffixUnits + 1);
  else text[0] = single == 0 ? kNoCharacter : single;
  std::memcpy(to, text, sizeof(text));
}

}  // namespace

// There is no index, so each call scans from the first string. With "ab" and "c", id 2 starts at
// byte 6 and ends at 10, which gives length (10 - 6) / 2 - 1 = 1. The result is a byte pointer
// because the string may lie unaligned.
const uint8_t* GetPoolString(const StringBlockView& block, uint16_t id, uint32_t* length) {
  if (length != nullptr) *length = 0;
  if (id == 0 || id > block.count || block.strings == nullptr) return nullptr;
  size_t at = 0;
  for (uint16_t k = 1;; ++k) {
    const size_t start = at;
    char16_t unit = 1;
    while (unit != 0) {
      if (!ReadAt(block.strings, block.bytes, at, &unit)) return nullptr;
      at += 2;
    }
    if (k == id) {
      if (length != nullptr) *length = static_cast<uint32_t>((at - start) / 2 - 1);
      return block.strings + start;
    }
  }
}

// Longer strings are cut: with n = 4, "abcdef" yields "abc" and a zero. With n = 0 the target is
// not touched at all.
uint32_t CopyPoolString(const StringBlockView& block, uint16_t id, WCHAR* target, uint32_t n) {
  if (n == 0) return 0;
  uint32_t length = 0;
  const uint8_t* text = GetPoolString(block, id, &length);
  const uint32_t copied = text != nullptr ? std::min(length, n - 1) : 0;
  if (copied > 0) std::memcpy(target, text, copied * sizeof(WCHAR));
  target[copied] = 0;
  return copied;
}

// The font name is entered even when it is one character long, unlike an affix. After a failure,
// texts entered earlier remain in the pool.
bool PoolParagraphFormatTexts(const ParagraphFormat& format, SaveStringPool* pool) {
  const ListTexts t = TextsOf(format.list_format);
  for (const WCHAR* affix : {t.prefix, t.suffix}) {
    if (Pooled(affix) && AddPoolString(pool, affix) == 0) return false;
  }
  return t.font[0] == 0 || AddPoolString(pool, t.font) != 0;
}

void PackParagraphFormat(const ParagraphFormat& p, const SaveStringPool* pool, ParagraphFormatRecord* r,
                         ListRecord* list, ParagraphFormatExtension* e) {
  std::memset(r, 0, sizeof(*r));
  r->flags = p.flags;
  r->left_indent = p.left_indent;
  r->right_indent = p.right_indent;
  r->first_line_indent = p.first_line_indent;
  r->space_before = p.space_before;
  r->space_after = p.space_after;
  r->line_spacing = p.line_spacing;
  // The added bit tells the reader that the list record holds label colours; UnpackParagraphFormat
  // takes them only when it is set.
  r->option_word = static_cast<uint16_t>(p.frame_flags | kOptionListColours);
  r->frame_word1 = p.frame_line_width;
  r->frame_word2 = p.frame_distance;
  for (int i = 0; i < kStoredTabStops; ++i) {
    r->tabs[i].type = p.tabs[i].type;
    r->tabs[i].position = p.tabs[i].position;
  }
  const ListLevelFormat& l = p.list_format;
  const ListTexts t = TextsOf(l);
  std::memset(list, 0, sizeof(*list));
  list->list_type = p.list_type;
  list->list_level = p.list_level;
  // A separator of 1 is written as 0 and read back as 1, so a format holding 0 also comes back
  // with 1.
  list->list_byte = p.number_separator == 1 ? 0 : p.number_separator;
  list->numbering_flags = static_cast<int16_t>(l.list_flags);
  list->start_number = l.start_number;
  // The first character is stored even for a pooled prefix, but reading consults the id first.
  list->prefix_char = Single(t.prefix[0]);
  list->suffix_char = Single(t.suffix[0]);
  list->bullet_word = l.bullet_size;
  list->prefix_id = Pooled(t.prefix) ? FindPoolText(pool, t.prefix) : 0;
  list->suffix_id = Pooled(t.suffix) ? FindPoolText(pool, t.suffix) : 0;
  list->bullet_char = Single(l.bullet_char);
  list->bullet_font_id = t.font[0] != 0 ? FindPoolText(pool, t.font) : 0;
  list->label_text_color = l.frame_line_color;
  list->label_background_color = l.background_color;
  if (e == nullptr) return;
  std::memset(e, 0, sizeof(*e));
  e->structure_level = p.structure_level;
  for (int i = 0; i < kStoredTabStops; ++i) e->tab_leaders[i] = p.tabs[i].leader;
}

void UnpackParagraphFormat(const ParagraphFormatRecord& r, const ListRecord* list, const ParagraphFormatExtension* e,
                           const StringBlockView& strings, ParagraphFormat* p) {
  InitDefaultParagraphFormat(p, false);
  // Drops the bits 0x0800, 0x1000 and 0x2000 of the stored flags.
  p->flags = r.flags & kRecordFlagsMask;
  p->left_indent = r.left_indent;
  p->right_indent = std::max<int16_t>(r.right_indent, 0);
  p->first_line_indent = r.first_line_indent;
  p->space_before = r.space_before;
  p->space_after = r.space_after;
  p->line_spacing = r.line_spacing;
  uint16_t option = r.option_word;
  p->frame_line_width = r.frame_word1;
  p->frame_distance = r.frame_word2;
  for (int i = 0; i < kStoredTabStops; ++i) {
    p->tabs[i].type = r.tabs[i].type;
    p->tabs[i].position = r.tabs[i].position;
  }
  // Only the low bits become 32: the list colour bit above them must still be read.
  if ((option & 0x1F) == 0) option |= 0x20;
  if (list != nullptr) {
    ListLevelFormat& l = p->list_format;
    if ((option & kOptionListColours) != 0) {
      l.frame_line_color = list->label_text_color;
      l.background_color = list->label_background_color;
      option = static_cast<uint16_t>(option & ~kOptionListColours);
    }
    p->list_type = list->list_type;
    // List types 0 and 1 keep the level and separator of the default format.
    if (p->list_type > 1) {
      p->list_level = list->list_level;
      p->number_separator = list->list_byte == 0 ? 1 : list->list_byte;
    }
    if (p->list_type == kBulletList) {
      // Falls back from bullet_char to the reserved field, and to 1 (no character) when both are
      // 0.
      l.bullet_char = list->bullet_char != 0 ? list->bullet_char : list->reserved != 0 ? list->reserved : 1;
      l.bullet_size = list->bullet_word;
      // If the id finds no string, the font set by the defaults stays.
      if (GetPoolString(strings, list->bullet_font_id, nullptr) != nullptr) {
        WCHAR font[kListFontLength] = {};
        (void)CopyPoolString(strings, list->bullet_font_id, font, kListFontLength);
        PutText(l.bullet_font, kListFontLength, font);
      }
    } else if (p->list_type > kBulletList) {
      l.list_flags = static_cast<uint16_t>(list->numbering_flags);
      // At least one of the bits 0x4 and 0x8 must be set; with neither, 0x4 is added, so 0x1
      // becomes 0x5.
      if ((l.list_flags & 0xC) == 0) l.list_flags |= 0x4;
      l.start_number = list->start_number;
      UnpackAffix(strings, list->prefix_id, list->prefix_char, l.number_prefix);
      UnpackAffix(strings, list->suffix_id, list->suffix_char, l.number_suffix);
    }
  }
  p->frame_flags = option;
  // Without an extension, the structure level and tab leaders keep their default values.
  if (e != nullptr) {
    p->structure_level = e->structure_level;
    for (int i = 0; i < kStoredTabStops; ++i) p->tabs[i].leader = e->tab_leaders[i];
  }
}

}  // namespace qd
