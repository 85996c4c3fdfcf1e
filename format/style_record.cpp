// The stored style records: numbering, counting, writing and reading them back.
//
// The font and paragraph parts use the native format's font, paragraph and list record
// layouts; the font goes through the native format's converter, the paragraph and list
// packers here keep the style record's own tab leader nibbles.
#include "format/style_record.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "io/native_font_record.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr uint16_t kOptionListColours = 0x200;  // the list record carries the label colours
constexpr uint16_t kRecordFlagsMask = 0xC7FF;
constexpr uint16_t kNoAffix = 1;  // a list text whose first unit is 1 holds no character

// Numbering, counting and writing share this test. They must agree, or the byte total would not
// match the output and base numbers would name the wrong records.
bool Written(const StyleNode& n) { return (n.flags & (style_flag::kDeleted | style_flag::kLoaded)) == 0; }

// A kind outside the three gives 0, so CountStyles skips it whatever mask it gets. StyleToRecord
// has no kind filter, so a count that sizes its buffer must cover the kinds of all styles it will
// write.
uint32_t KindBit(uint16_t kind) {
  switch (kind) {
    case style_kind::kCharacter: return count_kind::kCharacter;
    case style_kind::kParagraph: return count_kind::kParagraph;
    case style_kind::kThird: return count_kind::kThird;
    default: return 0;
  }
}

// Includes the terminator: "[Normal]" has 8 units, so 9 * 2 = 18 bytes, and its whole record takes
// 274 + 18 = 292.
uint32_t NameBytes(const WCHAR* name) {
  uint32_t n = 0;
  while (name[n] != 0) ++n;
  return (n + 1) * static_cast<uint32_t>(sizeof(WCHAR));
}

template <typename T>
void Put(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof(value));
}

template <typename T>
T Get(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

// A list text stored by id: only when it has two or more characters.
bool Pooled(const WCHAR* text, size_t capacity) { return text[0] != 0 && text[0] != kNoAffix && capacity > 1 && text[1] != 0; }

uint16_t PoolId(const SaveStringPool* pool, const WCHAR* text, size_t capacity) {
  if (pool == nullptr || !Pooled(text, capacity)) return 0;
  return FindPoolText(pool, text);
}

const WCHAR* PoolText(const SaveStringPool& pool, uint16_t id) {
  for (uint16_t i = 0; i < pool.count; ++i) {
    if (pool.entries[i].id == id) return pool.entries[i].text;
  }
  return nullptr;
}

void CopyText(WCHAR* to, size_t capacity, const WCHAR* from) {
  size_t n = 0;
  for (; n + 1 < capacity && from[n] != 0; ++n) to[n] = from[n];
  std::fill(to + n, to + capacity, WCHAR{0});
}

// The native format's own font converters, over the record's byte fields.
void PackFont(const LOGFONTW& f, uint8_t* record, uint8_t* extension) {
  FontRecord r;
  FontExtension e;
  PackFontRecord(f, &r, &e);
  std::memcpy(record, &r, sizeof(r));
  std::memcpy(extension, &e, sizeof(e));
}

void UnpackFont(const uint8_t* record, const uint8_t* extension, LOGFONTW* f) {
  FontRecord r;
  FontExtension e;
  std::memcpy(&r, record, sizeof(r));
  std::memcpy(&e, extension, sizeof(e));
  UnpackFontRecord(r, &e, f);
}

uint16_t AffixCharacter(const WCHAR* text) { return text[0] == kNoAffix ? 0 : text[0]; }

// The list texts, copied out of the packed format so that they are read aligned.
struct ListTexts {
  WCHAR prefix[kListAffixLength];
  WCHAR suffix[kListAffixLength];
  WCHAR font[kListFontLength];
};

ListTexts TextsOf(const ListLevelFormat& l) {
  ListTexts t;
  std::memcpy(t.prefix, l.number_prefix, sizeof(t.prefix));
  std::memcpy(t.suffix, l.number_suffix, sizeof(t.suffix));
  std::memcpy(t.font, l.bullet_font, sizeof(t.font));
  // Ends each text inside its array, so later scans for a zero stop even if the format fills every
  // unit; a completely full text loses its last unit.
  t.prefix[kListAffixLength - 1] = t.suffix[kListAffixLength - 1] = t.font[kListFontLength - 1] = 0;
  return t;
}

// Stores each affix twice: its first character at 9 or 11 and its pool id at 16 or 18. A prefix
// "(" gives the character and id 0, while "No." gives 'N' plus an id. Byte 13 is not written and
// keeps the zero from FillRecord.
void PackList(const ParagraphFormat& p, const SaveStringPool* pool, uint8_t* list) {
  const ListLevelFormat& l = p.list_format;
  const ListTexts t = TextsOf(l);
  Put<uint16_t>(list + 0, p.list_type);
  Put<int16_t>(list + 2, p.list_level);
  list[4] = p.number_separator == 1 ? 0 : p.number_separator;
  Put<uint16_t>(list + 5, l.list_flags);
  Put<int16_t>(list + 7, l.start_number);
  Put<uint16_t>(list + 9, AffixCharacter(t.prefix));
  Put<uint16_t>(list + 11, AffixCharacter(t.suffix));
  Put<int16_t>(list + 14, l.bullet_size);
  Put<uint16_t>(list + 16, PoolId(pool, t.prefix, kListAffixLength));
  Put<uint16_t>(list + 18, PoolId(pool, t.suffix, kListAffixLength));
  Put<uint16_t>(list + 20, l.bullet_char == 1 ? 0 : l.bullet_char);
  Put<uint16_t>(list + 22, pool != nullptr && t.font[0] != 0 ? FindPoolText(pool, t.font) : 0);
  Put<uint32_t>(list + 24, l.frame_line_color);
  Put<uint32_t>(list + 28, l.background_color);
}

// The first 20 bytes hold seven words and the frame values; each tab then takes 3 bytes, type and
// position. The 62 byte field thus has room for 14 tabs, matching the 14 nibbles of tab_leaders,
// and kTabStopCount must not exceed that.
void PackParagraph(const ParagraphFormat& p, const SaveStringPool* pool, StyleRecord* r) {
  uint8_t* out = r->paragraph;
  const int16_t words[7] = {static_cast<int16_t>(p.flags), p.left_indent, p.right_indent, p.first_line_indent,
                            p.space_before, p.space_after, p.line_spacing};
  std::memcpy(out, words, sizeof(words));
  Put<uint16_t>(out + 14, static_cast<uint16_t>(p.frame_flags | kOptionListColours));
  Put<int16_t>(out + 16, p.frame_line_width);
  Put<int16_t>(out + 18, p.frame_distance);
  for (int i = 0; i < kTabStopCount; ++i) {
    out[20 + 3 * i] = p.tabs[i].type;
    Put<int16_t>(out + 21 + 3 * i, p.tabs[i].position);
    // Tab 5 with leader 3 goes into byte 2, shifted by 4, as 0x30. The OR needs tab_leaders to
    // start at zero, which FillRecord ensures.
    r->tab_leaders[i / 2] = static_cast<uint8_t>(r->tab_leaders[i / 2] | ((p.tabs[i].leader & 0xF) << (4 * (i % 2))));
  }
  PackList(p, pool, r->list);
  r->structure_level = p.structure_level;
}

// to lies in a packed format: the text is built aligned and copied in.
void UnpackAffix(const SaveStringPool& pool, uint16_t id, uint16_t single, void* to) {
  WCHAR text[kListAffixLength] = {};
  // A pooled text wins over the single character; with neither, the marker 1 is set so that the
  // affix reads as holding no character.
  if (const WCHAR* pooled = PoolText(pool, id)) CopyText(text, kListAffixLength, pooled);
  else text[0] = single == 0 ? kNoAffix : single;
  std::memcpy(to, text, sizeof(text));
}

// The colours come first because types 0 and 1 return early, leaving the other fields at the
// defaults that UnpackParagraph set. Type 2 reads the bullet fields, higher types the numbering
// fields.
void UnpackList(const uint8_t* list, bool colours, const SaveStringPool& pool, ParagraphFormat* p) {
  ListLevelFormat& l = p->list_format;
  if (colours) {
    l.frame_line_color = Get<uint32_t>(list + 24);
    l.background_color = Get<uint32_t>(list + 28);
  }
  p->list_type = Get<uint16_t>(list + 0);
  if (p->list_type <= 1) return;
  p->list_level = Get<int16_t>(list + 2);
  p->number_separator = list[4] == 0 ? 1 : list[4];
  if (p->list_type == 2) {
    const uint16_t bullet = Get<uint16_t>(list + 20);
    // The 16-bit character wins, then the single byte at 13, then 1, the value that PackList
    // stores as 0. With 0 at offset 20 and 0xB7 at 13 the bullet is 0xB7.
    l.bullet_char = bullet != 0 ? bullet : list[13] != 0 ? list[13] : 1;
    l.bullet_size = Get<int16_t>(list + 14);
    if (const WCHAR* font = PoolText(pool, Get<uint16_t>(list + 22))) {
      WCHAR name[kListFontLength];
      CopyText(name, kListFontLength, font);
      std::memcpy(l.bullet_font, name, sizeof(name));
    }
    return;
  }
  l.list_flags = Get<uint16_t>(list + 5);
  // At least one of the bits 0x4 and 0x8 is set afterwards: a stored 0x1 becomes 0x5, while 0x9
  // stays.
  if ((l.list_flags & 0xC) == 0) l.list_flags |= 0x4;
  l.start_number = Get<int16_t>(list + 7);
  UnpackAffix(pool, Get<uint16_t>(list + 16), Get<uint16_t>(list + 9), l.number_prefix);
  UnpackAffix(pool, Get<uint16_t>(list + 18), Get<uint16_t>(list + 11), l.number_suffix);
}

void UnpackParagraph(const StyleRecord& r, const SaveStringPool& pool, ParagraphFormat* p) {
  InitDefaultParagraphFormat(p, false);
  const uint8_t* in = r.paragraph;
  p->flags = Get<uint16_t>(in + 0) & kRecordFlagsMask;
  p->left_indent = Get<int16_t>(in + 2);
  p->right_indent = std::max<int16_t>(Get<int16_t>(in + 4), 0);
  p->first_line_indent = Get<int16_t>(in + 6);
  p->space_before = Get<int16_t>(in + 8);
  p->space_after = Get<int16_t>(in + 10);
  p->line_spacing = Get<int16_t>(in + 12);
  uint16_t option = Get<uint16_t>(in + 14);
  p->frame_line_width = Get<int16_t>(in + 16);
  p->frame_distance = Get<int16_t>(in + 18);
  for (int i = 0; i < kTabStopCount; ++i) {
    p->tabs[i].type = in[20 + 3 * i];
    p->tabs[i].position = Get<int16_t>(in + 21 + 3 * i);
    p->tabs[i].leader = static_cast<uint8_t>((r.tab_leaders[i / 2] >> (4 * (i % 2))) & 0xF);
  }
  // With none of the low five bits set, 0x20 is added: frame flags 0 are stored as 0x200, become
  // 0x220 here and end as 0x20 once the record-only colour bit is taken off.
  if ((option & 0x1F) == 0) option |= 0x20;
  const bool colours = (option & kOptionListColours) != 0;
  p->frame_flags = static_cast<uint16_t>(option & ~kOptionListColours);
  UnpackList(r.list, colours, pool, p);
  p->structure_level = r.structure_level;
}

// The number of the nearest ancestor that is written.
uint16_t BaseNumber(const StyleNode& n) {
  // Relies on NumberStyles having run: an ancestor that is left out has number 0 and is passed
  // over, so a style under a deleted parent names its grandparent if that one is written.
  for (const StyleNode* a = n.parent; a != nullptr; a = a->parent) {
    if (a->number > 0) return static_cast<uint16_t>(a->number);
  }
  return 0;
}

uint16_t FollowingNumber(const StyleNode& n) {
  const StyleNode* f = n.following;
  return f != nullptr && f->number > 0 ? static_cast<uint16_t>(f->number) : 0;
}

void FillRecord(const StyleNode& n, const SaveStringPool* pool, StyleRecord* r) {
  // Zeros reach the output for what is not set below, such as reserved and list byte 13, and
  // PackParagraph ORs into tab_leaders.
  std::memset(static_cast<void*>(r), 0, sizeof(*r));
  const StyleFormat& f = n.format;
  r->name_size = static_cast<uint16_t>(NameBytes(n.name));
  r->size = kStyleRecordHead + r->name_size;
  r->kind = f.kind;
  r->word2 = f.word2;
  r->base = BaseNumber(n);
  LOGFONTW font;
  std::memcpy(&font, &f.font, sizeof(font));
  PackFont(font, r->font, r->font_extension);
  r->baseline = f.baseline;
  r->text_color = f.text_color;
  r->background_color = f.background_color;
  ParagraphFormat paragraph;
  std::memcpy(&paragraph, &f.paragraph, sizeof(paragraph));
  PackParagraph(paragraph, pool, r);
  r->following = FollowingNumber(n);
  r->given_bits = f.given_bits;
  r->value10 = f.value10;
  r->word4 = f.word4;
  r->effects_low = static_cast<uint8_t>(f.effects & 0xFF);
  r->language = f.language;
  r->scaling = static_cast<uint16_t>(f.scaling);
  r->spacing = static_cast<uint16_t>(f.spacing);
}

void FormatFromRecord(const StyleRecord& r, const SaveStringPool& pool, StyleFormat* f) {
  std::memset(static_cast<void*>(f), 0, sizeof(*f));
  f->kind = r.kind;
  f->word2 = r.word2;
  f->word4 = r.word4;
  f->given_bits = r.given_bits;
  f->value10 = r.value10;
  LOGFONTW font;
  UnpackFont(r.font, r.font_extension, &font);
  std::memcpy(&f->font, &font, sizeof(font));
  f->baseline = r.baseline;
  f->text_color = r.text_color;
  f->background_color = r.background_color;
  f->language = r.language;
  f->effects = r.effects_low;
  f->spacing = static_cast<int16_t>(r.spacing);
  f->scaling = static_cast<int16_t>(r.scaling);
  ParagraphFormat paragraph;
  UnpackParagraph(r, pool, &paragraph);
  std::memcpy(&f->paragraph, &paragraph, sizeof(paragraph));
}

}  // namespace

void NumberStyles(StyleSheet* sheet) {
  int32_t next = 1;
  StyleNode* tree = sheet->paragraph_root;
  // A skipped node gets 0 without using up a number: for A, a deleted B and C the numbers are 1, 0
  // and 2.
  for (StyleNode* n = tree; n; n = NextInPreOrder(tree, n)) n->number = Written(*n) ? next++ : 0;
  sheet->flags |= 1;
}

// Adds to the totals without clearing them, so the caller sets their start values. On false the
// totals and the pool keep what was added up to that point, the failing style included in the
// count.
bool CountStyles(StyleNode* tree, uint32_t* counter, uint32_t* bytes, SaveStringPool* pool, uint32_t kinds) {
  for (StyleNode* n = tree; n; n = NextInPreOrder(tree, n)) {
    if (!Written(*n) || (KindBit(n->format.kind) & kinds) == 0) continue;
    ++*counter;
    if (bytes != nullptr) *bytes += kStyleRecordHead + NameBytes(n->name);
    if (pool == nullptr) continue;
    const ListTexts t = TextsOf(n->format.paragraph.list_format);
    for (const WCHAR* affix : {t.prefix, t.suffix}) {
      if (Pooled(affix, kListAffixLength) && AddPoolString(pool, affix) == 0) return false;
    }
    // Unlike an affix, a font name of one character is pooled too, because the record has no
    // single-character field for it. PackList uses the same test.
    if (t.font[0] != 0 && AddPoolString(pool, t.font) == 0) return false;
  }
  return true;
}

uint8_t* StyleToRecord(StyleNode* tree, uint8_t* out, SaveStringPool* pool) {
  for (StyleNode* n = tree; n; n = NextInPreOrder(tree, n)) {
    if (!Written(*n)) continue;
    StyleRecord r;
    FillRecord(*n, pool, &r);
    std::memcpy(out, &r, sizeof(r));
    std::memcpy(out + sizeof(r), n->name, r.name_size);
    out += r.size;
  }
  return out;
}

// An existing table is overwritten, not freed, so the caller must release it first. Count 0
// succeeds with an empty table.
bool ReadStyleRecords(const uint8_t* bytes, size_t size, uint32_t count, const SaveStringPool& pool,
                      LoadedStyleTable* table) {
  *table = LoadedStyleTable{nullptr, 0};
  if (count == 0) return true;
  auto* records = new (std::nothrow) LoadedStyle[count]();
  if (records == nullptr) return false;
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    StyleRecord r;
    // The subtraction cannot wrap: at moves on only after r.size <= size - at has held.
    if (size - at < sizeof(r)) break;
    std::memcpy(&r, bytes + at, sizeof(r));
    // The name must lie inside the record, be whole code units and end with its terminator.
    const bool fits = r.size == kStyleRecordHead + r.name_size && r.size <= size - at && r.name_size >= 2 &&
                      r.name_size % 2 == 0 && Get<WCHAR>(bytes + at + r.size - 2) == 0;
    if (!fits) break;
    LoadedStyle& s = records[i];
    FormatFromRecord(r, pool, &s.format);
    // The bytes must outlive the table. Record sizes are even (274 plus an even name size), so the
    // names stay aligned as long as bytes starts at an even address.
    s.name = reinterpret_cast<const WCHAR*>(bytes + at + kStyleRecordHead);
    s.base_index = r.base;
    s.following_index = r.following;
    at += r.size;
    table->count = i + 1;
  }
  // Set before the count check so that FreeLoadedStyleTable can release the array when the loop
  // stopped early.
  table->records = records;
  if (table->count == count) return true;
  FreeLoadedStyleTable(table);
  return false;
}

void FreeLoadedStyleTable(LoadedStyleTable* table) {
  delete[] table->records;
  *table = LoadedStyleTable{nullptr, 0};
}

void ReadStyleRecordXmlFlags(const uint8_t* bytes, LoadedStyleTable* table) {
  size_t at = 0;
  for (uint32_t i = 0; i < table->count; ++i) {
    StyleRecord record;
    // Sizes are not checked here: bytes must start where ReadStyleRecords started and be
    // unchanged, so that each record.size has already passed its test.
    std::memcpy(&record, bytes + at, sizeof(record));
    table->records[i].format.xml_flags = record.reserved;
    at += record.size;
  }
}

}  // namespace qd
