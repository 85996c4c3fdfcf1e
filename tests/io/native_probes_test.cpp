// The shared byte readers, size walkers and probes, over pieces built field by field.
#include <gtest/gtest.h>

#include <vector>

#include "io/native_byte_reader.h"
#include "io/native_probes.h"
#include "io/native_size_walkers.h"
#include "native_test_image.h"
#include "qdwin/kernel.h"

namespace qdtest {
namespace {

// The bytes of the image's first piece alone.
std::vector<uint8_t> FirstPieceBytes(const TestImageBuilder& b) {
  // A piece begins 4 bytes before its text, with the character count and the unit size, and ends
  // with the last byte of its record.
  const size_t start = b.at.text[0] - 4;
  const size_t length_at = b.at.record_length[0];
  // Three of the four length bytes are enough for these small records, and they cannot reach the
  // sign bit of the int they are shifted in.
  const uint32_t record = b.bytes[length_at] | b.bytes[length_at + 1] << 8 | b.bytes[length_at + 2] << 16;
  return std::vector<uint8_t>(b.bytes.begin() + static_cast<long>(start),
                              b.bytes.begin() + static_cast<long>(length_at + 4 + record));
}

TEST(NativeByteReader, MemoryReadsStopAtTheEndAndLeaveTheCursor) {
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  qd::NativeCursor cursor = qd::MakeNativeCursor(bytes, sizeof(bytes));
  uint32_t value = 0;
  EXPECT_EQ(qd::ReadNativeMemory(&cursor, &value, 4), qd::kOk);
  EXPECT_EQ(value, 0x04030201u);
  // Only bytes 5 and 6 are left, so a read of four fails as a whole instead of taking a part; the
  // next read of two still finds them.
  EXPECT_EQ(qd::ReadNativeMemory(&cursor, &value, 4), qd::kErrorReadMemory);
  EXPECT_EQ(cursor.position, 4u) << "a failed read does not move";
  // With INVALID_HANDLE_VALUE in place of a file the bytes come from the cursor's memory. This
  // read takes the last two, so even a skip of one fails after it.
  EXPECT_EQ(qd::ReadNativeBytes(INVALID_HANDLE_VALUE, &cursor, &value, 2), qd::kOk);
  EXPECT_EQ(qd::SkipNativeBytes(INVALID_HANDLE_VALUE, &cursor, 1), qd::kErrorReadMemory);
  qd::NativeCursor none = qd::MakeNativeCursor(nullptr, 100);
  EXPECT_EQ(qd::ReadNativeMemory(&none, &value, 1), qd::kErrorReadMemory);

  const uint8_t header[4] = {5, 0, 2, 0};
  qd::NativeCursor piece = qd::MakeNativeCursor(header, sizeof(header));
  uint16_t length = 0;
  uint32_t unit = 0;
  EXPECT_EQ(qd::ReadPieceHeader(INVALID_HANDLE_VALUE, &piece, &length, &unit), qd::kOk);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(unit, 2u);
  // A failed header read also sets its results, to no characters of one byte, so the 5 and 2 of
  // the first read do not linger.
  EXPECT_EQ(qd::ReadPieceHeader(INVALID_HANDLE_VALUE, &piece, &length, &unit), qd::kErrorReadMemory);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(unit, 1u);
}

TEST(NativeSizeWalkers, BlocksOfARecordAndOfAnImage) {
  TestPiece p = TwoParagraphPiece();
  p.with_sections = true;
  p.sections = {{1, 1, 6}};
  p.strings = {u"Symbol"};
  TestImageBuilder b;
  b.Image(1800, {p}, 1);
  const uint8_t* record = b.bytes.data() + b.at.record[0];
  const size_t size = b.bytes.size() - b.at.record[0];
  qd::PieceBlocks blocks;
  ASSERT_TRUE(qd::LocatePieceBlocks(record, size, &blocks));
  // Header 18, one run 20, one font 50, two paragraphs of 6 and one paragraph format 62 make 162;
  // the code page block then lies at 242 and the last extension block ends at 348.
  const uint32_t base = 18 + 20 + 50 + 12 + 62;
  EXPECT_EQ(qd::GetCodePageBlockOffset(record, size), base + 80);
  EXPECT_EQ(qd::GetExtensionBlocksEnd(record, size), base + 80 + 20 + 32 + 18 + 36);
  EXPECT_EQ(blocks.section_count, 1);
  EXPECT_EQ(blocks.string_count, 1);
  // Six letters and the zero, two bytes each.
  EXPECT_EQ(blocks.string_bytes, 14u);
  EXPECT_FALSE(qd::LocatePieceBlocks(record, blocks.end - 1, &blocks)) << "a block past the bytes";

  qd::NativeCursor cursor = qd::MakeNativeCursor(b.bytes.data(), b.bytes.size());
  cursor.position = 14;
  uint64_t at = 0;
  ASSERT_EQ(qd::GetPiecesAndObjectsSize(INVALID_HANDLE_VALUE, &cursor, 1, 0, &at), qd::kOk);
  // The size counts from the cursor, here 14, and takes in the trailer's first word, so it ends at
  // the length word. Behind that word's 4 bytes come 48 and 34 more before the section part.
  EXPECT_EQ(14 + at, b.at.section_part - 48 - 34 - 4) << "the trailer's length word";
  ASSERT_EQ(qd::GetDocumentPartOffset(INVALID_HANDLE_VALUE, &cursor, 1, 0, &at), qd::kOk);
  EXPECT_EQ(14 + at, b.at.section_part);
  EXPECT_EQ(cursor.position, 14u) << "the position is restored";

  TestImageBuilder empty_trailer;
  empty_trailer.Pieces(1800, {TwoParagraphPiece()});
  empty_trailer.U32(0);
  empty_trailer.U32(0);
  empty_trailer.U16(0);
  cursor = qd::MakeNativeCursor(empty_trailer.bytes.data(), empty_trailer.bytes.size());
  cursor.position = 14;
  uint64_t pieces = 0;
  ASSERT_EQ(qd::GetPiecesAndObjectsSize(INVALID_HANDLE_VALUE, &cursor, 1, 0, &pieces), qd::kOk);
  ASSERT_EQ(qd::GetDocumentPartOffset(INVALID_HANDLE_VALUE, &cursor, 1, 0, &at), qd::kOk);
  EXPECT_EQ(at, pieces - 4 + 8) << "an empty trailer: pieces and objects plus 8";
  // One piece is there but two are asked for: the walk takes the trailer's zeros for a second
  // piece and runs out of bytes.
  EXPECT_EQ(qd::GetDocumentPartOffset(INVALID_HANDLE_VALUE, &cursor, 2, 0, &at), qd::kErrorReadMemory);
}

// A walk of the pieces already made answers for exactly its image, start and piece count,
// and only within the image; any other is walked again.
TEST(NativeSizeWalkers, AWalkAlreadyMadeAnswersForItsOwnPiecesOnly) {
  TestImageBuilder b;
  b.Image(1800, {TwoParagraphPiece(), TwoParagraphPiece()}, 1);
  qd::NativeCursor cursor = qd::MakeNativeCursor(b.bytes.data(), b.bytes.size());
  cursor.position = 14;
  uint64_t walked_size = 0;
  ASSERT_EQ(qd::GetPiecesAndObjectsSize(INVALID_HANDLE_VALUE, &cursor, 2, 0, &walked_size), qd::kOk);
  uint64_t part = 0;
  ASSERT_EQ(qd::GetDocumentPartOffset(INVALID_HANDLE_VALUE, &cursor, 2, 0, &part), qd::kOk);
  const uint64_t pieces = walked_size - 4;
  // The same bytes at another address: a walk is matched by where its image lies, not by its
  // content.
  const std::vector<uint8_t> other(b.bytes);
  struct Case {
    qd::WalkedPieces walked;
    uint64_t expected;  // what the walk gives with it
  };
  const uint64_t wrong = pieces - 2;  // taken only where the walk is the one named
  // The first two cases name the right image, start and count, and their size is believed, even
  // the wrong one. The others differ in address, start or count, or have a size that passes the
  // image's end, and must give the true size from a new walk.
  const Case cases[] = {
      {{b.bytes.data(), 14, 2, pieces}, walked_size},
      {{b.bytes.data(), 14, 2, wrong}, wrong + 4},
      {{other.data(), 14, 2, wrong}, walked_size},
      {{b.bytes.data(), 16, 2, wrong}, walked_size},
      {{b.bytes.data(), 14, 1, wrong}, walked_size},
      {{b.bytes.data(), 14, 2, b.bytes.size()}, walked_size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.walked.from << " " << c.walked.pieces << " " << c.walked.size);
    uint64_t at = 0;
    ASSERT_EQ(qd::GetPiecesAndObjectsSize(INVALID_HANDLE_VALUE, &cursor, 2, 0, &at, &c.walked), qd::kOk);
    EXPECT_EQ(at, c.expected);
    EXPECT_EQ(cursor.position, 14u) << "the position is restored";
  }
  uint64_t at = 0;
  const qd::WalkedPieces right{b.bytes.data(), 14, 2, pieces};
  ASSERT_EQ(qd::GetDocumentPartOffset(INVALID_HANDLE_VALUE, &cursor, 2, 0, &at, &right), qd::kOk);
  EXPECT_EQ(at, part);
}

TEST(NativeSizeWalkers, VariableRecordsStayInsideTheirBytes) {
  // Two field data records: 14 + 3 and 14 + 0 bytes.
  std::vector<uint8_t> data(14 + 3 + 14, 0);
  // The data length stands at offset 10 of a record, so the first takes 14 + 3 = 17 bytes and the
  // second, with length 0, takes 14: 31 in all.
  data[10] = 3;
  EXPECT_EQ(qd::GetFieldDataSize(data.data(), data.size(), 2), 31u);
  EXPECT_EQ(qd::GetFieldDataSize(data.data(), data.size(), 3), qd::kWalkOverrun);
  data[10] = 200;
  EXPECT_EQ(qd::GetFieldDataSize(data.data(), data.size(), 1), qd::kWalkOverrun) << "a length past the bytes";
  // Five units with the literal's own zero: "ab" takes 6 bytes and "c" 4. Given only 8 bytes, the
  // second string has lost its zero.
  const char16_t strings[] = u"ab\0c";
  const auto* s = reinterpret_cast<const uint8_t*>(strings);
  EXPECT_EQ(qd::GetStringPoolSize(s, 10, 2), 10u);
  EXPECT_EQ(qd::GetStringPoolSize(s, 8, 2), qd::kWalkOverrun) << "a string without its zero";
}

TEST(NativeProbes, TextLengthCodePageAndBreaks) {
  TestImageBuilder b;
  b.Image(1800, {TwoParagraphPiece()}, 0);
  std::vector<uint8_t> piece = FirstPieceBytes(b);
  qd::PieceView view;
  ASSERT_TRUE(qd::LocatePiece(piece.data(), piece.size(), &view));
  // The length comes from the record alone; the text is not passed.
  EXPECT_EQ(qd::GetBlockRecordTextLength(view.record, view.record_length), 5);
  EXPECT_EQ(qd::GetNativeDataCodePage(piece.data(), piece.size(), true), 1252u);
  EXPECT_FALSE(qd::NativeTextEndsWithBreak(piece.data(), piece.size()));

  // The stored code page, even 0; 1252 without the block.
  const size_t code_page = b.at.record[0] - (b.at.text[0] - 4) + 18 + 20 + 50 + 12 + 62 + 80 + 16;
  piece[code_page] = 0;
  piece[code_page + 1] = 0;
  EXPECT_EQ(qd::GetNativeDataCodePage(piece.data(), piece.size(), true), 0u);
  const size_t flags = b.at.record[0] - (b.at.text[0] - 4) + 16;
  // The block's bytes stay where they are; without its flag they are not looked at and the answer
  // falls back to 1252. view.record points into piece, so it sees both changes.
  piece[flags] &= static_cast<uint8_t>(~0x2);
  EXPECT_EQ(qd::GetNativeDataCodePage(view.record, view.record_length, false), 1252u);
  EXPECT_EQ(qd::GetNativeDataCodePage(nullptr, 0, false), 0u);

  TestPiece column = TwoParagraphPiece();
  column.text = u"ab\ncd\x0e";
  column.runs = {{1, 1, 6}};
  column.paragraphs = {{1, 1, 3}, {1, 4, 7}};
  TestImageBuilder c;
  c.Image(1800, {column}, 0);
  const std::vector<uint8_t> ends = FirstPieceBytes(c);
  EXPECT_TRUE(qd::NativeTextEndsWithBreak(ends.data(), ends.size())) << "a column break";
  TestPiece empty;
  empty.runs = {{1, 1, 0}};
  empty.paragraphs = {{1, 1, 1}};
  TestImageBuilder e;
  e.Image(1800, {empty}, 0);
  const std::vector<uint8_t> nothing = FirstPieceBytes(e);
  EXPECT_FALSE(qd::NativeTextEndsWithBreak(nothing.data(), nothing.size()));
}

TEST(NativeProbes, TablesAndChangeMarks) {
  TestPiece table;
  table.text = u"x\ny\n";
  table.runs = {{1, 1, 4}};
  // Text ending in a mark leaves an empty last paragraph, here from 5 to 5 behind four characters.
  table.paragraphs = {{1, 1, 2}, {1, 3, 4}, {1, 5, 5}};
  table.cell_formats = 1;
  table.tables = {{1, 2, {{1, 2, 0, 1000, 1}, {3, 4, 1000, 1500, 1}}}};
  TestImageBuilder b;
  b.Image(1800, {table}, 0);
  const std::vector<uint8_t> piece = FirstPieceBytes(b);
  // The second cell starts at 1000 and is 1500 wide, so the table reaches 2500.
  EXPECT_EQ(qd::GetNativeTableExtent(piece.data(), piece.size()), 2500);
  EXPECT_TRUE(qd::NativeDataStartsNewParagraph(piece.data(), piece.size()));
  TestImageBuilder plain;
  plain.Image(1800, {TwoParagraphPiece()}, 0);
  const std::vector<uint8_t> text = FirstPieceBytes(plain);
  EXPECT_EQ(qd::GetNativeTableExtent(text.data(), text.size()), 0);
  EXPECT_FALSE(qd::NativeDataStartsNewParagraph(text.data(), text.size()));

  HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE, plain.bytes.size());
  std::copy(plain.bytes.begin(), plain.bytes.end(), static_cast<uint8_t*>(GlobalLock(image)));
  GlobalUnlock(image);
  EXPECT_FALSE(qd::NativeDataHasChangeMarks(image));
  auto* data = static_cast<uint8_t*>(GlobalLock(image));
  // Byte 17 is the high half of the 16-bit flags at 16, so 0x40 here is 0x4000 in the word.
  data[plain.at.record[0] + 17] |= 0x40;  // flag 0x4000
  GlobalUnlock(image);
  EXPECT_TRUE(qd::NativeDataHasChangeMarks(image));
  EXPECT_FALSE(qd::NativeDataHasChangeMarks(nullptr));
  GlobalFree(image);
}

}  // namespace
}  // namespace qdtest
