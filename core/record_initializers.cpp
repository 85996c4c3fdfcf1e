/*
 * Fills fixed-layout records so that a field nobody has set can be told from one set to zero. Each
 * public function first clears the record, then writes the markers or values for which zero will
 * not do, so the helpers rely on that clearing having happened and leave other fields alone. The
 * two Get functions copy from a paragraph format when given one and fall back to a marker or
 * default record for null. No state is kept between calls.
 */
#include "core/record_initializers.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "core/flag_words.h"
#include "format/char_format_record.h"
#include "format/list_attributes.h"
#include "format/paragraph_attributes.h"
#include "format/paragraph_format.h"
#include "format/style_description.h"
#include "io/filter_settings.h"
#include "objects/object_insert_request.h"
#include "qdwin/gdi_text.h"
#include "tables/table_attribute_record.h"

namespace qd {
namespace {

// Cast to int16_t this is -32768, the one 16-bit value whose negation does not fit the type.
constexpr uint16_t kNotSet16 = 0x8000;
// A colour reference uses the low 24 bits, so the top bit cannot collide with a real colour.
constexpr uint32_t kNotSetColor = 0x80000000;
constexpr uint16_t kNotSetId = 0xFFFF;
// As an int this is +32768, one above the largest int16_t; it is not equal to kNotSet16 cast to
// int16_t, so the two markers cannot be compared with each other.
constexpr int kNotSetDistance = 0x8000;

constexpr uint16_t kNativeVersion = 1800;
constexpr uint16_t kInterfaceVersion = 3405;

constexpr uint16_t kParagraphFlagMask = 0x7FF;
constexpr uint16_t kFrameFlagMask = 0x9F;
constexpr uint16_t kFrameLineStyle = 0x60;  // a value, not a flag: it travels in the low half only

constexpr uint16_t kListTypeBullet = 2;
constexpr uint16_t kListTypeFirstNumbering = 3;
constexpr uint16_t kListTypeLastNumbering = 7;

// Record must be the complete type: the byte count comes from the static type, so a pointer to a
// base would clear only part of the record. Default member initialisers are overwritten with zero
// too.
template <typename Record>
void ZeroFill(Record* record) {
  std::memset(static_cast<void*>(record), 0, sizeof(Record));
}

// Packed fields may sit at odd offsets: they are written bytewise, never through a WCHAR reference.
void CopyFixedText(void* destination, size_t capacity, const WCHAR* source) {
  // Capacity counts WCHARs, not bytes, and is tested before the source is read. A source of
  // capacity or more characters is cut there and leaves no terminating zero; a shorter one is
  // followed by zeros up to the end of the field.
  size_t length = 0;
  while (length < capacity && source[length] != 0) ++length;
  std::memset(destination, 0, capacity * sizeof(WCHAR));
  std::memcpy(destination, source, length * sizeof(WCHAR));
}

// Types 3 to 7 all give the numbers kind, so the exact numbering is lost here and has to be taken
// from list_type itself. Types such as 0, 1 or 8 count as no list.
int ListKindOf(uint16_t list_type) {
  if (list_type == kListTypeBullet) return kListKindBullets;
  if (list_type >= kListTypeFirstNumbering && list_type <= kListTypeLastNumbering) return kListKindNumbers;
  return kListKindNone;
}

// Expects a cleared record: the flags, the line spacing and the largest_ fields get no marker and
// stay 0.
void FillNotSetParagraphAttributes(ParagraphAttributes* record) {
  record->alignment = static_cast<int16_t>(kNotSet16);
  record->left_indent = kNotSetDistance;
  record->right_indent = kNotSetDistance;
  record->first_line_indent = kNotSetDistance;
  record->space_before = kNotSetDistance;
  record->space_after = kNotSetDistance;
  record->frame_distance = -1;
  record->frame_line_color = kNotSetColor;
  record->background_color = kNotSetColor;
  record->structure_level = -1;
}

void FillParagraphAttributesFrom(const ParagraphFormat& format, ParagraphAttributes* record) {
  // Alignment shares the flags word with the paragraph flags, so it is masked out and shifted down
  // to a small number of its own.
  record->alignment = static_cast<int16_t>((format.flags & kAlignmentMask) >> kAlignmentShift);
  record->paragraph_flags = MarkMixedFlags(format.flags & kParagraphFlagMask, kParagraphFlagMask);
  record->left_indent = format.left_indent;
  record->right_indent = format.right_indent;
  record->first_line_indent = format.first_line_indent;
  record->space_before = format.space_before;
  record->space_after = format.space_after;
  // A single paragraph's largest values are its own; the merge of later paragraphs raises them.
  record->largest_left_indent = format.left_indent;
  record->largest_right_indent = format.right_indent;
  record->largest_first_line_indent = format.first_line_indent;
  record->largest_space_before = format.space_before;
  record->largest_space_after = format.space_after;
  record->line_spacing = format.line_spacing;
  // The two masks do not overlap and together keep the low byte: 0x1E5 becomes 0xE5. Only 0x9F is
  // passed as the flag mask, so the 0x60 bits are not treated as flags.
  record->frame_flags = MarkMixedFlags(format.frame_flags & (kFrameFlagMask | kFrameLineStyle), kFrameFlagMask);
  record->frame_line_width = format.frame_line_width;
  record->frame_distance = format.frame_distance;
  // Both colours are stored in the nested list format, even for a paragraph that is in no list.
  record->frame_line_color = format.list_format.frame_line_color;
  record->background_color = format.list_format.background_color;
  record->structure_level = format.structure_level;
}

void FillDefaultListAttributes(ListAttributes* record) {
  record->level = 1;
  record->number_position = 0;
  record->text_position = 360;
  record->separator = 9;
  record->numbering_type = 3;
  record->list_flags = 6;
  record->start_number = 1;
  record->bullet_byte = 0xB7;
  record->bullet_size = -1;
  record->bullet_char = 0xB7;
  // The array is already zero, so writing the first element alone leaves a one-character text; the
  // suffix works the same way.
  record->number_prefix[0] = 1;  // none
  record->number_suffix[0] = u'.';
  CopyFixedText(record->bullet_font, sizeof(record->bullet_font) / sizeof(WCHAR), u"Symbol");
}

void FillListPlaceFrom(const ParagraphFormat& format, ListAttributes* record) {
  record->level = format.list_level;
  // The first-line indent is relative to the left indent and negative for a hanging number: 360
  // and -360 put the number at 0 and the text at 360, the same places as in the default list. The
  // sum is formed as an int and must fit 16 bits.
  record->number_position = static_cast<int16_t>(format.left_indent + format.first_line_indent);
  record->text_position = format.left_indent;
  record->separator = format.number_separator;
}

// The numbering fields stay 0, as the caller cleared them.
void FillBulletListFrom(const ParagraphFormat& format, ListAttributes* record) {
  FillListPlaceFrom(format, record);
  record->bullet_size = format.list_format.bullet_size;
  record->bullet_char = format.list_format.bullet_char;
  // The bullet travels in bullet_char alone here, whereas the default list sets the byte and the
  // character alike.
  record->bullet_byte = 0;
  // The size is that of the destination, so the array in the format must be at least as large; the
  // same holds for the prefix and suffix of a numbered list.
  std::memcpy(record->bullet_font, format.list_format.bullet_font, sizeof(record->bullet_font));
}

void FillNumberedListFrom(const ParagraphFormat& format, ListAttributes* record) {
  FillListPlaceFrom(format, record);
  // The list type doubles as the numbering type, so this is 3 to 7 when reached through
  // GetListAttributes.
  record->numbering_type = static_cast<int16_t>(format.list_type);
  record->list_flags = format.list_format.list_flags;
  record->start_number = format.list_format.start_number;
  std::memcpy(record->number_prefix, format.list_format.number_prefix, sizeof(record->number_prefix));
  std::memcpy(record->number_suffix, format.list_format.number_suffix, sizeof(record->number_suffix));
}

}  // namespace

// Zero would not do for these two fields: it means FW_DONTCARE as a weight and ANSI_CHARSET as a
// character set. The height left at 0 lets GDI choose its default height.
void InitDefaultLogFont(tagLOGFONTW* font) {
  ZeroFill(font);
  font->lfWeight = FW_NORMAL;
  font->lfCharSet = DEFAULT_CHARSET;
}

int InitCharFormatRecord(CharFormatRecord* record) {
  ZeroFill(record);
  // Has to follow the clearing, which would wipe the size again.
  record->size = sizeof(CharFormatRecord);
  record->baseline_offset = static_cast<int16_t>(kNotSet16);
  record->text_color = kNotSetColor;
  record->background_color = kNotSetColor;
  record->language = kNotSetId;
  record->character_spacing = static_cast<int16_t>(kNotSet16);
  record->scaling = kNotSetId;
  return kNotSetId;
}

void InitFilterSettings(DocumentSettings* settings) {
  ZeroFill(settings);
  settings->version = kNativeVersion;
  // The count is the array's byte size divided by two, so the elements must stay 16 bits wide and
  // the member must stay an array, not a pointer.
  for (size_t i = 0; i < sizeof(settings->page_margins) / sizeof(uint16_t); ++i) settings->page_margins[i] = 0xFFFF;
  settings->page_color = kNotSetColor;
}

void InitObjectInsertRecord(ObjectInsertRequest* request) {
  ZeroFill(request);
  request->version = kInterfaceVersion;
  request->insertion_mode = kNotSetId;
  request->text_position = -1;
  // INT_MAX rather than -1 marks an unset coordinate, which leaves small negative positions usable
  // as values.
  request->x = INT_MAX;
  request->y = INT_MAX;
  request->distance_left = -1;
  request->distance_top = -1;
  request->distance_right = -1;
  request->distance_bottom = -1;
  request->transparency = 0xFFFF;
}

int InitStyleRecord(StyleDescription* record) {
  ZeroFill(record);
  record->size = sizeof(StyleDescription);
  record->text_color = kNotSetColor;
  record->background_color = kNotSetColor;
  // These indents and spacings are cast to 16 bits, so their marker is -32768, while the paragraph
  // attributes use +32768 for the same purpose. Code that moves values between the two records has
  // to translate it.
  record->left_indent = static_cast<int16_t>(kNotSet16);
  record->right_indent = static_cast<int16_t>(kNotSet16);
  record->first_line_indent = static_cast<int16_t>(kNotSet16);
  record->space_before = static_cast<int16_t>(kNotSet16);
  record->space_after = static_cast<int16_t>(kNotSet16);
  record->frame_distance = 0xFFFF;
  record->first_paragraph_color = kNotSetColor;
  record->second_paragraph_color = kNotSetColor;
  record->structure_level = 0xFFFF;
  record->language = kNotSetId;
  record->character_spacing = static_cast<int16_t>(kNotSet16);
  record->scaling = 0xFFFF;
  return kNotSetId;
}

// The marker depends on the field: -1 for measures, the top-bit value for colours and 255 for the
// alignment and the value type.
int InitTableAttributes(TableAttributeRecord* record) {
  ZeroFill(record);
  record->size = sizeof(TableAttributeRecord);
  record->frame_width = -1;
  record->cell_margin = -1;
  record->background_color = kNotSetColor;
  record->frame_color = kNotSetColor;
  record->vertical_alignment = 255;
  record->minimum_height = -1;
  record->value_type = 255;
  return -1;
}

int GetParagraphAttributes(const ParagraphFormat* format, ParagraphAttributes* record) {
  ZeroFill(record);
  if (!format) {
    FillNotSetParagraphAttributes(record);
    // Differs from the answer for a real format outside any list, so a caller can tell "no
    // paragraph" from "no list".
    return kNoListKind;
  }
  FillParagraphAttributesFrom(*format, record);
  return ListKindOf(format->list_type);
}

int GetListAttributes(const ParagraphFormat* format, ListAttributes* record) {
  ZeroFill(record);
  record->size = sizeof(ListAttributes);
  if (!format) {
    FillDefaultListAttributes(record);
    return 0;
  }
  // Decides which group of fields is filled: list type 5 takes the numbered branch and leaves the
  // bullet fields 0, type 2 does the reverse.
  int kind = ListKindOf(format->list_type);
  if (kind == kListKindBullets) {
    FillBulletListFrom(*format, record);
  } else if (kind == kListKindNumbers) {
    FillNumberedListFrom(*format, record);
  } else {
    // Outside a list 0 would read as a real position, so both get -1; the level stays 0.
    record->number_position = -1;
    record->text_position = -1;
  }
  return kind;
}

}  // namespace qd
