// The trailer's style table as the checker and the reader find it, over trailers built
// field by field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/native_checker.h"
#include "io/native_style_table.h"
#include "native_test_image.h"

namespace qdtest {
namespace {

// A StyleRecord with the fields these tests read; the rest zero.
void Style(TestImageBuilder* b, const std::u16string& name, uint16_t kind, uint16_t parent, uint16_t prefix_id) {
  const auto name_bytes = static_cast<uint16_t>((name.size() + 1) * 2);
  const size_t start = b->bytes.size();
  b->U32(274u + name_bytes);
  b->U16(kind);
  b->U16(0);
  b->U16(parent);
  b->Zeros(274 - 10);
  b->Put16At(start + 150 + 12, 100);  // line spacing of the paragraph format
  b->Put16At(start + 212, 3);         // list type: numbered
  b->Put16At(start + 212 + 16, prefix_id);
  b->Put16At(start + 246, name_bytes);
  for (char16_t c : name) b->U16(c);
  b->U16(0);
}

// Header, one piece, a trailer with two styles and a string block, no section records.
TestImageBuilder ImageWithStyles(uint16_t name_bytes_delta) {
  TestImageBuilder b;
  b.Pieces(1800, {TwoParagraphPiece()});
  const size_t trailer = b.bytes.size();
  b.U32(0);
  b.U32(0);  // the length, set below
  const size_t record = b.bytes.size();
  b.U16(48);
  b.U16(4);
  b.Zeros(28);
  b.U16(2);  // styles
  b.U16(0);
  b.U16(1);  // strings
  b.U32(8);  // "(a)" and its zero
  b.U16(0);
  b.U32(0);
  Style(&b, u"Normal", 1, 0, 0);
  Style(&b, u"Item", 1, 1, 1);
  for (char16_t c : std::u16string(u"(a)")) b.U16(c);
  b.U16(0);
  b.Zeros(34);
  b.Put32At(trailer + 4, static_cast<uint32_t>(b.bytes.size() - record));
  b.U16(0);
  if (name_bytes_delta != 0) {
    const size_t second = record + 48 + 274 + 14;
    b.Put16At(second + 246, static_cast<uint16_t>(14 + name_bytes_delta));
  }
  return b;
}

TEST(NativeStyleTable, ReadsEveryRecordWithItsNameAndListTexts) {
  TestImageBuilder b = ImageWithStyles(0);
  qd::NativeCursor cursor = qd::MakeNativeCursor(b.bytes.data(), b.bytes.size());
  cursor.position = 14;
  qd::NativeStyleTable table;
  ASSERT_EQ(qd::ReadStyleTable(INVALID_HANDLE_VALUE, &cursor, 1, 0, &table), qd::kOk);
  EXPECT_EQ(cursor.position, 14u);
  ASSERT_EQ(table.table.count, 2u);
  EXPECT_EQ(std::u16string(table.table.records[0].name), u"Normal");
  EXPECT_EQ(std::u16string(table.table.records[1].name), u"Item");
  EXPECT_EQ(table.table.records[1].base_index, 1u);
  WCHAR prefix[20];
  std::memcpy(prefix, table.table.records[1].format.paragraph.list_format.number_prefix, sizeof(prefix));
  EXPECT_EQ(std::u16string(prefix), u"(a)") << "the prefix from the trailer's string block";
  EXPECT_EQ(qd::ReadStyleTable(INVALID_HANDLE_VALUE, &cursor, 1, 0, &table), qd::kErrorStyleTableTaken);
  EXPECT_EQ(table.table.count, 0u) << "the old table is freed";
  qd::FreeStyleTable(&table);

  uint64_t size = 0;
  EXPECT_EQ(qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), &size, nullptr), qd::kOk);
}

TEST(NativeStyleTable, ARecordWhoseNameDoesNotAddUpIsRefused) {
  TestImageBuilder b = ImageWithStyles(2);
  qd::NativeCursor cursor = qd::MakeNativeCursor(b.bytes.data(), b.bytes.size());
  cursor.position = 14;
  qd::NativeStyleTable table;
  EXPECT_EQ(qd::ReadStyleTable(INVALID_HANDLE_VALUE, &cursor, 1, 0, &table), qd::kErrorStyleTable);
  EXPECT_EQ(table.table.count, 0u);
  EXPECT_EQ(table.records, nullptr);
  uint64_t offset = 0;
  EXPECT_EQ(qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), &offset, nullptr), 51499);
  EXPECT_EQ(offset, 14u);
}

}  // namespace
}  // namespace qdtest
