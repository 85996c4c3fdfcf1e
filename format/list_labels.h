// The label of a list paragraph: its number as text with the prefix and suffix, for outline
// lists led by the numbers of the higher levels, and the label's width for line breaking.
//
// Prefix, suffix and face fields are read only up to their width, terminated or not, so a
// format built from any host record or file never reads past its field.
#pragma once

#include <cstdint>
#include <string>

#include "core/editor_instance.h"
#include "format/list_paragraphs.h"
#include "format/paragraph_format.h"
#include "qdwin/types.h"

namespace qd {

// A fixed UTF-16 field as text: up to its first 0 or its width.
std::u16string FixedFieldText(const WCHAR* field, int width);
// Writes text into a fixed field, cut to width - 1 characters and always terminated.
void CopyToFixedField(WCHAR* field, int width, const std::u16string& text);

// Appends the number in the type's style: 3 decimal, 4/5 lower/upper letters, 6/7 upper/lower
// roman (decimal outside 1..3999); other types append nothing.
void FormatListNumber(int number, int type, std::u16string* text);
// Prefix, number, suffix; an affix whose first character is 1 is none.
void FormatListNumberWithAffixes(int number, int type, const WCHAR prefix[kListAffixLength],
                                 const WCHAR suffix[kListAffixLength], std::u16string* text);
// Appends the number of the governing paragraph of `level` before `at`, with its own affixes,
// or "1." when there is none or it lies before the one of the previous level; *distance is
// how far back (in paragraphs) the previous level's was found and becomes this level's.
void AppendLevelNumber(ListParagraph at, int level, std::u16string* text, uint32_t* distance);
// The label of the paragraph with its number and format.
void GetListNumberText(ListParagraph at, int number, const ParagraphFormat& format, std::u16string* text);
// The label of the 1-based document paragraph; false when it has no list number.
bool GetParagraphListLabel(CEditorInstance* instance, uint32_t paragraph_number, std::u16string* text);
// The label width in the DC's logical units: a bullet in its font and size (the run font's
// height when the size is -1, with its weight), or the number text in the DC's current font.
int32_t MeasureListNumber(ListParagraph at, HDC dc, const ParagraphFormat& format, int number, int16_t font_id);

}  // namespace qd
