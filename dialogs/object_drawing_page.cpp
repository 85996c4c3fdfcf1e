// The outline and fill page of a drawing: fill and outline colours, transparency, the outline
// width in points, and the rotation and flips of a drawing that can turn (rotation 0xFFFF
// marks one that cannot).
#include <algorithm>

#include "dialogs/colour_combo.h"
#include "dialogs/dialog_units.h"
#include "dialogs/object_pages.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 4100;
const int kHostTextIds[] = {240, 81, kColourOtherBackground, 82, 241, 84, kColourOtherLine, 85, 86, 242, 87, 89,
                            kDrawingFlipHorizontal, kDrawingFlipVertical};
// These ids count per page: 42 is the line width here but the rotation on the barcode page.
constexpr int kTransparencyUpDown = 41, kWidthUpDown = 42, kRotationUpDown = 43;
constexpr WORD kCannotTurn = 0xFFFF;
constexpr WORD kFlipHorizontal = 0x1, kFlipVertical = 0x2;
constexpr int32_t kLargestRotation = 359;

// A quarter of the shorter side, in the record's units: 4000 by 1200 gives 300. Load uses it as
// the upper end of the spin, and Store refuses a width above it.
int32_t LineBound(const ObjectDialogRecord& r) { return std::min(r.width, r.height) / 4; }

void Load(HWND page, const ObjectPage& p) {
  const ObjectDialogRecord& r = p.record();
  FillColorCombo(page, kColourBackground, r.back_colour, p.header->language, p.header->string_module);
  FillColorCombo(page, kColourLine, r.border_colour, p.header->language, p.header->string_module);
  ShowTransparency(page, p, kTransparencyUpDown, kDrawingTransparency);
  InitMeasureSpin(page, kWidthUpDown, kDrawingLineWidth, static_cast<int16_t>(r.border_width), 0,
                  std::max(LineBound(r), 0), kUnitPoints, 0);
  const bool turns = r.option != kCannotTurn;
  const int turning[] = {kDrawingRotation, kRotationUpDown, kDrawingFlipHorizontal, kDrawingFlipVertical};
  for (const int id : turning) {
    EnableDialogItem(page, id, turns);
  }
  // Without this return 0xFFFF would be cut to 359 and shown as a real angle.
  if (!turns) return;
  ShowWholeNumber(page, kRotationUpDown, kDrawingRotation, std::min<int32_t>(r.option, kLargestRotation), 0,
                  kLargestRotation);
  CheckDlgButton(page, kDrawingFlipHorizontal, (r.drawing_style & kFlipHorizontal) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kDrawingFlipVertical, (r.drawing_style & kFlipVertical) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// The width is the only value that can be refused, so it is read before anything is written; a
// refused page leaves the record as it was.
bool Store(HWND page, const ObjectPage& p) {
  ObjectDialogRecord& r = p.record();
  int32_t width = 0;
  if (!ReadShownLength(page, kDrawingLineWidth, kUnitPoints, 0, 0, static_cast<int16_t>(r.border_width), &width) ||
      width > LineBound(r)) {
    return RefuseObjectPage(page, p, 82, kDrawingLineWidth);
  }
  if (COLORREF colour = 0; ChosenColour(page, kColourBackground, &colour)) r.back_colour = colour;
  StoreTransparency(page, p, kDrawingTransparency);
  if (COLORREF colour = 0; ChosenColour(page, kColourLine, &colour)) r.border_colour = colour;
  r.border_width = static_cast<WORD>(width);
  // Load disabled this field for a drawing that cannot turn. Skipping the block keeps 0xFFFF in
  // option, the mark Load relies on, and leaves the flip bits untouched too.
  if (IsWindowEnabled(GetDlgItem(page, kDrawingRotation))) {
    if (int32_t rotation = 0; ReadWholeNumber(page, kDrawingRotation, &rotation)) {
      // A larger angle is cut and not wrapped: 400 is stored as 359.
      r.option = static_cast<WORD>(std::min(rotation, kLargestRotation));
    }
    const WORD flips = static_cast<WORD>((IsChecked(page, kDrawingFlipHorizontal) ? kFlipHorizontal : 0) |
                                         (IsChecked(page, kDrawingFlipVertical) ? kFlipVertical : 0));
    // Replaces the two flip bits and keeps the others: 0x5 with only the vertical box checked
    // becomes 0x4, then 0x6.
    r.drawing_style = static_cast<WORD>((r.drawing_style & ~(kFlipHorizontal | kFlipVertical)) | flips);
  }
  return true;
}

// Must agree with Load: the width spin was set up in points, while transparency and rotation count
// in whole numbers.
int UnitOf(const ObjectPage&, int updown, UINT* flags) {
  *flags = 0;
  return updown == kWidthUpDown ? kUnitPoints : kUnitWholeNumbers;
}

// True means the id belongs to this page, even when the notification called for no action.
bool Command(HWND page, const ObjectPage& p, int id, UINT code) {
  switch (id) {
    case kColourOtherBackground:
      if (code == BN_CLICKED) ChooseOtherColour(page, p, kColourBackground, id, 0, 0);
      return true;
    case kColourOtherLine:
      if (code == BN_CLICKED) ChooseOtherColour(page, p, kColourLine, id, 1, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Store and UnitOf are handed to the shared handler, which gets the first chance at each message;
// start-up and commands are handled here only if it declines.
INT_PTR CALLBACK ObjAttrTab6Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  ObjectPage p{};
  const bool has = ObjectPageOf(page, &p);
  INT_PTR answer = FALSE;
  if (AnswerObjectPageMessage(page, message, wparam, lparam, has, p, Store, UnitOf, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) {
        StartObjectPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, nullptr, 0);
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
