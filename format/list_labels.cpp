// Label texts and widths of list paragraphs.
#include "format/list_labels.h"

#include <algorithm>
#include <cstring>

#include "core/numbering_text.h"
#include "layout/layout_requests.h"
#include "format/list_numbering.h"
#include "layout/formatting_ic_cache.h"
#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "store/font_table.h"

namespace qd {
namespace {

// Builds the text of list labels and measures their width. GetParagraphListLabel walks to a
// paragraph and reads its format, GetListNumberText composes the label, with the higher levels
// first in outline lists, and FormatListNumberWithAffixes writes each part. These functions append
// to the caller's string without clearing it, so the order of calls is the order of the text.
// MeasureListNumber measures that same text for numbers, but a single character in its own font
// for bullets.
constexpr WCHAR kNoAffix = 1;
// The largest distance lets the first level searched accept a match however far back it lies.
constexpr uint32_t kNotFoundYet = UINT32_MAX;

void AppendAffix(const WCHAR field[kListAffixLength], std::u16string* text) {
  const std::u16string affix = FixedFieldText(field, kListAffixLength);
  if (!affix.empty() && affix[0] == kNoAffix) return;
  *text += affix;
}

// The governing paragraph of the level before `at` and how many paragraphs back it lies.
int FindLevelNumberBack(ListParagraph at, int level, ParagraphFormat* format, uint32_t* distance) {
  // Skipped paragraphs count too, so distances found from the same starting paragraph can be
  // compared between levels.
  uint32_t steps = 0;
  for (ListParagraph p = PreviousListParagraph(at); p.valid(); p = PreviousListParagraph(p)) {
    ++steps;
    if (p.entry().list_number == 0) continue;
    if (!ReadListFormat(p, format)) continue;
    if (format->list_level != level || (format->list_format.list_flags & kListKindBits) == 0) continue;
    *distance = steps;
    return p.entry().list_number;
  }
  // 0 can stand for "not found" because entries numbered 0 are skipped above. The format may then
  // hold a rejected candidate and must not be used.
  return 0;
}

}  // namespace

// Fields of packed records may sit at odd addresses: they are read and written bytewise.
std::u16string FixedFieldText(const WCHAR* field, int width) {
  std::u16string text(static_cast<size_t>(width), u'\0');
  std::memcpy(text.data(), static_cast<const void*>(field), sizeof(WCHAR) * static_cast<size_t>(width));
  const size_t end = text.find(u'\0');
  // Without a terminator the text keeps the full width.
  if (end != std::u16string::npos) text.resize(end);
  return text;
}

void CopyToFixedField(WCHAR* field, int width, const std::u16string& text) {
  std::u16string cut(static_cast<size_t>(width), u'\0');
  // The last character stays 0 from the fill: width 4 and "abcdef" store "abc" and a terminator.
  // The width must be at least 1, or width - 1 turns into a huge count.
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(width - 1));
  std::copy_n(text.begin(), n, cut.begin());
  std::memcpy(static_cast<void*>(field), cut.data(), sizeof(WCHAR) * static_cast<size_t>(width));
}

void FormatListNumber(int number, int type, std::u16string* text) {
  WCHAR buffer[32] = {};
  switch (type) {
    case 3: FormatIntegerInBase(number, buffer, 10); break;
    case 4: FormatAlphabeticNumber(number, buffer, 26, u'a'); break;
    case 5: FormatAlphabeticNumber(number, buffer, 26, u'A'); break;
    case 6: FormatRomanNumber(number, buffer, 32, false); break;
    case 7: FormatRomanNumber(number, buffer, 32, true); break;
    // An unlisted type adds no digits, yet a caller that writes affixes still gets prefix and
    // suffix.
    default: return;
  }
  *text += buffer;
}

void FormatListNumberWithAffixes(int number, int type, const WCHAR prefix[kListAffixLength],
                                 const WCHAR suffix[kListAffixLength], std::u16string* text) {
  AppendAffix(prefix, text);
  FormatListNumber(number, type, text);
  AppendAffix(suffix, text);
}

void AppendLevelNumber(ListParagraph at, int level, std::u16string* text, uint32_t* distance) {
  ParagraphFormat format;
  uint32_t found_at = 0;
  const int number = FindLevelNumberBack(at, level, &format, &found_at);
  // A number farther back than the level above belongs to an earlier branch. If level 1 was found
  // 5 paragraphs back, level 2 at 3 back is used, but at 7 back it gives "1.". The fallback leaves
  // the distance at 5, so the next level is still held to the last real match.
  if (number == 0 || found_at > *distance) {
    *text += u"1.";
    return;
  }
  *distance = found_at;
  FormatListNumberWithAffixes(number, format.list_type, format.list_format.number_prefix,
                              format.list_format.number_suffix, text);
}

void GetListNumberText(ListParagraph at, int number, const ParagraphFormat& format, std::u16string* text) {
  const int level = format.list_level;
  if ((format.list_format.list_flags & kListOutline) != 0 && level > 1) {
    uint32_t distance = kNotFoundYet;
    // At level 3 this writes the numbers of levels 1 and 2, and the paragraph's own number follows
    // below. Levels must go upwards, since each search narrows the distance for the next.
    for (int i = 1; i < level && i <= kListLevels; ++i) AppendLevelNumber(at, i, text, &distance);
  }
  FormatListNumberWithAffixes(number, format.list_type, format.list_format.number_prefix,
                              format.list_format.number_suffix, text);
}

bool GetParagraphListLabel(CEditorInstance* instance, uint32_t paragraph_number, std::u16string* text) {
  if (paragraph_number == 0) return false;
  // Layout renumbers on request; until it has run, a reader must still see today's numbers.
  if ((instance->layout_request_bits & kRequestRenumberLists) != 0) (void)RenumberLists(instance);
  ListParagraph p = FirstListParagraph(instance);
  // Paragraph 3 takes two steps from the first; a number past the end leaves p invalid and is
  // refused below.
  for (uint32_t n = 1; p.valid() && n < paragraph_number; ++n) p = NextListParagraph(p);
  if (!p.valid() || p.entry().list_number == 0) return false;
  ParagraphFormat format;
  if (!ReadListFormat(p, &format)) return false;
  GetListNumberText(p, p.entry().list_number, format, text);
  return true;
}

int32_t MeasureListNumber(ListParagraph at, HDC dc, const ParagraphFormat& format, int number, int16_t font_id) {
  if (dc == nullptr) return 0;
  SIZE size{};
  if (format.list_type == kListTypeBulleted) {
    const WCHAR bullet = format.list_format.bullet_char;
    // Control characters, including an unset bullet of 0, take no width.
    if (bullet < 32) return 0;
    LOGFONTW font{};
    uint16_t percent = 100, width_percent = 100;
    (void)GetFontDescription(font_id, &font, &percent, &width_percent);
    // A negative lfHeight asks GDI for the character height rather than the cell height; -1 keeps
    // the height of the run's font.
    if (format.list_format.bullet_size != -1) font.lfHeight = -format.list_format.bullet_size;
    const std::u16string face = FixedFieldText(format.list_format.bullet_font, kListFontLength);
    CopyToFixedField(font.lfFaceName, LF_FACESIZE, face);
    // The bullet drops the run's italic, underline and strikeout but keeps its weight.
    font.lfItalic = 0;
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
    HFONT handle = CreateFontIndirectW(&font);
    if (handle == nullptr) return 0;
    HGDIOBJ old = SelectObject(dc, handle);
    (void)GetTextExtentPoint32W(dc, &bullet, 1, &size);
    // The old font must go back first, as GDI does not delete a font still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(handle);
    return size.cx;
  }
  std::u16string text;
  GetListNumberText(at, number, format, &text);
  if (text.empty()) return 0;
  (void)GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace qd
