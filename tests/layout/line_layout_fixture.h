// A store document laid out line by line without a window: real blocks and paragraph
// formats from the store fixtures, a real font, the display information context in twips,
// a geometry with one column and a position buffer the fixture owns.
//
// FixedAdvances() switches line layout's extent measuring to exactly 100 twips per
// character, so that widths in the tests are exact numbers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/module_state.h"
#include "format/paragraph_fixture.h"
#include "format/section_geometry.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_pass.h"
#include "layout/line_breaking.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/text_measuring.h"
#include "layout/word_width_cache.h"
#include "qdwin/gdi.h"

namespace qd::testing_layout {

inline BOOL HundredTwipsPerCharacter(HDC /*dc*/, const WCHAR* /*text*/, int count, int32_t* cumulative, SIZE* size) {
  for (int i = 0; cumulative && i < count; ++i) cumulative[i] = 100 * (i + 1);
  *size = SIZE{100 * count, 240};
  return TRUE;
}

struct LaidOutLine {
  int start, end;  // line start and the offset of its ending character (or just past it)
};

class LineLayoutTest : public testing_format::ParagraphTest {
 protected:
  void SetUp() override {
    ParagraphTest::SetUp();
    instance()->word_break_length = 0xFFFF;
    instance()->zoom = 100;
    saved_separator_ = GetModuleState().thousands_separator;
    saved_code_page_ = GetModuleState().single_byte_code_page;
    ic_ = AcquireFormattingIC(1);
    ASSERT_NE(ic_, nullptr);
    geometry_ = SectionGeometry{};
    SetColumn(0, 2880);
    positions_.assign(5 * (kCapacity + 1), 0);
  }
  void TearDown() override {
    SetTextExtentMeasurerForTesting(nullptr);
    GetModuleState().thousands_separator = saved_separator_;
    GetModuleState().single_byte_code_page = saved_code_page_;
    ReleaseFormattingIC(ic_);
    ParagraphTest::TearDown();
  }

  void FixedAdvances() { SetTextExtentMeasurerForTesting(HundredTwipsPerCharacter); }

  void SetColumn(int32_t left, int32_t right) {
    geometry_.band_left = geometry_.column_left = geometry_.text_left = left;
    geometry_.band_right = geometry_.column_right = geometry_.text_right = right;
  }

  // Gives every run a real font of that face and height (twips), released with the block.
  int16_t UseFont(const char16_t* face, int32_t height) {
    LOGFONTW font{};
    font.lfHeight = -height;
    font.lfWeight = 400;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
    int16_t id = 0;
    EXPECT_EQ(kOk, fonts().TryInternFont(font, 100, 100, &id));
    for (uint16_t r = 1; r <= first()->run_count(); ++r) {
      const int16_t old = first()->Run(r).font_id;
      int16_t extra = id;
      EXPECT_EQ(kOk, fonts().TryAddRef(&extra));
      first()->Run(r).font_id = id;
      EXPECT_EQ(kOk, fonts().TryRelease(old, false));
    }
    EXPECT_EQ(kOk, fonts().TryRelease(id, false));
    return id;
  }

  void SetText(const std::u16string& text) {
    ASSERT_EQ(kOk, Insert(first(), 0, text));
    UseFont(u"Courier New", 200);
  }

  TextBlockAccess Access() {
    TextBlockAccess access{};
    access.text = first()->chars();
    access.text_length = first()->length;
    access.paragraphs = first()->paragraphs.data();
    access.paragraph_count = first()->paragraph_count();
    access.positions = positions_.data();
    access.position_capacity = kCapacity;
    return access;
  }

  // Lays out the line that starts at the offset.
  LineFormatRecord Format(int start, int32_t top = 1000) {
    LineFormatRecord record{};
    record.line_index = 1;
    record.line_start = start;
    record.top = top;
    record.row_reference = -1;
    access_ = Access();
    FormatLine(ic_, &record, instance(), first(), &access_, &geometry_, nullptr, nullptr, nullptr);
    return record;
  }

  // Every line of the block from its start.
  std::vector<LaidOutLine> LayOutAll() {
    std::vector<LaidOutLine> lines;
    int start = 0;
    while (start < first()->length && lines.size() < 1000) {
      const LineFormatRecord record = Format(start);
      lines.push_back({record.line_start, record.line_end});
      const int next = NextLineStart(record, first()->chars(), first()->length);
      if (next <= start) break;
      start = next;
    }
    return lines;
  }

  ErrorCode Measure(LineFormatRecord* record, HDC display = nullptr) {
    access_ = Access();
    return MeasureLine(display, ic_, record, instance(), first(), &access_);
  }
  int32_t Advance(int i) const { return positions_[i]; }
  int32_t Raw(const LineFormatRecord& record, int i) const {
    return positions_[3 * (ShownCount(record) + 1) + i];
  }

  // The font's metrics and a text's extent on the context, the context's font put back.
  TEXTMETRICW MetricsOf(int16_t font_id) {
    HGDIOBJ old = SelectObject(ic_, fonts().GetFontHandle(font_id));
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(ic_, &tm));
    SelectObject(ic_, old);
    return tm;
  }
  SIZE ExtentOf(int16_t font_id, const WCHAR* text, int count) {
    HGDIOBJ old = SelectObject(ic_, fonts().GetFontHandle(font_id));
    SIZE size{};
    EXPECT_TRUE(MeasureTextRun(ic_, text, count, 0, font_id, 0, nullptr, nullptr, &size));
    SelectObject(ic_, old);
    return size;
  }

  static constexpr int kCapacity = 1024;
  HDC ic_ = nullptr;
  SectionGeometry geometry_{};
  TextBlockAccess access_{};
  std::vector<int32_t> positions_;
  WCHAR saved_separator_ = u',';
  uint32_t saved_code_page_ = 1;
};

}  // namespace qd::testing_layout
