// Footnotes in native images: saved with their texts and numbering and read back, inserted
// again with new ids, and a record whose text length runs past the image refused.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fields/footnote_fixture.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

class FootnoteNativeTest : public FootnoteTest {
 protected:
  static std::vector<uint8_t> Image(HWND window) {
    auto block = reinterpret_cast<HGLOBAL>(SendMessageW(window, QDM_SAVENATIVE, 0, 0));
    std::vector<uint8_t> bytes;
    if (block == nullptr) return bytes;
    const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
    bytes.assign(at, at + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  static LRESULT Load(HWND window, const std::vector<uint8_t>& image) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
    std::memcpy(block, image.data(), image.size());
    const LRESULT end = SendMessageW(window, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    GlobalFree(block);
    return end;
  }
  // Two footnotes in upper-case letters: "abcA def", "B" at the end.
  void TwoNotes() {
    SetText(u"abc def");
    PlaceCaret(7);
    ASSERT_EQ(2, InsertNote(u"second") & 0xFFFF);
    PlaceCaret(3);
    ASSERT_EQ(2, InsertNote(u"first") & 0xFFFF);
    ASSERT_EQ(1, Send(QDM_SETFOOTNOTENUMBERING, 0, (5 << 16) | 1));
    ASSERT_EQ(u"abcA defB", Document());
  }
};

TEST_F(FootnoteNativeTest, SaveAndLoadKeepTextsAndNumbering) {
  TwoNotes();
  const uint16_t first_id = IdOf(1), second_id = IdOf(2);
  const std::vector<uint8_t> image = Image(editor_);
  ASSERT_FALSE(image.empty());
  SetText(u"");
  ASSERT_EQ(0, Count());
  ASSERT_NE(0, Load(editor_, image));
  EXPECT_EQ(u"abcA defB", Document());
  ASSERT_EQ(2, Count());
  EXPECT_EQ((5 << 16) | 1, Send(QDM_GETFOOTNOTENUMBERING, 0));
  EXPECT_EQ(u"A", ReferenceText(1));
  EXPECT_EQ(u"B", ReferenceText(2));
  EXPECT_EQ(u"A first\nB second", Texts());
  EXPECT_EQ(first_id, IdOf(1));
  EXPECT_EQ(second_id, IdOf(2));
  // Saved and read once more, nothing changes.
  const std::vector<uint8_t> again = Image(editor_);
  ASSERT_NE(0, Load(editor_, again));
  EXPECT_EQ(u"A first\nB second", Texts());
  EXPECT_EQ(2, Count());
}

TEST_F(FootnoteNativeTest, InsertingTheImageGivesTheFootnotesNewIds) {
  TwoNotes();
  const std::vector<uint8_t> image = Image(editor_);
  PlaceCaret(9);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, image.size());
  std::memcpy(GlobalLock(block), image.data(), image.size());
  GlobalUnlock(block);
  ASSERT_NE(0, Send(QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0));
  GlobalFree(block);
  ASSERT_EQ(4, Count());
  std::set<uint16_t> ids;
  for (int n = 1; n <= 4; ++n) ids.insert(IdOf(n));
  EXPECT_EQ(4u, ids.size());
  EXPECT_EQ(u"C", ReferenceText(3));
  EXPECT_EQ(u"A first\nB second\nC first\nD second", Texts());
}

TEST_F(FootnoteNativeTest, ATextLengthRunningPastTheImageIsAReadErrorAndAddsNothing) {
  SetText(u"abc def");
  PlaceCaret(3);
  const auto id = static_cast<uint16_t>(InsertNote(u"one") >> 16);
  std::vector<uint8_t> image = Image(editor_);
  // The record: start 3, end 4, the id, flags 0x0400, colour 0xFF, 60 percent.
  const uint8_t head[] = {3, 0, 0, 0, 4, 0, 0, 0, static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8),
                          0x00, 0x04, 0xFF, 0, 0, 0, 60};
  size_t at = 0;
  for (; at + sizeof(head) <= image.size(); ++at) {
    if (std::memcmp(image.data() + at, head, sizeof(head)) == 0) break;
  }
  ASSERT_LT(at + 43, image.size()) << "the footnote record is in the image";
  uint32_t length = 0;
  std::memcpy(&length, image.data() + at + 23, 4);
  EXPECT_GT(length, 0u) << "the text follows the record";
  const uint32_t huge = static_cast<uint32_t>(image.size());
  std::memcpy(image.data() + at + 23, &huge, 4);
  SetText(u"");
  EXPECT_EQ(0, Load(editor_, image));
  EXPECT_EQ(0, Count());
}

}  // namespace
}  // namespace qdtest
