// Footnotes in native images: saved with their texts and numbering and read back, inserted
// again with new ids, and a record whose text length runs past the image refused.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fields/footnote_fixture.h"
#include "core/editor_instance.h"
#include "format/style_sheet.h"
#include "qdwin/kernel.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"
#include "store/text_block.h"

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


// 8-bit pieces count their text in bytes, as their runs and other range records do: a
// reference behind double-byte characters is stored at its byte position and read back at
// its character.
TEST_F(FootnoteNativeTest, EightBitPiecesStoreReferencesAtBytePositions) {
  QdTestSetAnsiCodePage(932);
  SetText(u"\u65E5\u672Cab\u672Ccd");
  PlaceCaret(7);
  const auto second = static_cast<uint16_t>(InsertNote(u"\u672C two") >> 16);
  PlaceCaret(4);
  const auto first = static_cast<uint16_t>(InsertNote(u"one") >> 16);
  ASSERT_EQ(u"\u65E5\u672Cab1\u672Ccd2", Document());
  Select(9, 0);
  auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETSELECTIONDATA, 0, 0));
  ASSERT_NE(block, nullptr) << std::hex << TakeError();
  std::vector<uint8_t> image(GlobalSize(block));
  std::memcpy(image.data(), GlobalLock(block), image.size());
  GlobalUnlock(block);
  // Characters 0..8 are bytes 0, 2, 4, 5, 6, 7, 9, 10, 11 (12 in all).
  struct Case {
    uint16_t id;
    int32_t start, end;
  };
  for (const Case& c : {Case{first, 6, 7}, Case{second, 11, 12}}) {
    uint8_t head[12] = {};
    std::memcpy(head, &c.start, 4);
    std::memcpy(head + 4, &c.end, 4);
    std::memcpy(head + 8, &c.id, 2);
    head[10] = 0x00;
    head[11] = 0x04;
    bool found = false;
    for (size_t at = 0; at + sizeof(head) <= image.size() && !found; ++at) {
      found = std::memcmp(image.data() + at, head, sizeof(head)) == 0;
    }
    EXPECT_TRUE(found) << "footnote " << c.id << " stored at bytes " << c.start << ".." << c.end;
  }
  SetText(u"");
  EXPECT_NE(Send(QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0), 0) << std::hex << TakeError();
  GlobalFree(block);
  QdTestSetAnsiCodePage(0);
  EXPECT_EQ(u"\u65E5\u672Cab1\u672Ccd2", Document().substr(0, 9));
  ASSERT_EQ(2, Count());
  EXPECT_EQ(std::make_pair(4, 5), Reference(1));
  EXPECT_EQ(std::make_pair(8, 9), Reference(2));
  EXPECT_EQ(u"1 one\n2 \u672C two", Texts());
}


// Saving, loading and saving again gives the same bytes: the references carry the font their
// superscript gives them from the start (as reading them does), and the footnote texts keep
// their paragraph style through the load.
TEST_F(FootnoteNativeTest, SaveLoadSaveIsByteIdentical) {
  TwoNotes();
  struct Look {
    int16_t font = 0, offset = 0;
    uint16_t effects = 0;
    bool operator==(const Look&) const = default;
  };
  auto look = [](HWND window, uint32_t run) {
    Look out;
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* block = instance->first_block;
      if (block == nullptr || run > block->run_count()) return;
      const qd::CharRun& r = block->Run(run);
      out = Look{r.font_id, r.script_offset, r.effects};
    });
    return out;
  };
  auto paragraph_styles = [](HWND window) {
    std::u16string out;
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        for (uint16_t i = 1; i <= b->paragraph_count(); ++i) {
          const qd::StyleNode* style = b->paragraphs[i - 1].style;
          out += style != nullptr && style->name != nullptr ? style->name : u"-";
          out += u";";
        }
      }
    });
    return out;
  };
  // "abc", "A", " def", "B": the references are raised on a font of their own.
  const Look reference = look(editor_, 2);
  EXPECT_EQ(0x81, reference.effects);
  EXPECT_NE(look(editor_, 1).font, reference.font) << "a smaller font";
  EXPECT_GT(reference.offset, 0) << "raised";
  const std::u16string styles = paragraph_styles(TextWindow());
  EXPECT_EQ(u"FN_Text;FN_Text;", styles);
  const std::vector<uint8_t> first = Image(editor_);
  ASSERT_FALSE(first.empty());
  SetText(u"");
  ASSERT_NE(0, Load(editor_, first));
  EXPECT_EQ(styles, paragraph_styles(TextWindow()));
  EXPECT_TRUE(reference == look(editor_, 2));
  const std::vector<uint8_t> second = Image(editor_);
  EXPECT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
  // A fresh window reads the same.
  HWND other = Create(nullptr, {10, 320, 410, 520}, 8);
  ASSERT_NE(nullptr, other);
  ASSERT_NE(0, Load(other, second));
  EXPECT_TRUE(Image(other) == first);
  DestroyWindow(other);
  QdTestPump();
}

}  // namespace
}  // namespace qdtest
