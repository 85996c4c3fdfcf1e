// The size and distance page: the height and width after scaling, each linked to its scale
// (not to each other), the four distances to the text, the mouse rights and the descriptive
// text. Objects that are drawn at their own size (text frames, charts, barcodes, drawings,
// signature fields without picture) store the size itself; the others store the scales.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dialogs/dialog_units.h"
#include "dialogs/object_pages.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 2200;
const int kHostTextIds[] = {240, 81, 82, 241, 83, 84, 85, 86, 242, 87, 88, 89, 90, 243, kSizeMovable, kSizeSizeable,
                            95};
constexpr int kUnitLabels[] = {71, 72, 73, 74, 75, 76};
constexpr int kHeightUpDown = 41, kWidthUpDown = 42, kVerticalUpDown = 43, kHorizontalUpDown = 44;
constexpr int kTopUpDown = 45, kLeftUpDown = 46, kBottomUpDown = 47, kRightUpDown = 48;
// Limits the scale spins only; Store accepts a typed scale up to kLargestScale.
constexpr int32_t kLargestScaleShown = 1000;
constexpr int32_t kLargestScale = 0xFFFF;  // the record's scales are 16-bit

// Decides which pair of fields Store reads and writes: height and width, or the two scales.
bool StoresOwnSize(const ObjectDialogRecord& r) {
  switch (r.type) {
    case kObjectKindTextFrame:
    case kObjectKindChart:
    case kObjectKindBarcode:
    case kObjectKindDrawing: return true;
    case kObjectKindSignature: return (r.object_bits & kSignatureWithoutPicture) != 0;
    default: return false;
  }
}

void ShowLength(HWND page, const ObjectPage& p, int updown, int field, int32_t value, int32_t minimum,
                int32_t maximum) {
  InitMeasureSpin(page, updown, field, value, minimum, std::max(minimum, maximum), p.unit, 0);
}

void ShowSize(HWND page, const ObjectPage& p, int updown, int field, int32_t base, int32_t scale) {
  // The range runs from 1 to 1000 percent of the base, like the scale spins. A base of 1440 at
  // scale 50 shows 720 within 14 to 14400.
  ShowLength(page, p, updown, field, MulDiv(base, scale, 100), std::max(base / 100, 0), MulDiv(base, 10, 1));
}

void Load(HWND page, const ObjectPage& p) {
  const ObjectDialogRecord& r = p.record();
  ShowSize(page, p, kHeightUpDown, kSizeHeight, r.height, r.vertical_scale);
  ShowSize(page, p, kWidthUpDown, kSizeWidth, r.width, r.horizontal_scale);
  ShowWholeNumber(page, kVerticalUpDown, kSizeVerticalScale, r.vertical_scale, 1, kLargestScaleShown);
  ShowWholeNumber(page, kHorizontalUpDown, kSizeHorizontalScale, r.horizontal_scale, 1, kLargestScaleShown);
  // The record's slots are left, top, right, bottom, so the top field takes slot 1. Vertical
  // distances are bounded by the area's height, horizontal ones by its width.
  ShowLength(page, p, kTopUpDown, kSizeTop, r.distances[1], 0, r.area_height);
  ShowLength(page, p, kLeftUpDown, kSizeLeft, r.distances[0], 0, r.area_width);
  ShowLength(page, p, kBottomUpDown, kSizeBottom, r.distances[3], 0, r.area_height);
  ShowLength(page, p, kRightUpDown, kSizeRight, r.distances[2], 0, r.area_width);
  CheckDlgButton(page, kSizeMovable, r.movable != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kSizeSizeable, r.sizeable != 0 ? BST_CHECKED : BST_UNCHECKED);
  // The lock must last until the text has been copied into the control. With no description the
  // field keeps what it had.
  const auto* text = r.description != nullptr ? static_cast<const WCHAR*>(GlobalLock(r.description)) : nullptr;
  if (text != nullptr) SetDlgItemTextW(page, kSizeDescription, text);
  if (r.description != nullptr) GlobalUnlock(r.description);
}

// A size field left: its scale follows; a scale field left: its size follows. A base size of
// 0 keeps the scale as it is.
void Linked(HWND page, const ObjectPage& p, int field) {
  const ObjectDialogRecord& r = p.record();
  const bool vertical = field == kSizeHeight || field == kSizeVerticalScale;
  const int32_t base = vertical ? r.height : r.width;
  const int size_field = vertical ? kSizeHeight : kSizeWidth;
  const int scale_field = vertical ? kSizeVerticalScale : kSizeHorizontalScale;
  if (field == size_field) {
    int size = 0;
    // The base is the divisor below, so a base of 0 must return here.
    if (base <= 0 || ReadMeasureField(page, field, &size, p.unit, 0) == 0) return;
    // The division drops the fraction: a size of 1000 on a base of 1440 is 69 percent. 64 bits are
    // needed because size * 100 passes the 32-bit range above 21474836.
    const int64_t scale = static_cast<int64_t>(size) * 100 / base;
    WriteMeasureField(page, scale_field, static_cast<int>(std::min<int64_t>(scale, INT32_MAX)), kUnitWholeNumbers,
                      false, 0);
    return;
  }
  int32_t scale = 0;
  if (!ReadWholeNumber(page, field, &scale)) return;
  // The opposite direction, with MulDiv rounding to the nearest twip: 69 percent of 1440 gives
  // 994, not the 1000 that led to 69.
  WriteMeasureField(page, size_field, MulDiv(base, scale, 100), p.unit, true, 0);
}

// The shown value must be what the field was filled with, otherwise an untouched field is not
// recognised.
bool ReadLength(HWND page, const ObjectPage& p, int field, int32_t shown, int32_t* value) {
  return ReadShownLength(page, field, p.unit, 0, 0, shown, value);
}

// The field's text in fixed global memory; null for an empty field (or no memory).
HGLOBAL DescriptionOf(HWND page) {
  HWND field = GetDlgItem(page, kSizeDescription);
  const int length = field != nullptr ? GetWindowTextLengthW(field) : 0;
  if (length <= 0) return nullptr;
  std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
  // GetWindowTextLengthW may report more than the text really has, so the block is sized by the
  // count copied here.
  const int n = GetWindowTextW(field, text.data(), length + 1);
  if (n <= 0) return nullptr;
  HGLOBAL made = GlobalAlloc(GMEM_FIXED, sizeof(WCHAR) * (static_cast<size_t>(n) + 1));
  // The handle of a GMEM_FIXED block is its address, so it can be written to without a lock.
  if (made != nullptr) std::memcpy(made, text.data(), sizeof(WCHAR) * (static_cast<size_t>(n) + 1));
  return made;
}

bool Store(HWND page, const ObjectPage& p) {
  // A field that has the focus is taken over first.
  if (HWND host = GetParent(page); host != nullptr && p.data != nullptr) {
    // Moving the focus sends EN_KILLFOCUS to this page before SetFocus returns, and Linked then
    // updates the partner field. Without it, a size typed last would not have reached the scale
    // that is read below.
    if (HWND ok = GetDlgItem(host, IDOK); ok != nullptr) SetFocus(ok);
  }
  ObjectDialogRecord& r = p.record();
  const bool own_size = StoresOwnSize(r);
  // Values are gathered in locals and written only after every check, so a refusal leaves the
  // record unchanged.
  int32_t first = 0, second = 0;  // height and width, or vertical and horizontal scale
  if (own_size) {
    // Must be the same product as in ShowSize; another rounding would make an untouched height
    // look edited.
    if (!ReadLength(page, p, kSizeHeight, MulDiv(r.height, r.vertical_scale, 100), &first)) {
      return RefuseObjectPage(page, p, 82, kSizeHeight);
    }
    if (!ReadLength(page, p, kSizeWidth, MulDiv(r.width, r.horizontal_scale, 100), &second)) {
      return RefuseObjectPage(page, p, 82, kSizeWidth);
    }
  } else {
    // A scale of 0 hides the object and the record holds no more than 16 bits.
    if (!ReadWholeNumber(page, kSizeVerticalScale, &first) || first <= 0 || first > kLargestScale) {
      // The spin stops at 1000, but a typed 5000 passes; 0 and 65536 are refused.
      return RefuseObjectPage(page, p, 82, kSizeVerticalScale);
    }
    if (!ReadWholeNumber(page, kSizeHorizontalScale, &second) || second <= 0 || second > kLargestScale) {
      return RefuseObjectPage(page, p, 82, kSizeHorizontalScale);
    }
  }
  struct Distance {
    int field;
    int32_t bound;
    int slot;  // left, top, right, bottom
  };
  // The order decides which wrong distance is reported first: top, left, bottom, right.
  const Distance order[4] = {{kSizeTop, r.area_height, 1},
                             {kSizeLeft, r.area_width, 0},
                             {kSizeBottom, r.area_height, 3},
                             {kSizeRight, r.area_width, 2}};
  int32_t distances[4] = {};
  for (const Distance& d : order) {
    int32_t v = 0;
    // The bounds hold for untouched distances too, so a recorded one larger than the area is
    // refused.
    if (!ReadLength(page, p, d.field, r.distances[d.slot], &v) || v < 0 || v > d.bound) {
      return RefuseObjectPage(page, p, 83, d.field);
    }
    distances[d.slot] = v;
  }
  if (own_size) {
    r.height = first;
    r.width = second;
  } else {
    r.vertical_scale = static_cast<WORD>(first);
    r.horizontal_scale = static_cast<WORD>(second);
  }
  // A bytewise copy, so the record's array must hold four 32-bit values in the same slot order.
  std::memcpy(r.distances, distances, sizeof(distances));
  r.movable = IsChecked(page, kSizeMovable) ? 1 : 0;
  r.sizeable = IsChecked(page, kSizeSizeable) ? 1 : 0;
  // Hands the new block over; nothing here uses or frees it afterwards. An emptied field passes
  // null.
  ReplaceObjectDescription(p.data, DescriptionOf(page));
  return true;
}

int UnitOf(const ObjectPage& p, int updown, UINT* flags) {
  *flags = 0;
  // The two scale spins count whole percents; the size and distance spins step in the page's unit.
  return updown == kVerticalUpDown || updown == kHorizontalUpDown ? kUnitWholeNumbers : p.unit;
}

}  // namespace

INT_PTR CALLBACK ObjAttrTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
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
      return TRUE;
    case WM_COMMAND: {
      if (!has) return FALSE;
      const int id = LOWORD(wparam);
      // Linked takes any id that is not height, vertical scale or width for the horizontal scale,
      // so this range may hold only those four fields.
      if (HIWORD(wparam) == EN_KILLFOCUS && id >= kSizeHeight && id <= kSizeHorizontalScale) {
        Linked(page, p, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace qd
