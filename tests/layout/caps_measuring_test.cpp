// All caps and small caps: which font measures which characters and the stretch marks.
#include <gtest/gtest.h>

#include <vector>

#include "layout/caps_measuring.h"
#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "qdwin/test_gdi.h"

namespace {

// Checks the advances, stretch flags and total size that MeasureCapsTextInFont reports, against
// widths measured one character at a time with plain GDI calls. SetUp selects a 40-unit font into
// an information context and makes a second font at 60 percent of it. Width selects either font,
// measures, and puts the previous one back, so a test can call it between measurements. TearDown
// deletes the context first, since a font must not be deleted while it is selected into one.
class CapsMeasuring : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
    LOGFONTW logfont{};
    logfont.lfHeight = -40;
    font_ = CreateFontIndirectW(&logfont);
    reduced_ = qd::ScaleFontByPercent(font_, 60, nullptr, nullptr);
    ASSERT_NE(font_, nullptr);
    ASSERT_NE(reduced_, nullptr);
    SelectObject(dc_, font_);
  }
  void TearDown() override {
    DeleteDC(dc_);
    DeleteObject(font_);
    DeleteObject(reduced_);
  }
  int Width(HFONT font, WCHAR c) {
    HGDIOBJ old = SelectObject(dc_, font);
    SIZE size{};
    GetTextExtentPoint32W(dc_, &c, 1, &size);
    SelectObject(dc_, old);
    return size.cx;
  }
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HFONT reduced_ = nullptr;
};

TEST_F(CapsMeasuring, SmallCapsMeasureLowerCaseUpperCasedInTheReducedFont) {
  const WCHAR text[] = u"Ab1c";
  int32_t advances[4] = {};
  uint8_t flags[4] = {};
  SIZE size{};
  // Counted after SetUp, so reduced_ is already included and a font left over by the measuring
  // call would show as one more.
  const UINT fonts_before = QdTestCountGdiObjects(OBJ_FONT);
  ASSERT_NE(qd::MeasureCapsTextInFont(dc_, text, 4, qd::kEffectSmallCaps, font_, 60, advances, flags, &size), 0);
  EXPECT_EQ(advances[0], Width(font_, u'A'));
  EXPECT_EQ(advances[1], Width(reduced_, u'B'));
  EXPECT_EQ(advances[2], Width(font_, u'1'));
  EXPECT_EQ(advances[3], Width(reduced_, u'C'));
  // Guards the comparisons above: if both fonts gave the same widths, they could not tell which
  // one was used.
  EXPECT_LT(advances[1], Width(font_, u'B'));
  // Reduced and full-size characters alternate in "Ab1c", so a stretch is one character long and
  // carries both the first and the last mark.
  for (uint8_t f : flags) EXPECT_EQ(f, qd::kCharStretchFirst | qd::kCharStretchLast);
  EXPECT_EQ(size.cx, advances[0] + advances[1] + advances[2] + advances[3]);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font_) << "the run's font is selected again";
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_FONT), fonts_before) << "the reduced font is deleted";
}

TEST_F(CapsMeasuring, StretchesSpanRunsOfTheSameCase) {
  const WCHAR text[] = u"abCD";
  int32_t advances[4] = {};
  uint8_t flags[4] = {};
  SIZE size{};
  ASSERT_NE(qd::MeasureCapsTextInFont(dc_, text, 4, qd::kEffectSmallCapsAlt, font_, 60, advances, flags, &size), 0);
  // "ab" is one stretch and "CD" the next, so the marks go first, last, first, last. A longer
  // stretch would also have characters between its ends.
  const uint8_t expected[4] = {qd::kCharStretchFirst, qd::kCharStretchLast, qd::kCharStretchFirst,
                               qd::kCharStretchLast};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(flags[i], expected[i]) << i;
}

TEST_F(CapsMeasuring, AllCapsAndPlainGiveSingleAdvances) {
  const WCHAR text[] = u"abc";
  int32_t plain[3] = {};
  int32_t caps[3] = {};
  SIZE size{};
  // Without an effect the text is measured as it stands, and a null flags array is accepted. All
  // caps measures the upper-case letters in the same font, so the percentage can be 0.
  ASSERT_NE(qd::MeasureCapsTextInFont(dc_, text, 3, 0, font_, 0, plain, nullptr, &size), 0);
  EXPECT_EQ(plain[1], Width(font_, u'b'));
  ASSERT_NE(qd::MeasureCapsTextInFont(dc_, text, 3, qd::kEffectAllCaps, font_, 0, caps, nullptr, &size), 0);
  EXPECT_EQ(caps[0], Width(font_, u'A'));
  EXPECT_EQ(caps[2], Width(font_, u'C'));
  EXPECT_EQ(size.cx, caps[0] + caps[1] + caps[2]);
}

TEST_F(CapsMeasuring, ScaleFontByPercentNeedsSomethingToScale) {
  EXPECT_EQ(qd::ScaleFontByPercent(font_, 0, nullptr, nullptr), nullptr);
  // 100 percent without a ratio changes nothing, so no font is made and there is nothing to
  // delete.
  EXPECT_EQ(qd::ScaleFontByPercent(font_, 100, nullptr, nullptr), nullptr);
  const int32_t numerators[2] = {2, 3};
  const int32_t denominators[2] = {1, 1};
  HFONT scaled = qd::ScaleFontByPercent(font_, 100, numerators, denominators);
  ASSERT_NE(scaled, nullptr);
  LOGFONTW logfont{};
  GetObjectW(scaled, sizeof logfont, &logfont);
  // The height takes the second ratio: -40 * 3 / 1 = -120 at 100 percent. Had the first been used,
  // it would be -80.
  EXPECT_EQ(logfont.lfHeight, -120);
  DeleteObject(scaled);
}

}  // namespace
