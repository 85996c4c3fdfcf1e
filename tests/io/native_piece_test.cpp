// ReadNativePiece into a block that already holds text, the road of insertions at an offset:
// the block limit of 65535 characters is checked before anything goes in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/process_tables.h"
#include "format/section_format.h"
#include "io/native_reader.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

// One instance with one block over the process tables of this program's copy of the store.
class PieceTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessTables& tables = GetProcessTables();
    if (tables.fonts == nullptr) tables.fonts = new CFontTable();
    if (tables.section_formats == nullptr) tables.section_formats = new CSectionFormatTable();
    SectionFormat format;
    InitDefaultSectionFormat(&format);
    int16_t section = 0;
    ASSERT_EQ(tables.section_formats->TryIntern(format, &section), kOk);
    FontKey key;
    ASSERT_TRUE(key.face_name.AssignText(u"Arial"));
    key.height = 240;
    key.width_percent = key.size_percent = 100;
    bool added = false;
    ASSERT_EQ(tables.fonts->FindOrAddFontEntry(key, &font_, &added), kOk);
    section_ = section;
    NewBlock();
  }
  void TearDown() override {
    while (instance_.first_block != nullptr) (void)DeleteTextBlock(&instance_, instance_.first_block, true);
    (void)GetProcessTables().fonts->TryRelease(font_, false);
    read_testing::UseFreshBlockRoad(true);
  }
  // The instance's one block, new and empty, with a reference of its own to the font.
  void NewBlock() {
    while (instance_.first_block != nullptr) (void)DeleteTextBlock(&instance_, instance_.first_block, true);
    ASSERT_EQ(GetProcessTables().fonts->TryAddRef(&font_), kOk);
    ASSERT_EQ(InsertTextBlock(&instance_, nullptr, 0, nullptr, font_, section_), kOk);
  }

  // A version-1800 piece of n letters (the last a paragraph mark with `mark`): one run, a
  // paragraph or two, no optional blocks. Positions are stored modulo 65536.
  static std::vector<uint8_t> Piece(uint16_t n, bool mark = false) {
    std::vector<uint8_t> p;
    const auto u16 = [&](uint32_t v) {
      p.push_back(static_cast<uint8_t>(v));
      p.push_back(static_cast<uint8_t>(v >> 8));
    };
    u16(n);
    u16(2);
    for (uint32_t i = 0; i < n; ++i) u16(mark && i + 1 == n ? u'\n' : u'x');
    u16(0);
    const uint32_t paragraphs = mark ? 2 : 1;
    const uint32_t record = 18 + 20 + 50 + 6 * paragraphs + 62;
    u16(record & 0xFFFF);
    u16(record >> 16);
    for (uint32_t v : {1u, 1u, paragraphs, 1u, 0u, 0u, 0u, 0u, 0u}) u16(v);
    for (uint32_t v : {1u, 1u, uint32_t{n}, 0u}) u16(v);
    u16(0);
    u16(0x4000);
    u16(0);
    u16(0);
    u16(0);
    u16(0x5000);
    u16(0xFF10);
    p.insert(p.end(), 48, 0);
    if (mark) {
      for (uint32_t v : {1u, 1u, uint32_t{n}}) u16(v);
      for (uint32_t v : {1u, uint32_t{n} + 1, uint32_t{n} + 1}) u16(v);
    } else {
      for (uint32_t v : {1u, 1u, uint32_t{n} + 1}) u16(v);
    }
    p.insert(p.end(), 62, 0);
    return p;
  }

  ErrorCode ReadAt(uint16_t offset, const std::vector<uint8_t>& piece) {
    NativeCursor cursor = MakeNativeCursor(piece.data(), piece.size());
    const NativeReadContext context{nullptr, nullptr, &instance_, 1800, nullptr, nullptr, nullptr};
    ErrorCode error = kOk;
    (void)ReadNativePiece(context, instance_.first_block, offset, &cursor, &error);
    return error;
  }

  CEditorInstance instance_{};
  int16_t font_ = 0;
  int16_t section_ = 0;
};

TEST_F(PieceTarget, APieceThatWouldPassTheBlockLimitInsertsNothing) {
  const std::u16string text(65000, u'a');
  ASSERT_EQ(InsertDeleteText(&instance_, instance_.first_block, 0, static_cast<int>(text.size()), text.data(), true, 0),
            kOk);
  EXPECT_EQ(ReadAt(10, Piece(536)), read_error::kPieceTooLong);
  EXPECT_EQ(instance_.first_block->length, 65000) << "nothing inserted";
  EXPECT_EQ(ReadAt(10, Piece(535)), kOk) << "up to the limit itself";
  EXPECT_EQ(instance_.first_block->length, 65535);
}

// A piece of 65535 characters fills an empty block to the limit: the end of its last
// paragraph, 65536, is stored as 0 and read as such. One character more in the block is
// refused before anything goes in, and so is a full block ending in a paragraph mark, whose
// last (empty) paragraph would start at 65536. Either road.
TEST_F(PieceTarget, APieceOfTheLargestLengthFillsAnEmptyBlockAndNoMore) {
  for (const bool fresh_road : {true, false}) {
    SCOPED_TRACE(fresh_road ? "fresh road" : "ordinary road");
    read_testing::UseFreshBlockRoad(fresh_road);
    NewBlock();
    CTextBlock* block = instance_.first_block;
    EXPECT_EQ(ReadAt(0, Piece(65535, true)), read_error::kPieceTooLong) << "a full block ending in a mark";
    EXPECT_EQ(block->length, 0) << "nothing inserted";
    EXPECT_EQ(ReadAt(0, Piece(65535)), kOk);
    EXPECT_EQ(block->length, 65535);
    EXPECT_EQ(block->paragraph_count(), 1);
    EXPECT_EQ(EndPosition(block->Paragraph(1).end), 65536u);
    const char* why = nullptr;
    EXPECT_TRUE(CheckTextBlock(block, true, &why)) << why;
    ASSERT_EQ(InsertDeleteText(&instance_, block, 65534, -65534, nullptr, true, 0), kOk);
    ASSERT_EQ(block->length, 1);
    for (const bool mark : {false, true}) {
      SCOPED_TRACE(mark ? "mark" : "no mark");
      EXPECT_EQ(ReadAt(0, Piece(65535, mark)), read_error::kPieceTooLong) << "a block of 65536";
      EXPECT_EQ(ReadAt(1, Piece(65535, mark)), read_error::kPieceTooLong);
      EXPECT_EQ(block->length, 1) << "nothing inserted";
    }
    EXPECT_EQ(ReadAt(1, Piece(65534, true)), read_error::kPieceTooLong) << "full, ending in a mark";
    // The insertion of a memory image puts its text in the same way.
    std::vector<uint16_t> units(65534, u'x');
    units.back() = u'\n';
    uint32_t inserted = 0;
    EXPECT_EQ(InsertNativeTextChunk(&instance_, block, 1, reinterpret_cast<const uint8_t*>(units.data()), 65534, 2, 0,
                                    0, &inserted),
              read_error::kPieceTooLong);
    EXPECT_EQ(inserted, 0u);
    EXPECT_EQ(block->length, 1) << "nothing inserted";
    EXPECT_EQ(ReadAt(1, Piece(65534)), kOk) << "up to the limit itself";
    EXPECT_EQ(block->length, 65535);
    EXPECT_TRUE(CheckTextBlock(block, true, &why)) << why;
  }
}

// Controls are checked by stretches of the text: one at a stretch's first or last unit, or in
// the tail behind the last whole stretch, is refused as anywhere else, and the allowed ones
// go in between paragraph marks.
TEST_F(PieceTarget, EveryControlIsCheckedWhereverItFalls) {
  constexpr uint32_t kLength = 200;
  for (const uint16_t c : {0, 1, 3, 8, 13, 15, 27, 28, 29, 30, 2, 9, 10, 11, 12, 14, 31}) {
    const bool allowed = c == 1 || c == 2 || c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 31;
    for (const int at : {0, 31, 32, 63, 64, 95, 96, 127, 128, 191, 192, 199}) {
      SCOPED_TRACE(testing::Message() << "character " << c << " at " << at);
      std::vector<uint16_t> text(kLength, u'x');
      text[40] = 10;
      text[at] = c;
      const uint16_t before = instance_.first_block->length;
      uint32_t inserted = 0;
      const ErrorCode rc = InsertNativeTextChunk(&instance_, instance_.first_block, 0,
                                                 reinterpret_cast<const uint8_t*>(text.data()), kLength, 2, 0, 0,
                                                 &inserted);
      EXPECT_EQ(rc, allowed ? kOk : read_error::kBadCharacter);
      EXPECT_EQ(inserted, allowed ? kLength : 0u);
      EXPECT_EQ(instance_.first_block->length, before + inserted);
    }
  }
}

}  // namespace
}  // namespace qd
