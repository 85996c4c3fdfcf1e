// The layout and position page: how text wraps around the object (five picture buttons, one
// shown as chosen), whether it moves with the text or stands fixed on a page, its horizontal
// alignment and its two positions. "In line" leaves every position control disabled.
#include <cstdlib>

#include "dialogs/border_preview.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_units.h"
#include "dialogs/object_pages.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 2100;
const int kHostTextIds[] = {240, kWrapInLine, kWrapTopBottom, kWrapSquare, kWrapBehind, kWrapInFront, 241,
                            kLayoutMoveWithText, kLayoutFixed, 242, kLayoutLeft, kLayoutCentre, kLayoutRight,
                            kLayoutOther, 81, 243, 82};
constexpr int kUnitLabels[] = {71, 73};
constexpr int kPageUpDown = 41, kXUpDown = 42, kYUpDown = 43;
constexpr int kPictureOffset = 20;  // the button's picture and label ids
constexpr UINT kLeftOfParagraph = 76, kLeftOfPage = 77, kBelowParagraph = 78, kBelowPage = 79;
constexpr uint32_t kAlignLeft = 2, kAlignCentre = 8, kAlignRight = 4;

// Only the low 16 bits count: 0x00030005 is 5 pages.
int PageCount(const ObjectDialogRecord& r) { return r.page_count & 0xFFFF; }

// Fixed and moving objects have separate pairs in the record. The fields are filled from the
// record, so switching between the two replaces what was typed with the stored pair. The absolute
// value keeps the lower limit below the upper one when an area size is negative.
void ShowPositions(HWND page, const ObjectPage& p, bool fixed) {
  const ObjectDialogRecord& r = p.record();
  const int32_t x = fixed ? r.x : r.x_offset;
  const int32_t y = fixed ? r.y : r.y_offset;
  InitMeasureSpin(page, kXUpDown, kLayoutX, x, -std::abs(r.area_width), std::abs(r.area_width), p.unit, 0);
  InitMeasureSpin(page, kYUpDown, kLayoutY, y, -std::abs(r.area_height), std::abs(r.area_height), p.unit, 0);
}

// Derives the enabled states from wrapping_button and the radio buttons, so callers must update
// those first. The horizontal field opens only for Other, since left, centre and right settle that
// position; the page number opens only for a fixed object.
void Enable(HWND page, const ObjectPage& p) {
  const bool in_line = p.data->wrapping_button == kWrapInLine;
  const bool fixed = IsChecked(page, kLayoutFixed);
  const int positioning[] = {kLayoutMoveWithText, kLayoutFixed, kLayoutLeft, kLayoutCentre,
                             kLayoutRight,        kLayoutOther, kLayoutY,    kYUpDown};
  for (const int id : positioning) {
    EnableDialogItem(page, id, !in_line);
  }
  EnableDialogItem(page, kLayoutPage, !in_line && fixed);
  EnableDialogItem(page, kPageUpDown, !in_line && fixed);
  const bool other = IsChecked(page, kLayoutOther);
  EnableDialogItem(page, kLayoutX, !in_line && other);
  EnableDialogItem(page, kXUpDown, !in_line && other);
  const bool moving = IsChecked(page, kLayoutMoveWithText);
  SetDlgItemTextW(page, kLayoutXReference, LoadDialogText(moving ? kLeftOfParagraph : kLeftOfPage, p.header).c_str());
  SetDlgItemTextW(page, kLayoutYReference, LoadDialogText(moving ? kBelowParagraph : kBelowPage, p.header).c_str());
}

// The new choice is stored before the pictures are refreshed, because drawing compares each button
// with wrapping_button. Store reads the choice from there as well, not from the state of a button.
void ShowWrapping(HWND page, const ObjectPage& p, int button) {
  p.data->wrapping_button = button;
  SelectPicturePreset(page, button, 0, nullptr, kWrapInLine, kWrapInFront, p.resolution);
}

void Load(HWND page, const ObjectPage& p) {
  const ObjectDialogRecord& r = p.record();
  int button = kWrapInLine;
  switch (r.insertion_mode) {
    case 0: button = kWrapInLine; break;
    case 2: button = kWrapTopBottom; break;
    case 3: button = kWrapSquare; break;
    // Mode 1 covers two buttons, and the sign of z_order tells them apart. Zero counts as in
    // front.
    case 1: button = r.z_order < 0 ? kWrapBehind : kWrapInFront; break;
    default: button = kWrapInLine; break;
  }
  ShowWrapping(page, p, button);
  const bool fixed = r.anchoring == 2;
  CheckRadioButton(page, kLayoutMoveWithText, kLayoutFixed, fixed ? kLayoutFixed : kLayoutMoveWithText);
  ShowWholeNumber(page, kPageUpDown, kLayoutPage, r.page, 1, PageCount(r));
  const auto alignment = static_cast<uint32_t>(r.alignment);
  // The bits are tested in turn, so left wins over centre and centre over right: 10 (2 + 8) shows
  // as left. With none of them set, the object stands at its own x.
  const int radio = (alignment & kAlignLeft) != 0     ? kLayoutLeft
                    : (alignment & kAlignCentre) != 0 ? kLayoutCentre
                    : (alignment & kAlignRight) != 0  ? kLayoutRight
                                                      : kLayoutOther;
  CheckRadioButton(page, kLayoutLeft, kLayoutOther, radio);
  ShowPositions(page, p, fixed);
  Enable(page, p);
}

// False when refused; else the position in twips within +-bound.
bool ReadPosition(HWND page, const ObjectPage& p, int field, int32_t shown, int32_t bound, int32_t* value) {
  int32_t v = 0;
  if (!ReadShownLength(page, field, p.unit, 0, kAllowMinus, shown, &v)) return false;
  // Widening first matters for the smallest 32-bit number, whose absolute value does not fit in 32
  // bits. The caller's value is written only on success.
  if (std::abs(static_cast<int64_t>(v)) > std::abs(static_cast<int64_t>(bound))) return false;
  *value = v;
  return true;
}

bool Store(HWND page, const ObjectPage& p) {
  ObjectDialogRecord& r = p.record();
  const int button = p.data->wrapping_button;
  // In line leaves early: the disabled position fields are not read, and the anchoring, alignment
  // and positions in the record stay as they were.
  if (button == kWrapInLine) {
    r.insertion_mode = 0;
    r.z_order = 0;
    return true;
  }
  const bool fixed = IsChecked(page, kLayoutFixed);
  // Keeps the record's page for an object that moves with the text, and is not written back then.
  // For a fixed object it must lie from 1 to the page count: with 5 pages, 0 and 6 are refused.
  int32_t page_number = r.page;
  if (fixed) {
    if (!ReadWholeNumber(page, kLayoutPage, &page_number) || page_number <= 0 || page_number > PageCount(r)) {
      return RefuseObjectPage(page, p, 80, kLayoutPage);
    }
  }
  const int alignment_radio = IsChecked(page, kLayoutLeft)     ? kLayoutLeft
                              : IsChecked(page, kLayoutCentre) ? kLayoutCentre
                              : IsChecked(page, kLayoutRight)  ? kLayoutRight
                                                               : kLayoutOther;
  int32_t x = 0;
  // The horizontal position is read only for Other, so a bad number left in the disabled field
  // does not block the page.
  if (alignment_radio == kLayoutOther && !ReadPosition(page, p, kLayoutX, fixed ? r.x : r.x_offset, r.area_width, &x)) {
    return RefuseObjectPage(page, p, 81, kLayoutX);
  }
  int32_t y = 0;
  if (!ReadPosition(page, p, kLayoutY, fixed ? r.y : r.y_offset, r.area_height, &y)) {
    return RefuseObjectPage(page, p, 81, kLayoutY);
  }
  // Every check passed: the record takes the page's values together.
  r.insertion_mode = button == kWrapTopBottom ? 2 : button == kWrapSquare ? 3 : 1;
  // A z_order already on the right side is kept; otherwise it goes to the extreme. Behind, -5
  // stays and 3 becomes kZBehindAll; for the other buttons 7 stays, and 0 or -5 becomes
  // kZInFrontOfAll.
  if (button == kWrapBehind) {
    if (r.z_order >= 0) r.z_order = kZBehindAll;
  } else if (r.z_order <= 0) {
    r.z_order = kZInFrontOfAll;
  }
  r.anchoring = static_cast<WORD>(fixed ? 2 : 1);
  if (fixed) r.page = page_number;
  switch (alignment_radio) {
    case kLayoutLeft: r.alignment = kAlignLeft; break;
    case kLayoutCentre: r.alignment = kAlignCentre; break;
    case kLayoutRight: r.alignment = kAlignRight; break;
    default:
      // Zero is what Load turns back into Other. With the three named alignments the stored
      // horizontal position remains as it was.
      r.alignment = 0;
      (fixed ? r.x : r.x_offset) = x;
      break;
  }
  (fixed ? r.y : r.y_offset) = y;
  return true;
}

int UnitOf(const ObjectPage& p, int updown, UINT* flags) {
  *flags = 0;
  return updown == kPageUpDown ? kUnitWholeNumbers : p.unit;
}

bool Command(HWND page, const ObjectPage& p, int id, UINT code) {
  switch (id) {
    case kWrapInLine:
    case kWrapTopBottom:
    case kWrapSquare:
    case kWrapBehind:
    case kWrapInFront:
      // The buttons act when they take the focus, by a click or by the keyboard.
      if (code == BN_SETFOCUS && id != p.data->wrapping_button) {
        // Has to come before Enable, which reads the button stored here.
        ShowWrapping(page, p, id);
        Enable(page, p);
      }
      return true;
    case kLayoutMoveWithText:
    case kLayoutFixed:
      if (code == BN_CLICKED) {
        // Set before the two calls below, since Enable reads the radio state to choose the
        // captions and to open the page field.
        CheckRadioButton(page, kLayoutMoveWithText, kLayoutFixed, id);
        ShowPositions(page, p, id == kLayoutFixed);
        Enable(page, p);
      }
      return true;
    case kLayoutLeft:
    case kLayoutCentre:
    case kLayoutRight:
    case kLayoutOther:
      if (code == BN_CLICKED) {
        CheckRadioButton(page, kLayoutLeft, kLayoutOther, id);
        Enable(page, p);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR CALLBACK ObjAttrTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  ObjectPage p{};
  const bool has = ObjectPageOf(page, &p);
  INT_PTR answer = FALSE;
  // Drawing is answered before the shared handler sees the message. Buttons 260 to 264 pass their
  // picture id, 20 higher, so 262 draws with 282; ids 280 to 284 are the labels. A null item gives
  // id 0, which matches neither range, and other controls go on to the shared handler.
  if (message == WM_DRAWITEM && has) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    const int id = item != nullptr ? static_cast<int>(item->CtlID) : 0;
    if (id >= kWrapInLine && id <= kWrapInFront) {
      DrawPicturePreset(page, id + kPictureOffset, *item, p.data->wrapping_button == id, p.resolution);
      return TRUE;
    }
    if (id >= kWrapInLine + kPictureOffset && id <= kWrapInFront + kPictureOffset) {
      DrawPresetLabel(page, id, *item);
      return TRUE;
    }
  }
  if (AnswerObjectPageMessage(page, message, wparam, lparam, has, p, Store, UnitOf, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) {
        StartObjectPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, kUnitLabels,
                        static_cast<int>(std::size(kUnitLabels)));
        Load(page, p);
      }
      return FALSE;  // the host places the focus: a picture button must not act on its own
    case WM_COMMAND:
      if (!has) return FALSE;
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
