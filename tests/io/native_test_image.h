// A small builder of native images for tests, written field by field from the format's
// tables (never through the writer under test), and the offsets of the fields tests mutate.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qdtest {

struct TestRun {
  uint16_t font_index;
  uint16_t start;
  uint16_t length;
  uint16_t field_id = 0;
  uint8_t field_flags = 0;
  uint8_t field_type = 0;
};

struct TestParagraph {
  uint16_t format_index;
  uint16_t start;
  uint16_t end;
};

struct TestSection {
  uint16_t index;
  uint16_t start;
  uint16_t end;
};

struct TestGridCell {
  uint16_t first;
  uint16_t last;
  int32_t x;
  int32_t width;
  uint16_t cell_format;
  uint16_t merge_flags = 0;
};

struct TestTable {
  uint16_t rows;
  uint16_t columns;
  std::vector<TestGridCell> cells;
};

struct TestPiece {
  std::u16string text;
  std::vector<TestRun> runs;
  uint16_t fonts = 1;
  std::vector<TestParagraph> paragraphs;
  uint16_t formats = 1;
  uint16_t cell_formats = 0;
  std::vector<TestTable> tables;  // the base array
  std::vector<std::u16string> strings;
  bool with_sections = false;
  std::vector<TestSection> sections;
  uint16_t list_prefix_id = 0;
  uint8_t structure_level = 0;
  int32_t record_length_delta = 0;  // states a length that differs from the parts
};

// Where the fields of an image lie, from the image start.
struct TestOffsets {
  std::vector<size_t> text;           // per piece, the first code unit
  std::vector<size_t> record_length;  // per piece
  std::vector<size_t> record;         // per piece
  std::vector<size_t> runs;           // the first piece's RunRecords
  std::vector<size_t> sections;       // every piece's PieceSectionRecords, in order
  size_t section_part = 0;
};

class TestImageBuilder {
 public:
  std::vector<uint8_t> bytes;
  TestOffsets at;

  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
  void Put16At(size_t offset, uint16_t v) {
    bytes[offset] = static_cast<uint8_t>(v);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Put32At(size_t offset, uint32_t v) {
    Put16At(offset, static_cast<uint16_t>(v));
    Put16At(offset + 2, static_cast<uint16_t>(v >> 16));
  }

  // version, pieces, a trailer with one DocumentRecord and no styles, `sections` section
  // records of 122 bytes.
  void Image(uint16_t version, const std::vector<TestPiece>& pieces, uint16_t section_records) {
    Pieces(version, pieces);
    U32(0);
    U32(48 + 34);
    DocumentRecord();
    Zeros(34);  // TrailerExtraRecord
    at.section_part = bytes.size();
    U16(section_records);
    for (uint16_t i = 0; i < section_records; ++i) SectionRecord();
  }

  // The header and the pieces alone, as images before the trailer existed.
  void Pieces(uint16_t version, const std::vector<TestPiece>& pieces) {
    U16(version);
    U16(static_cast<uint16_t>(pieces.size()));
    U32(14);
    U16(0);
    U32(0);
    for (size_t i = 0; i < pieces.size(); ++i) Piece(pieces[i], i == 0);
  }

 private:
  void DocumentRecord() {
    U16(48);
    U16(0x4);
    U32(11906);
    U32(16838);
    for (int i = 0; i < 4; ++i) U16(1134);
    U32(0x80000000);
    U32(0);
    U16(0);  // A
    U16(0);  // B
    U16(0);  // styles
    U16(0);  // frame border width
    U16(0);  // strings
    U32(0);  // string bytes
    U16(0);  // marked ranges
    U32(0);  // C
  }

  void SectionRecord() {
    U32(122);
    U32(50);
    U16(0x4000);
    U32(0);
    Zeros(8);  // distances
    U32(11906);
    U32(16838);
    Zeros(8);   // margins
    U32(0);     // section flags
    Zeros(8);   // same-as
    U16(1);     // column count
    Zeros(26);  // rest of the column record
    U16(44);
    Zeros(42);
  }

  static uint32_t StringBytes(const TestPiece& p) {
    uint32_t n = 0;
    for (const std::u16string& s : p.strings) n += static_cast<uint32_t>(s.size() + 1) * 2;
    return n;
  }

  static uint32_t TableBytes(const TestPiece& p) {
    uint32_t n = 0;
    for (const TestTable& t : p.tables) n += 12 + static_cast<uint32_t>(t.cells.size()) * 18;
    return n;
  }

  static uint32_t RecordLength(const TestPiece& p) {
    const auto nr = static_cast<uint32_t>(p.runs.size());
    const auto np = static_cast<uint32_t>(p.paragraphs.size());
    uint32_t n = 18 + nr * 20 + p.fonts * 50u + np * 6 + p.formats * 62u + TableBytes(p) + p.cell_formats * 28u;
    n += p.fonts * 80u + 20 + p.formats * 32u + nr * 18 + np * 18;
    if (p.with_sections) n += 2 + static_cast<uint32_t>(p.sections.size()) * 22;
    if (!p.strings.empty()) n += 2 + StringBytes(p);
    n += p.cell_formats * 52u;
    n += 2 + p.formats * 32u;
    return n;
  }

  void Piece(const TestPiece& p, bool first) {
    U32(static_cast<uint32_t>(p.text.size()) | 0x20000u);
    at.text.push_back(bytes.size());
    for (char16_t c : p.text) U16(c);
    U16(0);
    at.record_length.push_back(bytes.size());
    U32(static_cast<uint32_t>(static_cast<int64_t>(RecordLength(p)) + p.record_length_delta));
    at.record.push_back(bytes.size());
    const size_t start = bytes.size();
    uint16_t flags = 0x861F;
    if (p.with_sections) flags |= 0x80;
    if (!p.strings.empty()) flags |= 0x100;
    U16(static_cast<uint16_t>(p.runs.size()));
    U16(p.fonts);
    U16(static_cast<uint16_t>(p.paragraphs.size()));
    U16(p.formats);
    U16(0);
    U16(static_cast<uint16_t>(p.tables.size()));
    U16(p.cell_formats);
    U16(0);
    U16(flags);
    for (const TestRun& r : p.runs) {
      if (first) at.runs.push_back(bytes.size());
      U16(r.font_index);
      U16(r.start);
      U16(r.length);
      U16(0);
      U32(0x40000000);
      U16(r.field_id);
      U8(r.field_flags);
      U8(r.field_type);
      U32(0x50000000);
    }
    for (uint16_t i = 0; i < p.fonts; ++i) {
      U16(static_cast<uint16_t>(-240));
      Zeros(6);
      U16(400);
      Zeros(8);
      Zeros(32);
    }
    for (const TestParagraph& q : p.paragraphs) {
      U16(q.format_index);
      U16(q.start);
      U16(q.end);
    }
    for (uint16_t i = 0; i < p.formats; ++i) {
      Zeros(12);
      U16(100);     // line spacing
      U16(0x220);   // option word
      Zeros(4 + 42);
    }
    for (const TestTable& t : p.tables) {
      U16(t.rows);
      U16(t.columns);
      Zeros(8);
      for (const TestGridCell& c : t.cells) {
        U16(c.first);
        U16(c.last);
        U32(static_cast<uint32_t>(c.x));
        U32(static_cast<uint32_t>(c.width));
        U16(c.cell_format);
        U16(c.merge_flags);
        U16(0);
      }
    }
    Zeros(p.cell_formats * 28u);
    Zeros(p.fonts * 80u);
    Zeros(16);
    U32(1252);
    for (uint16_t i = 0; i < p.formats; ++i) {
      U16(1);  // list type none
      Zeros(14);
      U16(p.list_prefix_id);
      Zeros(14);
    }
    Zeros(p.runs.size() * 18);
    Zeros(p.paragraphs.size() * 18);
    if (p.with_sections) {
      U16(static_cast<uint16_t>(p.sections.size()));
      for (const TestSection& s : p.sections) {
        at.sections.push_back(bytes.size());
        U16(s.index);
        U16(s.start);
        U16(s.end);
        Zeros(16);
      }
    }
    if (!p.strings.empty()) {
      U16(static_cast<uint16_t>(p.strings.size()));
      for (const std::u16string& s : p.strings) {
        for (char16_t c : s) U16(c);
        U16(0);
      }
    }
    Zeros(p.cell_formats * 52u);
    U16(0x8);
    for (uint16_t i = 0; i < p.formats; ++i) {
      U8(p.structure_level);
      Zeros(31);
    }
    // The builder's own arithmetic must agree with what it wrote.
    if (bytes.size() - start != RecordLength(p)) bytes.clear();
  }
};

// A piece "ab\ncd" with one run, two paragraphs and the given sections.
inline TestPiece TwoParagraphPiece() {
  TestPiece p;
  p.text = u"ab\ncd";
  p.runs = {{1, 1, 5}};
  p.paragraphs = {{1, 1, 3}, {1, 4, 6}};
  return p;
}

}  // namespace qdtest
