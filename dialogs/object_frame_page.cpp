// The frame and colour page of a text frame: background colour and transparency, the frame
// line (none, single or double, its width in points and colour) and the inner margins, with
// the check that the text area keeps room for the frame's content.
#include <algorithm>

#include "dialogs/colour_combo.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_units.h"
#include "dialogs/object_pages.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 2400;
const int kHostTextIds[] = {240, 81, kColourOtherBackground, 241, 82, 83, 242, 84, 85, 86, 87, 88, 89, 90,
                            kColourOtherLine, 95};
constexpr int kUnitLabels[] = {72, 73, 74, 75};
constexpr int kWidthUpDown = 41, kTopUpDown = 42, kLeftUpDown = 43, kBottomUpDown = 44, kRightUpDown = 45;
constexpr int kTransparencyUpDown = 47;
constexpr UINT kLineKinds = 49;  // "without", "single", "doubled"
constexpr UINT kBackgroundCaption = 201, kLineCaption = 200;
// Shown in the disabled width field of a frame without a line, so that choosing a line kind starts
// from 15 and not from zero.
constexpr int16_t kPlainLineWidth = 15;
constexpr int32_t kRoomForLines = 30;

// A quarter of the shorter side: a 3000 by 2000 frame allows a line of 500.
int32_t LineBound(const ObjectDialogRecord& r) { return std::min(r.width, r.height) / 4; }

void Load(HWND page, const ObjectPage& p) {
  const ObjectDialogRecord& r = p.record();
  FillColorCombo(page, kColourBackground, r.back_colour, p.header->language, p.header->string_module);
  FillColorCombo(page, kColourLine, r.border_colour, p.header->language, p.header->string_module);
  ShowTransparency(page, p, kTransparencyUpDown, kTextFrameTransparency);
  const int16_t width = static_cast<int16_t>(r.border_width);
  InitMeasureSpin(page, kWidthUpDown, kTextFrameLineWidth, width != 0 ? width : kPlainLineWidth, 0,
                  std::max(LineBound(r), 0), kUnitPoints, 0);
  EnableDialogItem(page, kTextFrameLineWidth, width != 0);
  EnableDialogItem(page, kWidthUpDown, width != 0);
  AddDialogStrings(page, kTextFrameLineKind, kLineKinds, 3, p.header);
  // A zero width means no line, whatever double_border holds. Otherwise 2 is doubled and any other
  // value counts as single.
  SelectObjectCombo(page, kTextFrameLineKind, width == 0 ? 0 : r.double_border == 2 ? 2 : 1);
  // The margin limits follow the side they take room from: top and bottom get a quarter of the
  // height, left and right a quarter of the width.
  const int32_t quarter_height = std::max(r.height / 4, 0), quarter_width = std::max(r.width / 4, 0);
  InitMeasureSpin(page, kTopUpDown, kTextFrameTop, r.margins.top, 0, quarter_height, p.unit, kFineScale);
  InitMeasureSpin(page, kLeftUpDown, kTextFrameLeft, r.margins.left, 0, quarter_width, p.unit, kFineScale);
  InitMeasureSpin(page, kBottomUpDown, kTextFrameBottom, r.margins.bottom, 0, quarter_height, p.unit, kFineScale);
  InitMeasureSpin(page, kRightUpDown, kTextFrameRight, r.margins.right, 0, quarter_width, p.unit, kFineScale);
}

// Works in two halves: everything that can be refused is read into locals first, and only then is
// the record written. A refusal therefore leaves the copy unchanged.
bool Store(HWND page, const ObjectPage& p) {
  ObjectDialogRecord& r = p.record();
  const int kind = ObjectComboSelection(page, kTextFrameLineKind);
  int32_t line = 0;
  if (kind > 0) {
    // The value Load put in the field, including the 15 it shows for a width of zero; the two
    // places have to agree.
    const int32_t shown = r.border_width != 0 ? static_cast<int16_t>(r.border_width) : kPlainLineWidth;
    if (!ReadShownLength(page, kTextFrameLineWidth, kUnitPoints, 0, 0, shown, &line) || line > LineBound(r)) {
      return RefuseObjectPage(page, p, 82, kTextFrameLineWidth);
    }
  }
  struct Margin {
    int field;
    int32_t bound;
    int32_t shown;
  };
  // The order here fixes the meaning of the indices in v, which the room check and the final
  // assignments use, and decides which bad field is reported first.
  const Margin order[4] = {{kTextFrameTop, r.height / 4, r.margins.top},
                           {kTextFrameLeft, r.width / 4, r.margins.left},
                           {kTextFrameBottom, r.height / 4, r.margins.bottom},
                           {kTextFrameRight, r.width / 4, r.margins.right}};
  int32_t v[4] = {};  // top, left, bottom, right
  for (int i = 0; i < 4; ++i) {
    int32_t read = 0;
    if (!ReadShownLength(page, order[i].field, p.unit, kFineScale, 0, order[i].shown, &read) ||
        read > order[i].bound) {
      return RefuseObjectPage(page, p, 83, order[i].field);
    }
    v[i] = read;
  }
  // The line counts twice, once for each of two opposite sides, plus a fixed 30. Example for the
  // height: content 1500, margins 100 and 100 and a line of 15 need 1500 + 100 + 60 + 100 = 1760,
  // which fits in 2000; content 1800 needs 2060 and is refused.
  const int32_t m = 2 * line + kRoomForLines;
  // The first operand is widened so that the whole sum runs in 64 bits and large content sizes
  // cannot overflow it. An exact fit passes.
  const int64_t needed_height = static_cast<int64_t>(r.content_extent[1]) + v[2] + m + v[0];
  if (r.height < needed_height) return RefuseObjectPage(page, p, 102, kTextFrameTop);
  const int64_t needed_width = static_cast<int64_t>(r.content_extent[0]) + v[3] + m + v[1];
  if (r.width < needed_width) return RefuseObjectPage(page, p, 102, kTextFrameLeft);
  // Every check passed: the record takes the page's values in their order.
  if (COLORREF colour = 0; ChosenColour(page, kColourBackground, &colour)) r.back_colour = colour;
  StoreTransparency(page, p, kTextFrameTransparency);
  if (kind == 0) {
    // double_border keeps its value, as the zero width alone says there is no line.
    r.border_width = 0;
  } else if (kind > 0) {
    // The position in the box is the stored value: 1 single, 2 doubled.
    r.double_border = static_cast<BYTE>(kind);
    r.border_width = static_cast<WORD>(line);
  }
  if (COLORREF colour = 0; ChosenColour(page, kColourLine, &colour)) r.border_colour = colour;
  r.margins.top = v[0];
  r.margins.left = v[1];
  r.margins.bottom = v[2];
  r.margins.right = v[3];
  return true;
}

// Must match the units and scale that Load and Store use for the same fields: the percentage
// whole, the line in points, the margins in the page's unit at fine scale.
int UnitOf(const ObjectPage& p, int updown, UINT* flags) {
  *flags = 0;
  if (updown == kTransparencyUpDown) return kUnitWholeNumbers;
  if (updown == kWidthUpDown) return kUnitPoints;
  *flags = kFineScale;
  return p.unit;
}

bool Command(HWND page, const ObjectPage& p, int id, UINT code) {
  switch (id) {
    case kTextFrameLineKind:
      if (code == CBN_SELCHANGE) {
        // Entry 0 is the frame without a line, for which Store does not read the width at all.
        const bool line = ObjectComboSelection(page, kTextFrameLineKind) > 0;
        EnableDialogItem(page, kTextFrameLineWidth, line);
        EnableDialogItem(page, kWidthUpDown, line);
      }
      return true;
    case kColourOtherBackground:
      if (code == BN_CLICKED) ChooseOtherColour(page, p, kColourBackground, id, 0, kBackgroundCaption);
      return true;
    case kColourOtherLine:
      if (code == BN_CLICKED) ChooseOtherColour(page, p, kColourLine, id, 1, kLineCaption);
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR CALLBACK ObjAttrTab4Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  ObjectPage p{};
  const bool has = ObjectPageOf(page, &p);
  INT_PTR answer = FALSE;
  if (AnswerObjectPageMessage(page, message, wparam, lparam, has, p, Store, UnitOf, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) {
        StartObjectPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, kUnitLabels,
                        static_cast<int>(std::size(kUnitLabels)));
        Load(page, p);
      }
      return FALSE;
    case WM_COMMAND:
      if (!has) return FALSE;
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
