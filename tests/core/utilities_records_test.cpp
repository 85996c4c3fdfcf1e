// The record initialisers: sizes and not-set markers at the offsets the host sees.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/record_initializers.h"
#include "format/char_format_record.h"
#include "format/list_attributes.h"
#include "format/paragraph_attributes.h"
#include "format/paragraph_format.h"
#include "format/style_description.h"
#include "io/filter_settings.h"
#include "objects/object_insert_request.h"
#include "qdwin/gdi_text.h"
#include "tables/table_attribute_record.h"

namespace {

// Runs initialisers over records and checks the result as raw bytes by offset, not by field name,
// so that a moved or resized field shows up. Tests that pin a whole record fill it through Garbage
// first and hand it to ExpectRecord with a table of Marker entries. The two tests that start from
// a format build it with DefaultFormat, change some fields and read chosen offsets with ReadAt.
// ReadAt copies through memcpy, since offsets such as 9 or 13 are not aligned for the types read
// there.
template <typename T>
T ReadAt(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof(T));
  return value;
}

// One expected value at an offset; width 1, 2, 4 or 8 bytes.
struct Marker {
  size_t offset;
  int width;
  // Holds the raw bits without sign extension: a 16-bit -1 is written as 0xFFFF with width 2.
  uint64_t value;
};

// Every byte not covered by a marker must be zero, so that a record sent unchanged asks for
// nothing and interned copies compare equal.
template <typename Record>
void ExpectRecord(const Record& record, const std::vector<Marker>& markers) {
  std::vector<bool> covered(sizeof(Record), false);
  for (const Marker& m : markers) {
    // Must start at zero, because a narrow copy fills only the low bytes of the little-endian
    // value and the rest takes part in the comparison.
    uint64_t actual = 0;
    std::memcpy(&actual, reinterpret_cast<const char*>(&record) + m.offset, static_cast<size_t>(m.width));
    EXPECT_EQ(actual, m.value) << "offset " << m.offset;
    // Marks bytes, not fields, so markers may come in any order and one marker may span several
    // neighbouring fields.
    for (int i = 0; i < m.width; ++i) covered[m.offset + static_cast<size_t>(i)] = true;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (size_t i = 0; i < sizeof(Record); ++i) {
    if (!covered[i]) {
      EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
  }
}

template <typename Record>
Record Garbage() {
  Record record;
  // The fill is non-zero, so a byte that the initialiser forgets reads as 0xA5 and fails the zero
  // check in ExpectRecord.
  std::memset(static_cast<void*>(&record), 0xA5, sizeof(record));
  return record;
}

TEST(RecordInitializers, CharFormatRecord) {
  auto record = Garbage<qd::CharFormatRecord>();
  EXPECT_EQ(qd::InitCharFormatRecord(&record), 0xFFFF);
  // The gaps count too: bytes 84 to 87 lie between two markers and must be zero, as must
  // everything from byte 92 on.
  ExpectRecord(record, {{0, 2, 108}, {72, 2, 0x8000}, {74, 4, 0x80000000}, {78, 4, 0x80000000},
                        {82, 2, 0xFFFF}, {88, 2, 0x8000}, {90, 2, 0xFFFF}});
}

TEST(RecordInitializers, StyleDescription) {
  auto record = Garbage<qd::StyleDescription>();
  EXPECT_EQ(qd::InitStyleRecord(&record), 0xFFFF);
  // The marker at 178 covers two 16-bit halves: 0xFFFF at 178 and 0x8000 at 180. Offset 182 then
  // follows without a gap.
  ExpectRecord(record, {{0, 2, 206}, {60, 2, 0xFFFF}, {158, 2, 0xFFFF}, {182, 2, 0xFFFF},
                        {30, 4, 0x80000000}, {34, 4, 0x80000000}, {140, 4, 0x80000000}, {144, 4, 0x80000000},
                        {40, 4, 0x80008000}, {44, 4, 0x80008000}, {48, 2, 0x8000}, {178, 4, 0x8000FFFF}});
}

TEST(RecordInitializers, FilterSettings) {
  auto record = Garbage<qd::DocumentSettings>();
  qd::InitFilterSettings(&record);
  // The eight-byte marker requires all bits set from byte 28 to byte 35.
  ExpectRecord(record, {{0, 2, 1800}, {28, 8, 0xFFFFFFFFFFFFFFFFull}, {44, 4, 0x80000000}});
}

TEST(RecordInitializers, TableAttributes) {
  auto record = Garbage<qd::TableAttributeRecord>();
  EXPECT_EQ(qd::InitTableAttributes(&record), -1);
  // The layout is packed: a single byte at 14 is followed directly by a two-byte value at the odd
  // offset 15.
  ExpectRecord(record, {{0, 2, 49}, {2, 2, 0xFFFF}, {4, 2, 0xFFFF}, {6, 4, 0x80000000}, {10, 4, 0x80000000},
                        {14, 1, 255}, {15, 2, 0xFFFF}, {27, 1, 255}});
}

TEST(RecordInitializers, ObjectInsertRequestKeepsEverything) {
  auto record = Garbage<qd::ObjectInsertRequest>();
  qd::InitObjectInsertRecord(&record);
  // Two kinds of marker are mixed here: INT_MAX at 8 and 12, all bits set elsewhere. Bytes 16 to
  // 27 between them must be zero.
  ExpectRecord(record, {{0, 2, 3405}, {2, 2, 0xFFFF}, {4, 4, 0xFFFFFFFF}, {8, 4, INT_MAX}, {12, 4, INT_MAX},
                        {28, 4, 0xFFFFFFFF}, {32, 4, 0xFFFFFFFF}, {36, 4, 0xFFFFFFFF}, {40, 4, 0xFFFFFFFF},
                        {78, 2, 0xFFFF}});
}

TEST(RecordInitializers, DefaultLogFont) {
  auto font = Garbage<LOGFONTW>();
  qd::InitDefaultLogFont(&font);
  // Weight 400 is FW_NORMAL and character set 1 is DEFAULT_CHARSET. The other fields, the face
  // name included, must be zero.
  ExpectRecord(font, {{offsetof(LOGFONTW, lfWeight), 4, 400}, {offsetof(LOGFONTW, lfCharSet), 1, 1}});
}

TEST(RecordInitializers, ParagraphAttributesNotSet) {
  auto record = Garbage<qd::ParagraphAttributes>();
  // Without a format the whole record is reset, so even its first 40 bytes must be zero here.
  EXPECT_EQ(qd::GetParagraphAttributes(nullptr, &record), -1);
  // Two not-set values occur in four-byte fields: 0x8000 at offsets 48 to 64, and 0x80000000 at
  // 116 and 120. The first is positive 32768; a sign-extended 16-bit value would read as
  // 0xFFFF8000 and fail.
  ExpectRecord(record, {{40, 2, 0x8000}, {48, 4, 0x8000}, {52, 4, 0x8000}, {56, 4, 0x8000}, {60, 4, 0x8000},
                        {64, 4, 0x8000}, {78, 2, 0xFFFF}, {116, 4, 0x80000000}, {120, 4, 0x80000000},
                        {124, 2, 0xFFFF}});
}

std::vector<Marker> DefaultListMarkers() {
  std::vector<Marker> markers = {{0, 2, 166},  {2, 4, 1},     {6, 2, 360}, {8, 1, 9},  {9, 2, 3},
                                 {11, 2, 6},   {13, 2, 1},    {15, 1, 0xB7}, {16, 2, 0xFFFF},
                                 {18, 2, 0xB7}, {22, 2, 1},   {62, 2, u'.'}};
  const char16_t* font = u"Symbol";
  // Two bytes per character from offset 102: S is expected at 102 and l at 112. The terminator at
  // 114 gets no marker, so the zero check covers it.
  for (size_t i = 0; font[i] != 0; ++i) markers.push_back({102 + 2 * i, 2, font[i]});
  return markers;
}

TEST(RecordInitializers, DefaultListAttributes) {
  auto record = Garbage<qd::ListAttributes>();
  EXPECT_EQ(qd::GetListAttributes(nullptr, &record), 0);
  ExpectRecord(record, DefaultListMarkers());
}

// A plain format, built here so that these tests read only what GetParagraphAttributes and
// GetListAttributes do with it.
qd::ParagraphFormat DefaultFormat() {
  qd::ParagraphFormat format;
  // Clears the fields not set below as well, so the texts copied in later are followed by zeros.
  std::memset(static_cast<void*>(&format), 0, sizeof(format));
  format.line_spacing = 100;
  format.frame_flags = 0x20;
  format.frame_line_width = 15;
  format.list_type = 1;
  format.list_level = 1;
  format.number_separator = 9;
  format.list_format.list_flags = 6;
  format.list_format.start_number = 1;
  format.list_format.bullet_char = 0xB7;
  format.list_format.bullet_size = -1;
  std::memcpy(format.list_format.bullet_font, u"Symbol", sizeof(u"Symbol"));
  // The prefix is a single character with the code 1, not the digit. Only that character is
  // copied; its terminator comes from the memset above.
  const char16_t prefix_none = 1;
  std::memcpy(format.list_format.number_prefix, &prefix_none, sizeof(prefix_none));
  std::memcpy(format.list_format.number_suffix, u".", sizeof(u"."));
  format.list_format.frame_line_color = 0x40000000;
  format.list_format.background_color = 0x50000000;
  return format;
}

TEST(RecordInitializers, ParagraphAttributesFromAFormat) {
  qd::ParagraphFormat format = DefaultFormat();
  // The top two bits carry the alignment and the low bits the switches, giving 0x8009. The record
  // splits them again: 2 at offset 40, 0x0009 at offset 44.
  format.flags = static_cast<uint16_t>((2 << 14) | 0x0009);  // centred, keep together, keep with next
  format.left_indent = 567;
  format.first_line_indent = -283;
  format.space_after = 120;
  format.frame_flags = 0x0025;  // left and top lines, single style
  format.frame_distance = 40;
  format.structure_level = 2;
  format.list_type = 2;
  qd::ParagraphAttributes record;
  EXPECT_EQ(qd::GetParagraphAttributes(&format, &record), qd::kListKindBullets);
  EXPECT_EQ(ReadAt<int16_t>(&record, 40), 2);
  // The low half holds the bits that are set, the high half those of 0x7FF that are clear: 0x7FF
  // without 0x009 is 0x7F6, so the word is 0x07F60009.
  EXPECT_EQ(ReadAt<uint32_t>(&record, 44), 0x0009u | ((0x7FFu & ~0x0009u) << 16));
  EXPECT_EQ(ReadAt<int32_t>(&record, 48), 567);
  EXPECT_EQ(ReadAt<int32_t>(&record, 56), -283);
  EXPECT_EQ(ReadAt<int32_t>(&record, 64), 120);
  EXPECT_EQ(ReadAt<int16_t>(&record, 68), 100);
  // Same scheme with the mask 0x9F: without 0x25 it leaves 0x9A, giving 0x009A0025. Bit 0x20 of
  // the flags lies outside the mask.
  EXPECT_EQ(ReadAt<uint32_t>(&record, 72), 0x0025u | ((0x9Fu & ~0x25u) << 16)) << "0x60 travels in the low half only";
  EXPECT_EQ(ReadAt<int16_t>(&record, 76), 15);
  EXPECT_EQ(ReadAt<int16_t>(&record, 78), 40);
  EXPECT_EQ(ReadAt<int32_t>(&record, 88), -283) << "one paragraph's largest values are its own";
  EXPECT_EQ(ReadAt<uint32_t>(&record, 116), 0x40000000u);
  EXPECT_EQ(ReadAt<uint32_t>(&record, 120), 0x50000000u);
  EXPECT_EQ(ReadAt<int16_t>(&record, 124), 2);
  EXPECT_EQ(ReadAt<int16_t>(&record, 0), 0) << "the dialog header is the caller's";
}

TEST(RecordInitializers, ListAttributesFromAFormat) {
  struct Case {
    uint16_t list_type;
    int kind;
  };
  // Types 3 and 7 both answer kind 4, so the kind alone does not identify the numbering; the type
  // is read back separately at offset 9.
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{7, 4}}) {
    qd::ParagraphFormat format = DefaultFormat();
    format.list_type = c.list_type;
    format.list_level = 3;
    format.left_indent = 720;
    format.first_line_indent = -360;
    format.number_separator = 32;
    format.list_format.start_number = 5;
    format.list_format.bullet_char = 0x2022;
    qd::ListAttributes record;
    EXPECT_EQ(qd::GetListAttributes(&format, &record), c.kind) << c.list_type;
    EXPECT_EQ(ReadAt<uint16_t>(&record, 0), 166);
    if (c.kind == qd::kListKindNone) {
      // Without a list both indents read -1 and the level 0, although the format carries indents
      // and level 3.
      EXPECT_EQ(ReadAt<int16_t>(&record, 4), -1);
      EXPECT_EQ(ReadAt<int16_t>(&record, 6), -1);
      EXPECT_EQ(ReadAt<int16_t>(&record, 2), 0);
      continue;
    }
    EXPECT_EQ(ReadAt<int16_t>(&record, 2), 3);
    // The first-line indent of -360 shows up as a positive 360, next to the unchanged left indent
    // of 720.
    EXPECT_EQ(ReadAt<int16_t>(&record, 4), 360);
    EXPECT_EQ(ReadAt<int16_t>(&record, 6), 720);
    // The separator takes a single byte, as offset 9 already belongs to the next field.
    EXPECT_EQ(ReadAt<uint8_t>(&record, 8), 32);
    if (c.kind == qd::kListKindBullets) {
      EXPECT_EQ(ReadAt<uint16_t>(&record, 18), 0x2022);
      EXPECT_EQ(ReadAt<int16_t>(&record, 16), -1);
      EXPECT_EQ(ReadAt<uint8_t>(&record, 15), 0);
      EXPECT_EQ(ReadAt<char16_t>(&record, 102), u'S');
      EXPECT_EQ(ReadAt<int16_t>(&record, 13), 0) << "numbering fields stay empty for bullets";
    } else {
      EXPECT_EQ(ReadAt<int16_t>(&record, 9), static_cast<int16_t>(c.list_type));
      EXPECT_EQ(ReadAt<uint16_t>(&record, 11), 6);
      EXPECT_EQ(ReadAt<int16_t>(&record, 13), 5);
      // The prefix character set by DefaultFormat must arrive as code 1, unchanged.
      EXPECT_EQ(ReadAt<char16_t>(&record, 22), 1);
      EXPECT_EQ(ReadAt<char16_t>(&record, 62), u'.');
      EXPECT_EQ(ReadAt<uint16_t>(&record, 18), 0) << "bullet fields stay empty for numbers";
    }
  }
}

}  // namespace
