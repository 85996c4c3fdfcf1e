// The anchor mark of the selected paragraph-anchored object while formatting marks are shown:
// one anchor character (U+2693) left of its anchor line, on pages drawn as on the screen and
// on the screen itself, where selecting and deselecting repaint the line.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects_fixture.h"
#include "qdwin/gdi.h"
#include "qdwin/test_gdi.h"
#include "qdwin/test_user.h"

namespace objects_test {
namespace {

// One text output from the metafile: its reference point and its characters.
struct TextRecord {
  POINT reference;
  std::u16string text;
};

// Sets up three paragraphs and an image file, and reads the mark back from the text records of a
// printed page, so no window has to be painted.
class AnchorMark : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    Type(u"First paragraph\r\nSecond paragraph\r\nThird");
    path_ = Wide(WritePng("anchor_mark.png", 24, 12));
  }
  uint16_t InsertImage(uint16_t mode, uint32_t flags) {
    ObjectInsertRequest r = Request(mode, 3000, 300, 0, 0, flags);
    r.text_position = 20;
    r.data = const_cast<char16_t*>(path_.c_str());
    return static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  }
  // Changes the option bit directly in the instance and does not ask for a repaint, so tests on
  // the screen need one before the change can be seen.
  void ShowMarks(bool shown) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      instance->style_options = shown ? instance->style_options | 0x10 : instance->style_options & ~0x10u;
    });
  }
  // The text records of page 1 printed into a metafile.
  std::vector<TextRecord> PrintedTexts(WORD flags) {
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    QDPAGERENDERREQUEST request{};
    request.size = sizeof(request);
    request.page = 1;
    request.zoom = 100;
    request.flags = flags;
    EXPECT_EQ(Send(QDM_PRINTPAGE, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&request)), 1);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    // The first call, without a buffer, returns the size in bytes; the second fills the vector.
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    std::vector<BYTE> bits(size);
    GetEnhMetaFileBits(metafile, size, bits.data());
    DeleteEnhMetaFile(metafile);
    std::vector<TextRecord> texts;
    // Every metafile record begins with its type and its size in bytes, and the size leads to the
    // next record. One below 8 or past the end stops the walk, so the loop cannot stand still or
    // read outside the buffer.
    for (size_t at = 0; at + 8 <= bits.size();) {
      DWORD type = 0, record_size = 0;
      std::memcpy(&type, bits.data() + at, 4);
      std::memcpy(&record_size, bits.data() + at + 4, 4);
      if (record_size < 8 || at + record_size > bits.size()) break;
      // 76 bytes is the fixed part of this record. The reference point is at 36, the character
      // count at 44, and at 48 the offset of the characters, counted from the start of the record.
      if (type == EMR_EXTTEXTOUTW && record_size >= 76) {
        TextRecord t;
        DWORD count = 0, offset = 0;
        std::memcpy(&t.reference, bits.data() + at + 36, sizeof(POINT));
        std::memcpy(&count, bits.data() + at + 44, 4);
        std::memcpy(&offset, bits.data() + at + 48, 4);
        // Characters that would not fit in the record are not copied; the entry is still added,
        // with empty text.
        if (offset + 2 * count <= record_size) {
          t.text.resize(count);
          std::memcpy(t.text.data(), bits.data() + at + offset, 2 * count);
        }
        texts.push_back(t);
      }
      at += record_size;
    }
    return texts;
  }
  // Counts only records that consist of the anchor character alone, so one drawn together with
  // other text would not be found.
  static int Anchors(const std::vector<TextRecord>& texts) {
    int n = 0;
    for (const TextRecord& t : texts) n += t.text == u"\u2693" ? 1 : 0;
    return n;
  }
  std::u16string path_;
};

TEST_F(AnchorMark, OnlyTheSelectedParagraphObjectWithMarksShownGetsTheMark) {
  const uint16_t anchored = InsertImage(1, QDOF_PARAGRAPH);
  const uint16_t placed = InsertImage(0, 0);
  ASSERT_TRUE(anchored && placed);
  // The first case meets every condition; each of the others changes just one of them, so a wrong
  // count points to that condition.
  const struct {
    const char* what;
    uint16_t select;
    bool marks;
    WORD flags;
    int anchors;
  } cases[] = {
      {"anchored to its paragraph, marks shown, as on the screen", anchored, true, QDPAGE_AS_ON_SCREEN, 1},
      {"formatting marks hidden", anchored, false, QDPAGE_AS_ON_SCREEN, 0},
      {"printed plainly", anchored, true, 0, 0},
      {"an object in the text", placed, true, QDPAGE_AS_ON_SCREEN, 0},
  };
  for (const auto& c : cases) {
    // Selection and marks are set afresh in every round, so no case depends on the one before it.
    SelectObjectById(c.select);
    ShowMarks(c.marks);
    EXPECT_EQ(Anchors(PrintedTexts(c.flags)), c.anchors) << c.what;
  }
}

TEST_F(AnchorMark, TheMarkSitsLeftOfTheAnchorLinesText) {
  const uint16_t anchored = InsertImage(1, QDOF_PARAGRAPH);
  ASSERT_NE(anchored, 0);
  SelectObjectById(anchored);
  ShowMarks(true);
  const std::vector<TextRecord> texts = PrintedTexts(QDPAGE_AS_ON_SCREEN);
  // These point into texts, which must therefore stay unchanged until the comparison is done.
  const TextRecord* mark = nullptr;
  const TextRecord* second = nullptr;
  for (const TextRecord& t : texts) {
    if (t.text == u"\u2693") mark = &t;
    if (t.text.find(u"Second") != std::u16string::npos) second = &t;
  }
  ASSERT_NE(mark, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_LT(mark->reference.x, second->reference.x) << "left of the line's start";
}

// On the screen: the second paragraph starts 1440 twips (96 pixels) in, leaving room for the
// mark left of its text.
class AnchorMarkOnScreen : public AnchorMark {
 protected:
  void SetUp() override {
    AnchorMark::SetUp();
    // Selects everything so that the indent reaches all three paragraphs; the selection is
    // collapsed again afterwards.
    Select(0, static_cast<int>(Length()));
    int indents[5] = {1440, 0, 0x8000, -1, -1};
    ASSERT_EQ(Send(QDM_SETINDENTS, 0, reinterpret_cast<LPARAM>(indents)), 2);
    Select(0, 0);
    // An opaque control fills what it repaints; nothing of an earlier mark shows through.
    WithInstance(editor_, [](qd::CEditorInstance* instance) {
      instance->style_options |= 0x1;
      instance->background_color = 0xFFFFFF;
    });
    // The parent has to be visible as well for the child to be painted. Pumping here finishes the
    // first paint before a test begins.
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(editor_, SW_SHOW);
    QdTestPump();
  }
  // Dark pixels of the editor's client area where the mark goes: left of the second line's
  // text, above its baseline (96 dpi, nothing scrolled).
  int InkBesideAnchorLine() {
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so the division turns the baseline into a pixel
    // row.
    const int baseline = Baseline(2) / 15;
    int ink = 0;
    // Scans from 24 rows above the baseline to 2 below it, and columns 30 to 95, stopping just
    // before the text at 96.
    for (int y = baseline - 24; y <= baseline + 2; ++y) {
      for (int x = 30; x < 96; ++x) {
        const COLORREF c = QdTestGetPixel(editor_, x, y);
        // A pixel is dark when its three channels add up to less than 480. White adds up to 765
        // and is not counted, and neither is a pixel that cannot be read.
        ink += c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160 ? 1 : 0;
      }
    }
    return ink;
  }
  // Repaints the whole client area, so the result does not depend on what a selection change
  // invalidated by itself.
  int InkAfterFullRepaint() {
    InvalidateRect(editor_, nullptr, TRUE);
    QdTestPump();
    return InkBesideAnchorLine();
  }
  // Sends the editor the command its object window would send, with notification code 0x901, and
  // checks that no object is selected afterwards.
  void EndObjectSelection(uint16_t id) {
    HWND w = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id));
    Send(WM_COMMAND, MAKEWPARAM(0, 0x901), reinterpret_cast<LPARAM>(w));
    ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0, 0), 0);
  }
};

TEST_F(AnchorMarkOnScreen, OnlyTheSelectedParagraphObjectsLineShowsTheMark) {
  const uint16_t anchored = InsertImage(1, QDOF_PARAGRAPH);
  const uint16_t placed = InsertImage(0, 0);
  ASSERT_TRUE(anchored && placed);
  ShowMarks(true);
  // Shows that the scanned area is blank to begin with, so later ink can be put down to the mark.
  ASSERT_EQ(InkAfterFullRepaint(), 0) << "nothing selected: the margin is empty";
  const struct {
    const char* what;
    uint16_t select;
    bool marks;
    bool mark_shown;
  } cases[] = {
      {"anchored to its paragraph, marks shown", anchored, true, true},
      {"formatting marks hidden", anchored, false, false},
      {"an object in the text", placed, true, false},
  };
  for (const auto& c : cases) {
    SelectObjectById(c.select);
    ShowMarks(c.marks);
    // A full repaint is needed in each round, because ShowMarks does not invalidate anything.
    const int ink = InkAfterFullRepaint();
    EXPECT_EQ(ink > 0, c.mark_shown) << c.what << " (" << ink << " dark pixels)";
  }
}

// Uses no full repaint after the first check, so the mark can appear and vanish only through the
// areas that selecting and deselecting invalidate.
TEST_F(AnchorMarkOnScreen, SelectingAndDeselectingRepaintTheAnchorLine) {
  const uint16_t anchored = InsertImage(1, QDOF_PARAGRAPH);
  ASSERT_NE(anchored, 0);
  ShowMarks(true);
  ASSERT_EQ(InkAfterFullRepaint(), 0);
  // Only what the selection invalidated is painted: the mark comes with the anchor line.
  SelectObjectById(anchored);
  QdTestPump();
  EXPECT_GT(InkBesideAnchorLine(), 0) << "selected";
  // Clears whatever is still pending, so the update rectangle read below comes from the
  // deselection.
  ValidateRect(editor_, nullptr);
  EndObjectSelection(anchored);
  RECT pending{};
  ASSERT_TRUE(GetUpdateRect(editor_, &pending, FALSE)) << "deselecting invalidates the anchor line";
  const int baseline = Baseline(2) / 15;
  // The pending area must reach left to column 30, where the scan begins, and lie on both sides of
  // the baseline; otherwise part of the old mark could remain.
  EXPECT_LE(pending.left, 30);
  EXPECT_LT(pending.top, baseline);
  EXPECT_GT(pending.bottom, baseline);
  QdTestPump();
  EXPECT_EQ(InkBesideAnchorLine(), 0) << "deselected";
}

// The counterpart with marks hidden: no mark was drawn, so there is none to erase and the line
// needs no repaint.
TEST_F(AnchorMarkOnScreen, WithMarksHiddenDeselectingLeavesTheLineAlone) {
  const uint16_t anchored = InsertImage(1, QDOF_PARAGRAPH);
  ASSERT_NE(anchored, 0);
  ShowMarks(false);
  SelectObjectById(anchored);
  QdTestPump();
  ValidateRect(editor_, nullptr);
  EndObjectSelection(anchored);
  RECT pending{};
  const int baseline = Baseline(2) / 15;
  // Other parts of the window may still be invalidated. The check fails only if the update
  // rectangle crosses the baseline and also reaches into the margin where the mark would be.
  if (GetUpdateRect(editor_, &pending, FALSE)) {
    EXPECT_FALSE(pending.top < baseline && pending.bottom > baseline && pending.left <= 30)
        << "the anchor line is not repainted for a mark that is not shown";
  }
}

}  // namespace
}  // namespace objects_test
