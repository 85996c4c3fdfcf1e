// The records of the native document format, byte for byte.
//
// Every integer is little-endian and every record packed; offsets are from the start of the
// record. An image is: NativeHeader, the text pieces (PieceHeader, text and terminator,
// record length, PieceFormatRecord), the document-level objects, the DocumentTrailer and
// the SectionPart. A PieceFormatRecord is its head, the base arrays in head order and the
// optional blocks in flag-bit order (flags, then flags2). Positions inside a piece are
// 1-based; reserved bytes are written as zero.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

constexpr uint16_t kNativeVersion = 1800;
constexpr uint16_t kNativeOldestVersion = 205;
constexpr uint16_t kNativeNewestVersion = 3400;
constexpr uint32_t kNativePieceOffset = 14;
constexpr uint16_t kPieceWideText = 2;  // the PieceHeader's high word for UTF-16 text

#pragma pack(push, 1)

struct NativeHeader {
  uint16_t version;
  uint16_t piece_count;
  uint32_t piece_offset;
  uint16_t object_count;
  uint32_t object_offset;
};
static_assert(sizeof(NativeHeader) == 14);
static_assert(offsetof(NativeHeader, piece_count) == 2 && offsetof(NativeHeader, piece_offset) == 4);
static_assert(offsetof(NativeHeader, object_count) == 8 && offsetof(NativeHeader, object_offset) == 10);

struct PieceFormatHead {
  uint16_t runs;               // NR
  uint16_t fonts;              // NF
  uint16_t paragraphs;         // NP
  uint16_t paragraph_formats;  // NPF
  uint16_t inline_objects;     // NO
  uint16_t tables;             // NT, 0 with flag 0x800
  uint16_t cell_formats;       // NCF
  uint16_t field_data;         // NX
  uint16_t flags;
};
static_assert(sizeof(PieceFormatHead) == 18);
static_assert(offsetof(PieceFormatHead, fonts) == 2 && offsetof(PieceFormatHead, paragraphs) == 4);
static_assert(offsetof(PieceFormatHead, paragraph_formats) == 6 && offsetof(PieceFormatHead, inline_objects) == 8);
static_assert(offsetof(PieceFormatHead, tables) == 10 && offsetof(PieceFormatHead, cell_formats) == 12);
static_assert(offsetof(PieceFormatHead, field_data) == 14 && offsetof(PieceFormatHead, flags) == 16);

struct RunRecord {
  uint16_t font_index;  // 1-based into the record's FontRecords
  uint16_t start;
  uint16_t length;
  int16_t baseline;
  uint32_t text_color;
  uint16_t field_id;
  uint8_t field_flags;
  uint8_t field_type;
  uint32_t background_color;
};
static_assert(sizeof(RunRecord) == 20);
static_assert(offsetof(RunRecord, start) == 2 && offsetof(RunRecord, length) == 4);
static_assert(offsetof(RunRecord, baseline) == 6 && offsetof(RunRecord, text_color) == 8);
static_assert(offsetof(RunRecord, field_id) == 12 && offsetof(RunRecord, field_flags) == 14);
static_assert(offsetof(RunRecord, field_type) == 15 && offsetof(RunRecord, background_color) == 16);

struct RunExtension {
  uint16_t style_number;
  uint8_t field_extra;
  uint8_t reserved;
  uint16_t language;
  uint32_t field_word;
  uint8_t field_byte;
  int16_t field_number;
  uint16_t width_percent;
  int16_t spacing;
  uint8_t effects;
};
static_assert(sizeof(RunExtension) == 18);
static_assert(offsetof(RunExtension, field_extra) == 2 && offsetof(RunExtension, language) == 4);
static_assert(offsetof(RunExtension, field_word) == 6 && offsetof(RunExtension, field_byte) == 10);
static_assert(offsetof(RunExtension, field_number) == 11 && offsetof(RunExtension, width_percent) == 13);
static_assert(offsetof(RunExtension, spacing) == 15 && offsetof(RunExtension, effects) == 17);

constexpr int kFaceNameLength = 32;

struct FontRecord {
  int16_t height;
  int16_t width;
  int16_t escapement;
  int16_t orientation;
  int16_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strike_out;
  uint8_t char_set;
  uint8_t out_precision;
  uint8_t clip_precision;
  uint8_t quality;
  uint8_t pitch_and_family;
  char face_name[kFaceNameLength];  // ANSI code page, zero-filled
};
static_assert(sizeof(FontRecord) == 50);
static_assert(offsetof(FontRecord, weight) == 8 && offsetof(FontRecord, italic) == 10);
static_assert(offsetof(FontRecord, char_set) == 13 && offsetof(FontRecord, quality) == 16);
static_assert(offsetof(FontRecord, pitch_and_family) == 17 && offsetof(FontRecord, face_name) == 18);

struct FontExtension {
  uint8_t reserved[16];
  char16_t face_name[kFaceNameLength];  // at most 31 units and a zero
};
static_assert(sizeof(FontExtension) == 80);
static_assert(offsetof(FontExtension, face_name) == 16);

struct ParagraphRecord {
  uint16_t format_index;  // 1-based into the record's ParagraphFormatRecords
  uint16_t start;
  uint16_t end;  // the paragraph mark; piece length + 1 for a paragraph cut by the piece end
};
static_assert(sizeof(ParagraphRecord) == 6);
static_assert(offsetof(ParagraphRecord, start) == 2 && offsetof(ParagraphRecord, end) == 4);

struct ParagraphExtension {
  uint16_t style_number;
  uint8_t reserved[16];
};
static_assert(sizeof(ParagraphExtension) == 18);

constexpr int kStoredTabStops = 14;

struct StoredTabStop {
  uint8_t type;
  int16_t position;
};
static_assert(sizeof(StoredTabStop) == 3);

struct ParagraphFormatRecord {
  uint16_t flags;
  int16_t left_indent;
  int16_t right_indent;
  int16_t first_line_indent;
  int16_t space_before;
  int16_t space_after;
  int16_t line_spacing;
  uint16_t option_word;  // written with 0x200: the ListRecord carries the label colours
  int16_t frame_word1;
  int16_t frame_word2;
  StoredTabStop tabs[kStoredTabStops];
};
static_assert(sizeof(ParagraphFormatRecord) == 62);
static_assert(offsetof(ParagraphFormatRecord, line_spacing) == 12);
static_assert(offsetof(ParagraphFormatRecord, option_word) == 14);
static_assert(offsetof(ParagraphFormatRecord, frame_word1) == 16 && offsetof(ParagraphFormatRecord, frame_word2) == 18);
static_assert(offsetof(ParagraphFormatRecord, tabs) == 20);

struct ListRecord {
  uint16_t list_type;
  int16_t list_level;
  uint8_t list_byte;  // 1 is written as 0
  int16_t numbering_flags;
  int16_t start_number;
  uint16_t prefix_char;  // 1 is written as 0
  uint16_t suffix_char;
  uint8_t reserved;  // older images: an 8-bit bullet character
  int16_t bullet_word;
  uint16_t prefix_id;  // the whole prefix when it has two or more characters
  uint16_t suffix_id;
  uint16_t bullet_char;
  uint16_t bullet_font_id;
  uint32_t label_text_color;
  uint32_t label_background_color;
};
static_assert(sizeof(ListRecord) == 32);
static_assert(offsetof(ListRecord, list_byte) == 4 && offsetof(ListRecord, numbering_flags) == 5);
static_assert(offsetof(ListRecord, start_number) == 7 && offsetof(ListRecord, prefix_char) == 9);
static_assert(offsetof(ListRecord, suffix_char) == 11 && offsetof(ListRecord, reserved) == 13);
static_assert(offsetof(ListRecord, bullet_word) == 14 && offsetof(ListRecord, prefix_id) == 16);
static_assert(offsetof(ListRecord, suffix_id) == 18 && offsetof(ListRecord, bullet_char) == 20);
static_assert(offsetof(ListRecord, bullet_font_id) == 22 && offsetof(ListRecord, label_text_color) == 24);
static_assert(offsetof(ListRecord, label_background_color) == 28);

struct ParagraphFormatExtension {
  uint8_t structure_level;
  uint8_t tab_leaders[kStoredTabStops];
  uint8_t reserved[17];
};
static_assert(sizeof(ParagraphFormatExtension) == 32);
static_assert(offsetof(ParagraphFormatExtension, tab_leaders) == 1 && offsetof(ParagraphFormatExtension, reserved) == 15);

struct PieceSectionRecord {
  uint16_t section_index;  // 1-based into the SectionList and the SectionPart
  uint16_t start;
  uint16_t end;  // inclusive
  uint8_t reserved[16];
};
static_assert(sizeof(PieceSectionRecord) == 22);
static_assert(offsetof(PieceSectionRecord, start) == 2 && offsetof(PieceSectionRecord, end) == 4);

struct CodePageBlock {
  uint8_t reserved[16];
  uint32_t code_page;
};
static_assert(sizeof(CodePageBlock) == 20);
static_assert(offsetof(CodePageBlock, code_page) == 16);

struct FieldDataHead {
  uint16_t field_id;
  uint8_t kind;
  uint16_t name_id;
  uint8_t reserved;
  int32_t value;
  uint32_t data_length;
};
static_assert(sizeof(FieldDataHead) == 14);
static_assert(offsetof(FieldDataHead, kind) == 2 && offsetof(FieldDataHead, name_id) == 3);
static_assert(offsetof(FieldDataHead, value) == 6 && offsetof(FieldDataHead, data_length) == 10);

struct TableGridHead {
  uint16_t rows;
  uint16_t columns;
  int16_t user_id;
  uint16_t name_id;
  uint32_t reserved;
};
static_assert(sizeof(TableGridHead) == 12);
static_assert(offsetof(TableGridHead, user_id) == 4 && offsetof(TableGridHead, name_id) == 6);

struct GridCellRecord {
  uint16_t first;
  uint16_t last;
  int32_t x;
  int32_t width;
  uint16_t cell_format;  // 1-based into the record's CellFormatRecords
  uint16_t merge_flags;
  uint16_t string_id;
};
static_assert(sizeof(GridCellRecord) == 18);
static_assert(offsetof(GridCellRecord, x) == 4 && offsetof(GridCellRecord, width) == 8);
static_assert(offsetof(GridCellRecord, cell_format) == 12 && offsetof(GridCellRecord, merge_flags) == 14);
static_assert(offsetof(GridCellRecord, string_id) == 16);

struct CellFormatRecord {
  int16_t border_widths[4];
  int16_t margins[4];  // left, top, right, bottom
  uint32_t format_word;
  uint8_t vertical_alignment;
  uint8_t flags;
  int16_t format_number;
  uint32_t reserved;
};
static_assert(sizeof(CellFormatRecord) == 28);
static_assert(offsetof(CellFormatRecord, margins) == 8 && offsetof(CellFormatRecord, format_word) == 16);
static_assert(offsetof(CellFormatRecord, vertical_alignment) == 20 && offsetof(CellFormatRecord, format_number) == 22);

struct DocumentRecord {
  uint16_t size;  // 48
  uint16_t flags;
  int32_t page_width;
  int32_t page_height;
  uint16_t margins[4];  // left, top, right, bottom
  uint32_t background_color;
  uint32_t reserved;
  uint16_t trailer_string_bytes;  // A
  uint16_t kept_string_bytes;     // B
  uint16_t style_count;
  int16_t frame_border_width;
  uint16_t string_count;
  uint32_t string_bytes;
  uint16_t marked_range_count;
  uint32_t property_string_bytes;  // C
};
static_assert(sizeof(DocumentRecord) == 48);
static_assert(offsetof(DocumentRecord, flags) == 2 && offsetof(DocumentRecord, page_width) == 4);
static_assert(offsetof(DocumentRecord, page_height) == 8 && offsetof(DocumentRecord, margins) == 12);
static_assert(offsetof(DocumentRecord, background_color) == 20 && offsetof(DocumentRecord, reserved) == 24);
static_assert(offsetof(DocumentRecord, trailer_string_bytes) == 28 && offsetof(DocumentRecord, kept_string_bytes) == 30);
static_assert(offsetof(DocumentRecord, style_count) == 32 && offsetof(DocumentRecord, frame_border_width) == 34);
static_assert(offsetof(DocumentRecord, string_count) == 36 && offsetof(DocumentRecord, string_bytes) == 38);
static_assert(offsetof(DocumentRecord, marked_range_count) == 42);
static_assert(offsetof(DocumentRecord, property_string_bytes) == 44);

struct TrailerExtraRecord {
  uint32_t frame_border_color;
  uint16_t frame_border_style;  // 64 double, else 32
  uint16_t footnote_start;
  uint8_t footnote_format;
  uint8_t reserved[25];
};
static_assert(sizeof(TrailerExtraRecord) == 34);
static_assert(offsetof(TrailerExtraRecord, frame_border_style) == 4);
static_assert(offsetof(TrailerExtraRecord, footnote_start) == 6 && offsetof(TrailerExtraRecord, footnote_format) == 8);

struct SectionRecordHead {
  uint32_t record_length;  // 50 plus the variable part
  uint32_t fixed_length;   // 50
  uint16_t content_flags;
  uint32_t reserved;
  uint16_t header_distance;
  uint16_t first_header_distance;
  uint16_t footer_distance;
  uint16_t first_footer_distance;
  int32_t page_width;
  int32_t page_height;
  uint16_t margins[4];
  uint32_t section_flags;
  uint16_t same_as[4];  // kinds 0 to 3
};
static_assert(sizeof(SectionRecordHead) == 50);
static_assert(offsetof(SectionRecordHead, fixed_length) == 4 && offsetof(SectionRecordHead, content_flags) == 8);
static_assert(offsetof(SectionRecordHead, reserved) == 10 && offsetof(SectionRecordHead, header_distance) == 14);
static_assert(offsetof(SectionRecordHead, first_header_distance) == 16);
static_assert(offsetof(SectionRecordHead, footer_distance) == 18);
static_assert(offsetof(SectionRecordHead, first_footer_distance) == 20);
static_assert(offsetof(SectionRecordHead, page_width) == 22 && offsetof(SectionRecordHead, page_height) == 26);
static_assert(offsetof(SectionRecordHead, margins) == 30 && offsetof(SectionRecordHead, section_flags) == 38);
static_assert(offsetof(SectionRecordHead, same_as) == 42);

struct ColumnRecord {
  uint16_t column_count;
  int16_t setting_word;
  uint32_t setting_value;
  int32_t column_gap;
  uint8_t reserved[16];
};
static_assert(sizeof(ColumnRecord) == 28);
static_assert(offsetof(ColumnRecord, setting_word) == 2 && offsetof(ColumnRecord, setting_value) == 4);
static_assert(offsetof(ColumnRecord, column_gap) == 8 && offsetof(ColumnRecord, reserved) == 12);

struct PageFrameRecord {
  uint16_t size;  // 44
  int16_t border_widths[4];
  int16_t border_distances[4];
  uint32_t border_colors[4];
  uint32_t frame_word;
  uint32_t reserved1;
  uint16_t reserved2;
};
static_assert(sizeof(PageFrameRecord) == 44);
static_assert(offsetof(PageFrameRecord, border_widths) == 2 && offsetof(PageFrameRecord, border_distances) == 10);
static_assert(offsetof(PageFrameRecord, border_colors) == 18 && offsetof(PageFrameRecord, frame_word) == 34);
static_assert(offsetof(PageFrameRecord, reserved1) == 38 && offsetof(PageFrameRecord, reserved2) == 42);

#pragma pack(pop)

// Flag bits of a PieceFormatRecord.
namespace piece_flag {
inline constexpr uint16_t kFontExtensions = 0x1;
inline constexpr uint16_t kCodePage = 0x2;
inline constexpr uint16_t kListRecords = 0x4;
inline constexpr uint16_t kRunExtensions = 0x8;
inline constexpr uint16_t kParagraphExtensions = 0x10;
inline constexpr uint16_t kNestedTables = 0x20;
inline constexpr uint16_t kAnchoredObjects = 0x40;
inline constexpr uint16_t kSections = 0x80;
inline constexpr uint16_t kStrings = 0x100;
inline constexpr uint16_t kInlineObjectExtensions = 0x200;
inline constexpr uint16_t kCellFormatExtensions = 0x400;
inline constexpr uint16_t kTables = 0x800;
inline constexpr uint16_t kMarkedRanges = 0x1000;
inline constexpr uint16_t kEditableRegions = 0x2000;
inline constexpr uint16_t kTrackedChanges = 0x4000;
inline constexpr uint16_t kSecondFlags = 0x8000;
// What every record the system writes carries.
inline constexpr uint16_t kAlwaysWritten = 0x861F;
}  // namespace piece_flag

namespace piece_flag2 {
inline constexpr uint16_t kGridCellExtensions = 0x1;
inline constexpr uint16_t kSecondFieldData = 0x2;
inline constexpr uint16_t kTargets = 0x4;
inline constexpr uint16_t kParagraphFormatExtensions = 0x8;
inline constexpr uint16_t kTocFields = 0x10;
inline constexpr uint16_t kComments = 0x20;
inline constexpr uint16_t kFootnotes = 0x40;
inline constexpr uint16_t kAlwaysWritten = 0x8;
}  // namespace piece_flag2

// Sizes of the records whose layout belongs to other parts of the format; the walkers only
// step over them.
namespace native_size {
inline constexpr uint32_t kInlineObjectHead = 20;   // + the u32 data size at offset 16
inline constexpr uint32_t kInlineObjectDataSizeAt = 16;
inline constexpr uint32_t kInlineObjectExtension = 42;
inline constexpr uint32_t kAnchoredObjectHead = 60;  // + the u32 data size at offset 56
inline constexpr uint32_t kAnchoredObjectDataSizeAt = 56;
inline constexpr uint32_t kEmbeddedObjectHead = 36;  // + the u32 at offset 22
inline constexpr uint32_t kEmbeddedObjectLengthAt = 22;
inline constexpr uint32_t kCellFormatExtension = 52;
inline constexpr uint32_t kGridCellExtension = 20;
inline constexpr uint32_t kMarkedRange = 37;     // kinds 0 and 1
inline constexpr uint32_t kTrackedChange = 45;   // kind 2
inline constexpr uint32_t kTarget = 32;          // kind 3
inline constexpr uint32_t kTocField = 49;        // kind 4
inline constexpr uint32_t kComment = 47;         // kind 5
inline constexpr uint32_t kFootnoteHead = 43;    // + the u32 data size at offset 23
inline constexpr uint32_t kFootnoteDataSizeAt = 23;
inline constexpr uint32_t kStyleRecordHead = 274;  // + the u16 name length at offset 246
inline constexpr uint32_t kStyleNameLengthAt = 246;
inline constexpr uint32_t kSectionRecordBase = 122;  // head, column and page-frame records
// The smallest record: the head and one each of run, font, paragraph and paragraph format.
inline constexpr uint32_t kSmallestPieceRecord = 156;
// An empty trailer and an empty section part: u32 0, u32 0, u16 0.
inline constexpr uint32_t kEmptyTrailerAndSections = 10;
}  // namespace native_size

// Document record flags.
namespace document_flag {
inline constexpr uint16_t kPropertyList = 0x1;
inline constexpr uint16_t kPassword = 0x2;
inline constexpr uint16_t kTrailerExtra = 0x4;
}  // namespace document_flag

// Section record content flags.
namespace section_content {
inline constexpr uint16_t kEvenHeader = 0x80;      // kind 4: same-as index, then content when 0
inline constexpr uint16_t kEvenFooter = 0x8000;    // kind 5
inline constexpr uint16_t kWindowObjects = 0x0F30;  // objects of the header and footer windows
inline constexpr uint16_t kUnequalColumns = 0x3000;
inline constexpr uint16_t kPageFrame = 0x4000;
}  // namespace section_content

// A header or footer document of several text blocks is stored as several bare pieces. The
// SectionRecord's reserved word tells how many: for each kind k, bits 5k..5k+4 hold the
// pieces beyond the first. It stays 0 while every content is one piece, so such records are
// exactly as a one-piece reader expects them.
namespace section_pieces {
inline constexpr uint32_t kBitsPerKind = 5;
inline constexpr uint32_t kMaxPieces = 1u << kBitsPerKind;
inline uint32_t PiecesOf(uint32_t reserved, int kind) {
  return ((reserved >> (kBitsPerKind * static_cast<uint32_t>(kind))) & (kMaxPieces - 1)) + 1;
}
inline uint32_t WithPieces(uint32_t reserved, int kind, uint32_t pieces) {
  const uint32_t shift = kBitsPerKind * static_cast<uint32_t>(kind);
  return (reserved & ~((kMaxPieces - 1) << shift)) | ((pieces - 1) << shift);
}
}  // namespace section_pieces

}  // namespace qd
