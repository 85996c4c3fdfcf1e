// The system caret: the flag caret of right-to-left text, placing the caret from the
// instance's twips, keeping it hidden while a selection is shown, and locating it in a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor_window_fixture.h"
#include "layout/caret.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "qdwin/test_user.h"
#include "store/font_table.h"
#include "store/text_block.h"

namespace {

using layout_test::EditorWindowTest;

// Tests the system caret from its bitmap up to its place in a formatted line. The caret tests set
// an instance's twips, zoom and scrolling by hand, call PlaceSystemCaret through Place, and read
// back what the window system holds. The locating tests skip layout: they build a line record and
// a position map themselves, then ask LocateCaretInLine for a point and the font's metrics. Both
// groups work on the one instance that WithInstance hands out, so fields and option bits changed
// by one step stay changed for the next unless they are put back.
constexpr uint32_t kNotificationsOff = 0x80000000;

// Returns a copy taken at the time of the call, so it has to be called again after each placing,
// hiding or showing.
QD_CARET_STATE Caret() {
  QD_CARET_STATE state{};
  QdTestGetCaret(&state);
  return state;
}

// The rows of a 3-pixel-wide caret bitmap as "LMR" strings: 'x' set, '.' clear.
std::vector<std::string> BitmapRows(HBITMAP bitmap) {
  BITMAP shape{};
  // A null bitmap gives no rows, which then differs from the expected rows instead of reading
  // pixels that are not there.
  if (GetObjectW(bitmap, sizeof(shape), &shape) == 0) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = shape.bmWidth;
  // A negative height asks GetDIBits for rows from the top down, so the first string is the top
  // row of the caret.
  info.bmiHeader.biHeight = -shape.bmHeight;
  info.bmiHeader.biPlanes = 1;
  // With 32 bits a pixel the rows need no padding, and y * width + x finds a pixel directly.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(shape.bmWidth) * static_cast<size_t>(shape.bmHeight));
  HDC dc = CreateCompatibleDC(nullptr);
  const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(shape.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (lines != shape.bmHeight) return {};
  std::vector<std::string> rows;
  for (int y = 0; y < shape.bmHeight; ++y) {
    std::string row;
    for (int x = 0; x < shape.bmWidth; ++x) {
      // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is masked off before the
      // test for black.
      row += (pixels[static_cast<size_t>(y * shape.bmWidth + x)] & 0xFFFFFF) != 0 ? 'x' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

class CaretTest : public EditorWindowTest {
 protected:
  // The instance set up for placing: caret at (1500, 300) twips with a 150-twip top offset,
  // a 240-twip caret, line 1 of the first block 8000 twips wide, zoom 100, no scrolling.
  void PrepareCaret(qd::CEditorInstance* instance) {
    qd::CTextBlock* block = instance->first_block;
    ASSERT_NE(block, nullptr);
    // Lines are numbered from 1 here, matching caret.line below. The box limits how far right the
    // caret may be placed.
    qd::LineEntry& line = block->Line(1);
    line.box_left = 0;
    line.box_width = 8000;
    qd::CaretPosition caret = instance->caret;
    caret.block = block;
    caret.offset = 0;
    caret.line = 1;
    caret.x = 1500;
    caret.y = 300;
    instance->caret = caret;
    qd::AnchorPosition anchor = instance->anchor;
    // The anchor stands where the caret does, which makes the selection empty. A test that wants a
    // selection moves one of the two afterwards.
    anchor.block = block;
    anchor.offset = 0;
    instance->anchor = anchor;
    instance->caret_top_offset = 150;
    instance->caret_height = 240;
    instance->caret_width = 1;
    instance->zoom = 100;
    instance->scroll_x = 0;
    instance->scroll_y = 0;
    // Starts from the solid caret in a host that leaves drawing to the component. Tests of the
    // flag caret or of other host modes have to set these after calling PrepareCaret, not before.
    instance->style_options &= ~qd::kStyleRightToLeftCaret;
    instance->host_mode = 0;
  }

  // PlaceSystemCaret with a fresh window DC.
  int Place(qd::CEditorInstance* instance) {
    HDC dc = GetDC(window_);
    const int result = qd::PlaceSystemCaret(window_, dc, instance);
    ReleaseDC(window_, dc);
    return result;
  }
};

TEST_F(CaretTest, FlagCaretRowsFollowTheHeight) {
  struct Case {
    int height;
    bool flag;
    std::vector<std::string> rows;
  };
  // The stem fills the right column at full height and the flag spreads left near the top. At 4
  // and 7 pixels the flag is two pixels wide; at 8 and 10 it takes three rows and reaches the left
  // column. Three pixels are too few, so the call returns false and leaves a solid caret.
  const Case cases[] = {
      {3, false, {}},
      {4, true, {"..x", ".xx", "..x", "..x"}},
      {7, true, {"..x", ".xx", "..x", "..x", "..x", "..x", "..x"}},
      {8, true, {"..x", ".xx", "xxx", ".xx", "..x", "..x", "..x", "..x"}},
      {10, true, {"..x", ".xx", "xxx", ".xx", "..x", "..x", "..x", "..x", "..x", "..x"}},
  };
  WithInstance([&](qd::CEditorInstance* instance) {
    for (const Case& c : cases) {
      EXPECT_EQ(qd::CreateDirectionalCaret(window_, instance, c.height), c.flag) << c.height;
      const QD_CARET_STATE state = Caret();
      EXPECT_EQ(state.owner, window_);
      EXPECT_EQ(state.height, c.height);
      if (!c.flag) {
        EXPECT_EQ(QdTestGetCaretBitmap(), nullptr) << "a solid caret of the system width";
        EXPECT_EQ(state.width, GetSystemMetrics(SM_CXBORDER));
        continue;
      }
      // The system caret must use the very bitmap the instance keeps, since that handle is what
      // FreeDirectionalCaretBitmap later deletes.
      ASSERT_EQ(QdTestGetCaretBitmap(), instance->direction_caret_bitmap);
      EXPECT_EQ(state.width, 3);
      EXPECT_EQ(BitmapRows(instance->direction_caret_bitmap), c.rows) << c.height;
    }
    qd::FreeDirectionalCaretBitmap(instance);
    EXPECT_EQ(instance->direction_caret_bitmap, nullptr);
  });
}

TEST_F(CaretTest, ReplacingTheFlagCaretDeletesTheOldBitmap) {
  WithInstance([&](qd::CEditorInstance* instance) {
    // The count is relative, so bitmaps that exist already do not matter. Three carets in a row
    // may add one bitmap in total, the current one.
    const UINT before = QdTestCountGdiObjects(OBJ_BITMAP);
    ASSERT_TRUE(qd::CreateDirectionalCaret(window_, instance, 12));
    ASSERT_TRUE(qd::CreateDirectionalCaret(window_, instance, 16));
    ASSERT_TRUE(qd::CreateDirectionalCaret(window_, instance, 20));
    EXPECT_EQ(QdTestCountGdiObjects(OBJ_BITMAP), before + 1);
    qd::FreeDirectionalCaretBitmap(instance);
    EXPECT_EQ(QdTestCountGdiObjects(OBJ_BITMAP), before);
  });
}

TEST_F(CaretTest, PlacesTheCaretInPixelsAndCentresWideCarets) {
  struct Case {
    int width;
    int x;
  };
  // 1500 twips at 96 dpi is pixel 100; a width above 1 moves x left by width / 2.
  const Case cases[] = {{1, 100}, {2, 99}, {3, 99}, {6, 97}};
  WithInstance([&](qd::CEditorInstance* instance) {
    PrepareCaret(instance);
    // The scroll equals the top offset and cancels it: 300 + 150 - 150 = 300 twips, which is pixel
    // 20 at 15 twips a pixel. The height is 240 / 15 = 16 pixels.
    instance->scroll_y = 150;
    for (const Case& c : cases) {
      // The half is rounded down: width 3 moves x by 1 to 99, and width 6 moves it by 3 to 97.
      instance->caret_width = static_cast<uint8_t>(c.width);
      EXPECT_EQ(Place(instance), 0) << "no input method windows";
      const QD_CARET_STATE state = Caret();
      EXPECT_EQ(state.x, c.x) << c.width;
      EXPECT_EQ(state.y, 20) << "(300 + 150) twips less the 150-twip scroll";
      EXPECT_EQ(state.width, c.width);
      EXPECT_EQ(state.height, 16);
      EXPECT_TRUE(state.visible);
    }
  });
}

TEST_F(CaretTest, FieldsWithTheirOwnCaretWidthUseIt) {
  WithInstance([&](qd::CEditorInstance* instance) {
    PrepareCaret(instance);
    instance->caret_width_in_fields = 4;
    instance->caret_field_id = 5;
    // The field id stays 5 for both placings, so the flag alone decides. With it the width is 4
    // and x is 100 - 4 / 2 = 98.
    instance->caret_field_flags = 0x20;
    Place(instance);
    EXPECT_EQ(Caret().width, 4);
    EXPECT_EQ(Caret().x, 98);
    instance->caret_field_flags = 0x10;  // a field without the flag keeps the normal width
    Place(instance);
    EXPECT_EQ(Caret().width, 1);
    EXPECT_EQ(Caret().x, 100);
  });
}

TEST_F(CaretTest, CaretStaysInsideTheLineBox) {
  WithInstance([&](qd::CEditorInstance* instance) {
    PrepareCaret(instance);
    qd::CaretPosition caret = instance->caret;
    // 20000 twips would be pixel 1333, far beyond the box that PrepareCaret made.
    caret.x = 20000;
    instance->caret = caret;
    Place(instance);
    EXPECT_EQ(Caret().x, 532) << "one pixel left of the box's right edge (8000 twips = 533 px)";
  });
}

TEST_F(CaretTest, RightToLeftCaretIsTheFlagWithItsStemOnThePosition) {
  WithInstance([&](qd::CEditorInstance* instance) {
    PrepareCaret(instance);
    instance->style_options |= qd::kStyleRightToLeftCaret;
    Place(instance);
    const QD_CARET_STATE state = Caret();
    // The bitmap is three pixels wide with its stem in the right column, so it starts two pixels
    // to the left and the stem lands on pixel 100.
    EXPECT_EQ(state.x, 98);
    EXPECT_EQ(state.width, 3);
    EXPECT_EQ(state.height, 16);
    ASSERT_NE(QdTestGetCaretBitmap(), nullptr);
    EXPECT_EQ(QdTestGetCaretBitmap(), instance->direction_caret_bitmap);
    // Too low for a flag: the solid fallback, not moved.
    instance->caret_height = 45;  // 3 pixels
    // The right-to-left option is still set here; the height alone brings back the solid caret,
    // and x must not keep the flag's shift of two.
    Place(instance);
    EXPECT_EQ(QdTestGetCaretBitmap(), nullptr);
    EXPECT_EQ(Caret().x, 100);
    qd::FreeDirectionalCaretBitmap(instance);
  });
}

TEST_F(CaretTest, HugeCoordinatesSaturateInsteadOfOverflowing) {
  WithInstance([&](qd::CEditorInstance* instance) {
    PrepareCaret(instance);
    instance->zoom = 32767;
    qd::CaretPosition caret = instance->caret;
    caret.y = 2000000000;
    instance->caret = caret;
    instance->caret_top_offset = 2000000000;
    // The negative scroll adds to the sum: 2000000000 three times is 6000000000, more than 32 bits
    // hold, even before the zoom is applied. The result has to stop at the largest int32_t and not
    // wrap to a negative y.
    instance->scroll_y = -2000000000;
    Place(instance);
    EXPECT_EQ(Caret().y, 2147483647);
  });
}

TEST_F(CaretTest, HostsThatDrawTheCaretGetNoSystemCaret) {
  WithInstance([&](qd::CEditorInstance* instance) {
    for (uint16_t mode : {2, 3, 4}) {
      // PrepareCaret sets host_mode to 0, so the mode under test is set after it.
      PrepareCaret(instance);
      instance->host_mode = mode;
      // Removes any caret left from the round before, so a null owner shows that Place made none.
      DestroyCaret();
      Place(instance);
      EXPECT_EQ(Caret().owner, nullptr) << mode;
      // And their caret is never destroyed by the component.
      CreateCaret(window_, nullptr, 1, 10);
      qd::DestroyOwnCaret(instance);
      EXPECT_EQ(Caret().owner, window_) << mode;
    }
    instance->host_mode = 0;
    // In mode 0 the same call does destroy a caret. The one still standing is the last that the
    // loop created.
    qd::DestroyOwnCaret(instance);
    EXPECT_EQ(Caret().owner, nullptr);
  });
}

TEST_F(CaretTest, NotificationHoldIsRestoredAfterPlacingInputWindows) {
  WithInstance([&](qd::CEditorInstance* instance) {
    PrepareCaret(instance);
    // Both starting values are tried, because a placing that ended by simply clearing the bit, or
    // by setting it, would pass one half of the test.
    instance->style_options &= ~kNotificationsOff;
    Place(instance);
    EXPECT_EQ(instance->style_options & kNotificationsOff, 0u);
    instance->style_options |= kNotificationsOff;
    Place(instance);
    EXPECT_EQ(instance->style_options & kNotificationsOff, kNotificationsOff);
    instance->style_options &= ~kNotificationsOff;
  });
}

TEST_F(CaretTest, SelectionKeepsTheCaretHiddenUntilItCollapses) {
  SetText(u"Hello world");
  WithInstance([&](qd::CEditorInstance* instance) {
    PrepareCaret(instance);
    qd::AnchorPosition anchor = instance->anchor;
    // The caret is at 0 and the anchor at 5, so "Hello" is selected.
    anchor.offset = 5;
    instance->anchor = anchor;
    Place(instance);
    EXPECT_FALSE(Caret().visible);
    EXPECT_EQ(Caret().hide_count, 1);
    EXPECT_NE(instance->behaviour_options & qd::kBehaviourCaretHidden, 0u);
    // Hiding a caret that was never shown changes nothing.
    qd::HideOwnCaret(window_, instance);
    // Windows counts calls that hide the caret, and needs as many to show it again.
    // kBehaviourCaretHidden remembers that it is hidden already, so further calls must leave the
    // count at 1.
    qd::HideOwnCaret(window_, instance);
    EXPECT_EQ(Caret().hide_count, 1);

    anchor.offset = 0;
    instance->anchor = anchor;
    qd::ShowOwnCaret(window_, instance);
    EXPECT_TRUE(Caret().visible);
    EXPECT_EQ(instance->behaviour_options & qd::kBehaviourCaretHidden, 0u);
    // Repeated pairs must bring the count back to 0. A count that drifted by one a round would
    // leave the caret invisible or fail in a later round.
    for (int i = 0; i < 3; ++i) {
      qd::HideOwnCaret(window_, instance);
      EXPECT_EQ(Caret().hide_count, 1);
      qd::ShowOwnCaret(window_, instance);
      EXPECT_EQ(Caret().hide_count, 0);
    }
  });
}

TEST_F(CaretTest, CaretIsKeptHiddenWhereItCannotBeUsed) {
  struct Case {
    const char* name;
    uint32_t behaviour;
    uint16_t state;
    bool input_target;
  };
  const Case cases[] = {
      {"object selected", 0x8000, 0, false},
      {"state bit 2", 0, 0x2, false},
      {"input target", 0, 0, true},
      {"read only", 0x1, 0, false},
  };
  WithInstance([&](qd::CEditorInstance* instance) {
    for (const Case& c : cases) {
      PrepareCaret(instance);
      // PrepareCaret does not reset these fields, so they are saved before a case adds its bits.
      const uint32_t behaviour = instance->behaviour_options;
      const uint16_t state = instance->state_bits;
      instance->behaviour_options |= c.behaviour;
      instance->state_bits |= c.state;
      instance->input_target_window = c.input_target ? window_ : nullptr;
      Place(instance);
      EXPECT_FALSE(Caret().visible) << c.name;
      EXPECT_NE(instance->behaviour_options & qd::kBehaviourCaretHidden, 0u) << c.name;
      // The hidden bit is cleared as well, even if it was set in the saved value. Left in place,
      // it would let the next case pass its check without Place having done anything.
      instance->behaviour_options = behaviour & ~qd::kBehaviourCaretHidden;
      instance->state_bits = state;
      instance->input_target_window = nullptr;
    }
  });
}

// Locating the caret in a hand-made line of "Hello world" (every character 100 twips).
class LocateCaretTest : public CaretTest {
 protected:
  void SetUp() override {
    CaretTest::SetUp();
    // Eleven characters, with the space at offset 5 and "world" starting at 6. The offsets in the
    // tests below count on this text.
    SetText(u"Hello world");
  }

  // Line 2 of the text when `second` (chars 6..10), else the whole text as line 1.
  qd::LineFormatRecord Line(bool second) {
    qd::LineFormatRecord line{};
    line.line_index = second ? 2 : 1;
    line.line_start = second ? 6 : 0;
    line.first_shown = line.line_start;
    // The ends are exclusive: 11 is one past the last character. A test that hides characters
    // lowers end_of_shown and leaves line_end alone.
    line.line_end = 11;
    line.end_of_shown = 11;
    // With advances of 100, a caret before the character at index i of the line is at x = 200 +
    // 100 * i.
    line.text_start = 200;
    line.top = second ? 240 : 0;
    line.text_top = line.top + 30;
    line.bottom = line.top + 240;
    line.ascent = 180;
    return line;
  }

  void Measure(const qd::LineFormatRecord& line, int32_t extra_flag_at = -1, int32_t extra_flag = 0) {
    const int n = qd::ShownCount(line);
    // One buffer holds the several arrays of the map, which have a slot for each shown character
    // and one more. The whole text has n = 11, so 60 values. Assigning also clears what an earlier
    // call left.
    map_.assign(static_cast<size_t>(5 * (n + 1)), 0);
    for (int i = 0; i < n; ++i) {
      qd::LogicalAdvances(map_.data(), n)[i] = 100;
      // The default extra_flag_at of -1 matches no index, so the extra flag is added just where a
      // test asks for it.
      qd::CharFlags(map_.data(), n)[i] = qd::kCharLeftToRight | (i == extra_flag_at ? extra_flag : 0);
    }
    // The slot after the last character stands for the end of the line, with a width of its own.
    qd::LogicalAdvances(map_.data(), n)[n] = 50;
    qd::CharFlags(map_.data(), n)[n] = 1;
    // Comes last, because the order is built in the same map that the loop has just filled with
    // flags.
    qd::BuildVisualOrder(map_.data(), n);
  }

  // The result only points into map_, lines_ and the block's text. Measure may move map_'s
  // storage, so Access has to be called again after every Measure.
  qd::TextBlockAccess Access(qd::CTextBlock* block) {
    qd::TextBlockAccess access{};
    access.positions = map_.data();
    access.text = block->chars();
    access.text_length = block->length;
    access.lines = lines_;
    access.line_count = 2;
    return access;
  }

  // Equal offsets give an empty selection. Both ends are put in the first block, the one Locate
  // passes on.
  void SetSelection(qd::CEditorInstance* instance, int caret_offset, int anchor_offset) {
    qd::CaretPosition caret = instance->caret;
    caret.block = instance->first_block;
    caret.offset = static_cast<uint16_t>(caret_offset);
    instance->caret = caret;
    qd::AnchorPosition anchor = instance->anchor;
    anchor.block = instance->first_block;
    anchor.offset = static_cast<uint16_t>(anchor_offset);
    instance->anchor = anchor;
  }

  // Expects the selection, the request bits, and a line and access that were measured together to
  // be set up already. The line, the point and the metrics belong to the caller.
  int Locate(qd::CEditorInstance* instance, qd::LineFormatRecord* line, qd::TextBlockAccess* access, POINT* point,
             int32_t* metrics) {
    HDC dc = GetDC(window_);
    const int result = qd::LocateCaretInLine(instance, instance->first_block, line, access, point, metrics, dc,
                                             window_);
    ReleaseDC(window_, dc);
    return result;
  }

  // The run font's metrics on the formatting device.
  TEXTMETRICW RunMetrics(qd::CEditorInstance* instance, int16_t font_id) {
    TEXTMETRICW tm{};
    HDC ic = qd::GetFormattingIC(instance);
    HGDIOBJ old = SelectObject(ic, qd::GetFontHandle(font_id));
    GetTextMetricsW(ic, &tm);
    // The earlier font goes back in before the device is released, so its next user does not find
    // this one selected.
    SelectObject(ic, old);
    qd::ReleaseFormattingIC(ic);
    return tm;
  }

  std::vector<int32_t> map_;
  qd::LineEntry lines_[3] = {};
};

TEST_F(LocateCaretTest, CaretPointAndMetricsFromTheLineAndTheRunFont) {
  WithInstance([&](qd::CEditorInstance* instance) {
    SetSelection(instance, 3, 3);
    instance->layout_request_bits = qd::kRequestLocateCaret;
    qd::LineFormatRecord line = Line(false);
    Measure(line);
    qd::TextBlockAccess access = Access(instance->first_block);
    POINT point{-1, -1};
    int32_t metrics[2] = {-1, -1};
    ASSERT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretLocated);
    // Three characters of 100 after the text start: 200 + 3 * 100 = 500. The y is the line's top,
    // not its text top, which is 30 lower.
    EXPECT_EQ(point.x, 500);
    EXPECT_EQ(point.y, 0);
    const qd::CharRun& run = instance->first_block->Run(1);
    const TEXTMETRICW tm = RunMetrics(instance, run.font_id);
    // If the metrics could not be read they would stay zero, and the comparisons below would prove
    // little.
    ASSERT_GT(tm.tmHeight, 0);
    EXPECT_EQ(metrics[1], tm.tmHeight);
    // The baseline is at 180 + 30 = 210 below the line's top. Taking off the run's shifts and the
    // font's ascent leaves the top of the caret, measured from the line's top.
    EXPECT_EQ(metrics[0], 180 + 30 - run.baseline_shift - run.script_offset - tm.tmAscent);
  });
}

TEST_F(LocateCaretTest, CaretOutsideTheLineOrWithoutARequestIsNotLocated) {
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::LineFormatRecord line = Line(true);
    Measure(line);
    qd::TextBlockAccess access = Access(instance->first_block);
    POINT point{-1, -1};
    int32_t metrics[2] = {-1, -1};
    // Offset 3 lies before this line, which starts at 6. Offset 8 below is inside it, but there
    // the request bit is missing, and the answer is the same.
    SetSelection(instance, 3, 3);
    instance->layout_request_bits = qd::kRequestLocateCaret;
    EXPECT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretNotInLine);
    SetSelection(instance, 8, 8);
    instance->layout_request_bits = 0;
    EXPECT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretNotInLine);
    EXPECT_EQ(point.x, -1) << "nothing is written";
    EXPECT_EQ(metrics[0], -1);
  });
}

TEST_F(LocateCaretTest, CaretAmongHiddenCharactersIsOutsideOrSettlesOnTheShownOnes) {
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::LineFormatRecord line = Line(false);
    // Changed before Measure, because the map is sized by the number of shown characters.
    line.end_of_shown = 8;  // "rld" does not fit
    Measure(line);
    qd::TextBlockAccess access = Access(instance->first_block);
    POINT point{};
    int32_t metrics[2] = {};
    SetSelection(instance, 10, 10);
    instance->layout_request_bits = qd::kRequestLocateCaret;
    EXPECT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretOutsideShown);
    // Without the settle request the caret is reported as outside and is not moved.
    EXPECT_EQ(uint16_t{instance->caret.offset}, 10);

    instance->layout_request_bits = qd::kRequestLocateCaret | qd::kRequestSettleCaret;
    ASSERT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretLocated);
    // The caret settles at the end of the shown text, behind the last shown character and not on
    // it, so x counts all eight advances.
    EXPECT_EQ(uint16_t{instance->caret.offset}, 8);
    EXPECT_EQ(uint16_t{instance->anchor.offset}, 8) << "the anchor stood with the caret";
    EXPECT_EQ(point.x, 200 + 800);

    SetSelection(instance, 10, 2);
    ASSERT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretLocated);
    EXPECT_EQ(uint16_t{instance->caret.offset}, 8);
    EXPECT_EQ(uint16_t{instance->anchor.offset}, 2) << "an anchor elsewhere stays";
  });
}

TEST_F(LocateCaretTest, WrappedLineStartOutOfViewShowsTheCaretAtTheLineAbove) {
  WithInstance([&](qd::CEditorInstance* instance) {
    lines_[0].text_end = 1500;
    lines_[0].end_mark_width = 50;
    lines_[0].top = 0;
    instance->view_mode = 0x4000;  // the visible area is the client rectangle
    instance->scroll_x = 1000;     // the start of line 2 (x 200) is scrolled out of view
    instance->layout_request_bits = qd::kRequestLocateCaret;
    qd::LineFormatRecord line = Line(true);
    Measure(line);
    qd::TextBlockAccess access = Access(instance->first_block);
    struct Case {
      const char* name;
      int anchor;
      uint32_t previous_flags;
      POINT expected;
    };
    const Case cases[] = {
        {"selection ending there", 2, 0, {1550, 0}},
        {"hyphenated line above: no end mark", 2, qd::kLineHyphenated, {1500, 0}},
        {"empty selection stays", 6, 0, {200, 240}},
    };
    for (const Case& c : cases) {
      lines_[0].flags = c.previous_flags;
      SetSelection(instance, 6, c.anchor);
      POINT point{};
      int32_t metrics[2] = {};
      ASSERT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretLocated) << c.name;
      EXPECT_EQ(point.x, c.expected.x) << c.name;
      EXPECT_EQ(point.y, c.expected.y) << c.name;
    }
    // In view, the caret keeps its own line.
    instance->scroll_x = 0;
    lines_[0].flags = 0;
    SetSelection(instance, 6, 2);
    POINT point{};
    int32_t metrics[2] = {};
    ASSERT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretLocated);
    EXPECT_EQ(point.x, 200);
    EXPECT_EQ(point.y, 240);
    instance->view_mode = 0;
  });
}

TEST_F(LocateCaretTest, HebrewTextGivesTheRightToLeftCaretUnlessTheTextBeforeKeepsItsOrder) {
  WithInstance([&](qd::CEditorInstance* instance) {
    LOGFONTW hebrew{};
    hebrew.lfHeight = -240;
    hebrew.lfCharSet = HEBREW_CHARSET;
    const int16_t font = qd::InternFont(hebrew, 100, 100);
    ASSERT_GT(font, 0);
    // Windows may pick a font of another character set than the one asked for. The rest of the
    // test means nothing unless the font really reports Hebrew.
    ASSERT_EQ(RunMetrics(instance, font).tmCharSet, HEBREW_CHARSET) << "the catalogue has a Hebrew face";
    qd::CharRun& run = instance->first_block->Run(1);
    const int16_t old_font = run.font_id;
    // The block's own run is changed in place, so the old id is kept to be put back before the
    // font is released.
    run.font_id = font;
    instance->layout_request_bits = qd::kRequestLocateCaret;
    qd::LineFormatRecord line = Line(false);
    POINT point{};
    int32_t metrics[2] = {};
    SetSelection(instance, 3, 3);

    Measure(line);
    qd::TextBlockAccess access = Access(instance->first_block);
    ASSERT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretLocated);
    // The characters are all marked left to right by Measure, so the direction here comes from the
    // run's font.
    EXPECT_NE(instance->style_options & qd::kStyleRightToLeftCaret, 0u);

    // With the caret at 3, the character before it has index 2.
    Measure(line, 2, qd::kCharLeftToRightItem);  // the character before the caret keeps its order
    access = Access(instance->first_block);
    ASSERT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretLocated);
    EXPECT_EQ(instance->style_options & qd::kStyleRightToLeftCaret, 0u);

    run.font_id = old_font;  // a Latin font clears it again
    Measure(line);
    access = Access(instance->first_block);
    // Set by hand, because the step before left the bit clear and the last check would pass even
    // if nothing cleared it.
    instance->style_options |= qd::kStyleRightToLeftCaret;
    ASSERT_EQ(Locate(instance, &line, &access, &point, metrics), qd::kCaretLocated);
    EXPECT_EQ(instance->style_options & qd::kStyleRightToLeftCaret, 0u);
    // Released last, when the run no longer refers to it.
    qd::ReleaseFont(font, false);
  });
}

}  // namespace
