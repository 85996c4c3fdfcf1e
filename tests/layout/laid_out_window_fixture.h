// An editor window laid out by the reformat driver, with the helpers the right-to-left and
// text-flow tests share: fonts of a character set on every run, paragraph settings through
// the host's messages, fixed 100-twip advances, and a line measured back from the line table.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/editor_instance.h"
#include "editor_window_fixture.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "layout/line_table.h"
#include "layout/positioned_objects.h"
#include "layout/reformat_driver.h"
#include "layout/text_flow.h"
#include "layout/text_measuring.h"
#include "qd34.h"
#include "store/font_table.h"
#include "store/text_block.h"

namespace layout_test {

inline BOOL HundredTwipsEach(HDC /*dc*/, const WCHAR* /*text*/, int count, int32_t* cumulative, SIZE* size) {
  for (int i = 0; cumulative && i < count; ++i) cumulative[i] = 100 * (i + 1);
  *size = SIZE{100 * count, 240};
  return TRUE;
}

// One line measured from the table: its record and its position map.
struct MeasuredLine {
  qd::LineFormatRecord record{};
  std::vector<int32_t> map;
  std::vector<RECT> rects;
  int n = 0;
  const int32_t* Advances() const { return qd::LogicalAdvances(map.data(), n); }
  const int32_t* Flags() const { return qd::CharFlags(map.data(), n); }
  const int32_t* Raw() const { return qd::RawAdvances(map.data(), n); }
  std::vector<int32_t> Boundaries() const {
    const int32_t* b = qd::BoundaryMap(map.data(), n);
    return {b, b + n + 1};
  }
};

// The fields of a line entry the tests read, copied out of the packed record.
struct LineBox {
  int32_t top, text_top, height, text_start, text_area_left, text_area_right;
  int32_t band_top_offset, first_char;
  uint32_t flags;
};

class LaidOutWindowTest : public EditorWindowTest {
 protected:
  void TearDown() override {
    qd::SetTextExtentMeasurerForTesting(nullptr);
    (void)qd::ReplacePositionedObjects({});
    EditorWindowTest::TearDown();
  }

  void FixedAdvances() { qd::SetTextExtentMeasurerForTesting(HundredTwipsEach); }

  void Layout() {
    WithInstance([&](qd::CEditorInstance* instance) {
      (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatFormatOnly);
    });
  }

  // Every run of the first block gets a font of the character set.
  void UseCharset(uint8_t charset, int32_t height = 240) {
    LOGFONTW font{};
    font.lfHeight = -height;
    font.lfWeight = 400;
    font.lfCharSet = charset;
    const int16_t id = qd::InternFont(font, 100, 100);
    ASSERT_GT(id, 0);
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      for (uint16_t r = 1; r <= block->run_count(); ++r) {
        const int16_t old = block->Run(r).font_id;
        block->Run(r).font_id = qd::AddRefCachedFont(id);
        qd::ReleaseFont(old, false);
      }
    });
    qd::ReleaseFont(id, false);
  }

  void SelectAll() {
    const INT pair[2] = {0, -1};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  }
  void SetParagraph(UINT message, WPARAM wparam) {
    SelectAll();
    EXPECT_NE(SendMessageW(window_, message, wparam, 0), 0);
  }

  LineBox Line(int index) {
    LineBox box{};
    WithInstance([&](qd::CEditorInstance* instance) {
      const qd::LineEntry& e = instance->first_block->Line(index);
      box = LineBox{e.top, e.text_top, e.height, e.text_start, e.text_area_left, e.text_area_right,
                    e.band_top_offset, e.first_char, e.flags};
    });
    return box;
  }
  int32_t LineCount() {
    int32_t count = 0;
    WithInstance([&](qd::CEditorInstance* instance) { count = instance->first_block->line_count; });
    return count;
  }

  // Line `index` of the first block, reloaded and measured as the painters do.
  MeasuredLine Measure(int index) {
    MeasuredLine line;
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      qd::TextBlockAccess access{};
      ASSERT_EQ(qd::LockTextBlock(block, &access, true), qd::kOk);
      qd::LineFormatRecord& record = line.record;
      record.line_index = static_cast<uint32_t>(index);
      qd::LoadLineState(&access, &record, block, instance, nullptr);
      if (record.flags & qd::kLineTextFlow) (void)qd::CollectTextFlowRects(window_, instance, block, &record, &access);
      if (access.flow_rect_count > 0) {
        const auto* rects = static_cast<const RECT*>(access.flow_rects);
        line.rects.assign(rects, rects + access.flow_rect_count);
      }
      EXPECT_EQ(qd::MeasureLine(nullptr, nullptr, &record, instance, block, &access), qd::kOk);
      line.n = qd::ShownCount(record);
      line.map.assign(access.positions, access.positions + 5 * (line.n + 1));
      qd::UnlockTextBlock(block, &access);
    });
    return line;
  }

  void PlaceObjects(const std::vector<qd::PositionedObject>& objects) {
    ASSERT_TRUE(qd::ReplacePositionedObjects(objects));
    WithInstance([&](qd::CEditorInstance* instance) {
      instance->positioned_object_count = static_cast<uint16_t>(objects.size());
    });
  }
  qd::PositionedObject Object(uint16_t id, uint16_t mode, RECT extent) const {
    qd::PositionedObject object{};
    object.id = id;
    object.owner = window_;
    object.mode = mode;
    object.x = extent.left;
    object.y = extent.top;
    object.width = extent.right - extent.left;
    object.height = extent.bottom - extent.top;
    object.horizontal_scale = object.vertical_scale = 100;
    return object;
  }
};

}  // namespace layout_test
