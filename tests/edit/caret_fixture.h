// An editor window of the component linked into the test, laid out with fixed advances of
// 100 twips a character (96 dpi, zoom 100: 15 twips a pixel), with the focus, and the
// helpers that run caret commands as the input handler does: the window's DC in the twips
// mapping, the command, and on a change the selection-only pass with the caret-moved bits.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/editor_instance.h"
#include "edit/caret_movement.h"
#include "edit/selection_positions.h"
#include "layout/editor_window_fixture.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/text_measuring.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/test.h"

namespace edit_test {

inline BOOL HundredTwipsEach(HDC /*dc*/, const WCHAR* /*text*/, int count, int32_t* cumulative, SIZE* size) {
  for (int i = 0; cumulative && i < count; ++i) cumulative[i] = 100 * (i + 1);
  *size = SIZE{100 * count, 240};
  return TRUE;
}

// The caret-moved bits of the key-down road: caret and selection update after a move.
constexpr uint32_t kCaretMovedRequests = 0x220080;

class CaretWindowTest : public layout_test::EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    qd::SetTextExtentMeasurerForTesting(HundredTwipsEach);
    qd::CaretGoalX() = qd::kNoCaretGoalX;
    // Opaque: a repaint fills the background itself (the popup has no parent to paint it).
    WithInstance([](qd::CEditorInstance* instance) { instance->style_options |= 0x1; });
    SetFocus(window_);
  }
  void TearDown() override {
    qd::SetTextExtentMeasurerForTesting(nullptr);
    EditorWindowTest::TearDown();
  }

  // Text laid out and painted, the caret at the start.
  void Show(const char16_t* text) {
    SetText(text);
    Paint();
  }
  // A document far longer than the window, in a view that scrolls vertically.
  void LongDocument() {
    SendMessageW(window_, QDM_SETVIEWMODE, 0x0400, 0);
    std::u16string text;
    for (int i = 0; i < 200; ++i) text += u"line\n";
    Show(text.c_str());
  }
  void Paint() {
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    (void)QdTestPump();
  }

  // MoveCaretByCommand's answer; a change runs the selection-only pass.
  int Run(int command, const POINT* point = nullptr) {
    int answer = -1;
    WithInstance([&](qd::CEditorInstance* instance) {
      HDC dc = GetDC(window_);
      (void)qd::SetTwipsMapping(dc, instance->scroll_x, instance->zoom ? instance->zoom : 100, 1, instance);
      answer = qd::MoveCaretByCommand(window_, instance, dc, point, command);
      if (answer == 1) {
        instance->layout_request_bits |= kCaretMovedRequests;
        (void)qd::ReformatAndDisplay(window_, dc, nullptr, instance, qd::kReformatLocateCaret);
      }
      ReleaseDC(window_, dc);
    });
    return answer;
  }
  int Run(int command, POINT point) { return Run(command, &point); }

  void Select(int32_t caret, int32_t anchor) {
    WithInstance([&](qd::CEditorInstance* instance) { (void)qd::SetSelectionRange(window_, instance, caret, anchor); });
  }
  // Caret and anchor as document positions.
  std::pair<int32_t, int32_t> Selection() {
    qd::SelectionPositions positions{};
    WithInstance([&](qd::CEditorInstance* instance) { qd::GetSelectionPositions(instance, &positions); });
    return {positions.caret, positions.anchor};
  }
  uint32_t StyleBits() {
    uint32_t bits = 0;
    WithInstance([&](qd::CEditorInstance* instance) { bits = instance->style_options; });
    return bits;
  }
};

}  // namespace edit_test
