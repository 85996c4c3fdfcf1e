// The margins and paper page: the four margins, the paper format (the printer's papers, or
// the built-in table for the display), width and height, the orientation and the section
// start. The orientation takes effect at once: the flag, then the margins turn and the size
// swaps; everything else reaches the record on OK.
#include <cstdlib>
#include <vector>

#include "dialogs/column_rules.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_units.h"
#include "dialogs/page_setup_pages.h"
#include "format/paper_sizes.h"
#include "qdwin/gdi.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 2900;
const int kHostTextIds[] = {240, 81, 82, 83, 84, 241, 85, 86, 87, kPortraitButton, kLandscapeButton, 242, 88, 243};
constexpr int kUnitLabels[] = {71, 72, 73, 74, 75, 76};
constexpr int kTopUpDown = 41, kBottomUpDown = 42, kLeftUpDown = 43, kRightUpDown = 44;
constexpr int kWidthUpDown = 45, kHeightUpDown = 46;
constexpr int32_t kLargestPageSize = 32767;
constexpr UINT kContinuous = 157, kCustomSize = 159;
constexpr int kDroppedEntries = 8;
// Neither flag set means that the sections differ in orientation; the page data then holds 0
// instead of a button id.
constexpr uint32_t kLandscapeFlag = 0x40000000, kPortraitFlag = 0x80000000;
constexpr uint32_t kSamePage = 0x100, kNewPage = 0x200;

// The six fields in the order of reading: top, bottom, left, right, width, height.
constexpr int kFields[6] = {kSetupTop, kSetupBottom, kSetupLeft, kSetupRight, kSetupWidth, kSetupHeight};

// MulDiv rounds to the nearest and multiplies in 64 bits: 11906 twips give 2100 tenths, the width
// of A4.
int32_t TwipsToTenths(int32_t twips) { return MulDiv(twips, 254, 1440); }

// The paper sizes in tenths of a millimetre, from the printer or the built-in table.
std::vector<POINT> PaperSizes(const PageSetupDialogRecord& r) {
  std::vector<POINT> sizes;
  if (r.device[0] == 0) {
    const BuiltInPaper* papers = BuiltInPaperSizes();
    for (int i = 0; i < kBuiltInPaperCount; ++i) sizes.push_back(POINT{papers[i].width, papers[i].height});
    return sizes;
  }
  // The first call asks for the count, the second fills the array. An empty result tells the
  // callers that the sizes are unknown, also when the two calls disagree on the count.
  const int n = DeviceCapabilitiesW(r.device, r.port, DC_PAPERSIZE, nullptr, nullptr);
  if (n <= 0) return sizes;
  sizes.resize(static_cast<size_t>(n));
  if (DeviceCapabilitiesW(r.device, r.port, DC_PAPERSIZE, reinterpret_cast<WCHAR*>(sizes.data()), nullptr) != n) {
    sizes.clear();
  }
  return sizes;
}

// Entry i of the list must be paper i of PaperSizes, so the names go in the same order and the box
// must not sort. The custom entry comes last, at index paper_count. If the names cannot be read,
// it is the sole entry, at index 0.
void FillPaperList(HWND page, const SetupPage& p) {
  const PageSetupDialogRecord& r = p.record();
  HWND list = GetDlgItem(page, kPaperList);
  int n = 0;
  if (r.device[0] != 0) {
    const int count = DeviceCapabilitiesW(r.device, r.port, DC_PAPERNAMES, nullptr, nullptr);
    if (count > 0) {
      std::vector<WCHAR> names(static_cast<size_t>(count) * kPaperNameLength, 0);
      if (DeviceCapabilitiesW(r.device, r.port, DC_PAPERNAMES, names.data(), nullptr) == count) {
        for (int i = 0; i < count; ++i) {
          // A name that fills its 64 characters is cut to 63.
          WCHAR name[kPaperNameLength] = {};
          const WCHAR* source = &names[static_cast<size_t>(i) * kPaperNameLength];
          for (int k = 0; k < kPaperNameLength - 1 && source[k] != 0; ++k) name[k] = source[k];
          SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        n = count;
      }
    }
  } else {
    const BuiltInPaper* papers = BuiltInPaperSizes();
    for (int i = 0; i < kBuiltInPaperCount; ++i) {
      SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(papers[i].name));
    }
    n = kBuiltInPaperCount;
  }
  const std::u16string custom = LoadDialogText(kCustomSize, p.header);
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(custom.c_str()));
  SendMessageW(list, CB_SETMINVISIBLE, kDroppedEntries, 0);
  p.data->paper_count = n;
}

// Selects the paper that fits a size, the custom entry if none does, and nothing for a mixed size.
// It reads the orientation from the page data, so ShowOrientation must run first.
void MatchPaper(HWND page, const SetupPage& p, int32_t width, int32_t height) {
  const int n = p.data->paper_count;
  if (width == kMixedLength || height == kMixedLength) {
    SelectCombo(page, kPaperList, -1);
    return;
  }
  if (n == 0) {
    SelectCombo(page, kPaperList, 0);
    return;
  }
  const bool landscape = p.data->orientation == kLandscapeButton;
  // Papers are listed upright, so a landscape page is compared with its sides swapped: 16838 by
  // 11906 twips becomes 2100 by 2970 tenths and matches A4.
  const int32_t across = TwipsToTenths(landscape ? height : width);
  const int32_t down = TwipsToTenths(landscape ? width : height);
  const std::vector<POINT> sizes = PaperSizes(p.record());
  int chosen = n;
  // An index links a name to its size only if both queries gave the same number of papers;
  // otherwise the custom entry stands.
  if (static_cast<int>(sizes.size()) == n) {
    for (int i = 0; i < n; ++i) {
      // One tenth of a millimetre of slack takes up the rounding between the units. Of several
      // papers with one size, the first is taken.
      if (std::abs(sizes[static_cast<size_t>(i)].x - across) <= 1 &&
          std::abs(sizes[static_cast<size_t>(i)].y - down) <= 1) {
        chosen = i;
        break;
      }
    }
  }
  SelectCombo(page, kPaperList, chosen);
}

void ShowOrientation(HWND page, const SetupPage& p, int32_t orientation) {
  p.data->orientation = orientation;
  SelectPicturePreset(page, orientation, 0, nullptr, kPortraitButton, kLandscapeButton, p.resolution);
}

void Load(HWND page, const SetupPage& p) {
  const SectionFormat& e = p.edited();
  const SectionFormat& ref = p.reference();
  SelectCombo(page, kSectionStartBox, (e.flags & kNewPage) != 0 ? 1 : (e.flags & kSamePage) != 0 ? 0 : -1);
  // A margin's range is the full page size along its own axis; whether enough room for text
  // remains is checked in Store.
  const int32_t height = ref.text_height, width = ref.text_width;
  ShowSetupLength(page, p, kSetupTop, kTopUpDown, e.margins[1], ref.margins[1], height);
  ShowSetupLength(page, p, kSetupBottom, kBottomUpDown, e.margins[3], ref.margins[3], height);
  ShowSetupLength(page, p, kSetupLeft, kLeftUpDown, e.margins[0], ref.margins[0], width);
  ShowSetupLength(page, p, kSetupRight, kRightUpDown, e.margins[2], ref.margins[2], width);
  ShowSetupLength(page, p, kSetupWidth, kWidthUpDown, e.text_width, ref.text_width, kLargestPageSize);
  ShowSetupLength(page, p, kSetupHeight, kHeightUpDown, e.text_height, ref.text_height, kLargestPageSize);
  ShowOrientation(page, p,
                  (e.flags & kPortraitFlag) != 0    ? kPortraitButton
                  : (e.flags & kLandscapeFlag) != 0 ? kLandscapeButton
                                                    : 0);
  MatchPaper(page, p, e.text_width, e.text_height);
}

void Start(HWND page, const SetupPage& p) {
  StartSetupPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, kUnitLabels,
                 static_cast<int>(std::size(kUnitLabels)), kMarginsScope);
  AddDialogStrings(page, kSectionStartBox, kContinuous, 2, p.header);
  // MatchPaper, called from Load, needs the paper count that this sets.
  FillPaperList(page, p);
  Load(page, p);
}

void PaperChosen(HWND page, const SetupPage& p) {
  const int chosen = ComboSelection(page, kPaperList);
  // The custom entry has index paper_count and leaves the size alone. With mixed orientation it is
  // unknown which side of the paper is the width, so nothing is filled in.
  if (chosen < 0 || chosen >= p.data->paper_count || p.data->orientation == 0) return;
  const std::vector<POINT> sizes = PaperSizes(p.record());
  if (chosen >= static_cast<int>(sizes.size())) return;
  const POINT paper = sizes[static_cast<size_t>(chosen)];
  const bool landscape = p.data->orientation == kLandscapeButton;
  const int32_t width = TenthsMillimetreToTwips(landscape ? paper.y : paper.x);
  const int32_t height = TenthsMillimetreToTwips(landscape ? paper.x : paper.y);
  // Just the fields change here; Store takes the size from them. An A4 sheet in landscape comes to
  // about 16838 by 11906 twips.
  InitMeasureSpin(page, kWidthUpDown, kSetupWidth, width, 0, kLargestPageSize, p.unit, 0);
  InitMeasureSpin(page, kHeightUpDown, kSetupHeight, height, 0, kLargestPageSize, p.unit, 0);
}

void SizeEdited(HWND page, const SetupPage& p, int field) {
  // Writing to an edit field from code also raises EN_CHANGE. The focus test lets through what the
  // user types, so filling the fields in PaperChosen does not move the list to another entry.
  if (GetFocus() != GetDlgItem(page, field)) return;
  int32_t width = 0, height = 0;
  if (ReadSetupLength(page, p, kSetupWidth, &width) == 0 || ReadSetupLength(page, p, kSetupHeight, &height) == 0) {
    return;
  }
  if (width == kMixedLength || height == kMixedLength) return;
  MatchPaper(page, p, width, height);
}

void ShowField(HWND page, const SetupPage& p, int field, int32_t value) {
  WriteMeasureField(page, field, value, p.unit, true, 0);
}

void OrientationChosen(HWND page, const SetupPage& p, int32_t orientation) {
  // The buttons act on focus, so tabbing onto the one already in force must not turn the page a
  // second time.
  if (orientation == p.data->orientation) return;
  SectionFormat& e = p.edited();
  const bool landscape = orientation == kLandscapeButton;
  e.flags = (e.flags & ~(kLandscapeFlag | kPortraitFlag)) | (landscape ? kLandscapeFlag : kPortraitFlag);
  ShowOrientation(page, p, orientation);
  int32_t v[6] = {};
  // The fields are read rather than the record, so that lengths typed but not yet stored are
  // turned too.
  for (int i = 0; i < 6; ++i) {
    if (ReadSetupLength(page, p, kFields[i], &v[i]) == 0) return;  // the flag alone changes
  }
  const int32_t top = v[0], bottom = v[1], left = v[2], right = v[3];
  // Each margin moves to another side, so one without a usable value stops all four. With top 100,
  // bottom 200, left 300 and right 400, landscape gives 300, 400, 200 and 100 in that order, and
  // portrait leads back to the first set.
  if (top >= 0 && bottom >= 0 && left >= 0 && right >= 0) {
    // Landscape turns the page a quarter to the left, portrait turns it back.
    const int32_t turned[4] = {landscape ? left : right, landscape ? right : left, landscape ? bottom : top,
                               landscape ? top : bottom};  // top, bottom, left, right
    e.margins[1] = turned[0];
    e.margins[3] = turned[1];
    e.margins[0] = turned[2];
    e.margins[2] = turned[3];
    for (int i = 0; i < 4; ++i) ShowField(page, p, kFields[i], turned[i]);
  }
  if (v[4] >= 0 && v[5] >= 0) {
    e.text_width = v[5];
    e.text_height = v[4];
    ShowField(page, p, kSetupWidth, v[5]);
    ShowField(page, p, kSetupHeight, v[4]);
  }
}

bool Store(HWND page, const SetupPage& p) {
  SectionFormat& e = p.edited();
  if (const int start = ComboSelection(page, kSectionStartBox); start >= 0) {
    e.flags = (e.flags & ~(kSamePage | kNewPage)) | (start == 0 ? kSamePage : kNewPage);
  }
  int32_t v[6] = {};
  for (int i = 0; i < 6; ++i) {
    if (ReadSetupLength(page, p, kFields[i], &v[i]) == 0) return RefuseSetupPage(page, p, 19, kFields[i]);
  }
  // The checks and the column fit need real numbers, so OrReference is given values to fall back
  // on: the margins from the margin reference, the page size from the general one.
  const SectionFormat& m = p.margin_reference();
  const SectionFormat& ref = p.reference();
  const int32_t top = OrReference(v[0], m.margins[1]), bottom = OrReference(v[1], m.margins[3]);
  const int32_t left = OrReference(v[2], m.margins[0]), right = OrReference(v[3], m.margins[2]);
  const int32_t width = OrReference(v[4], ref.text_width), height = OrReference(v[5], ref.text_height);
  // With a width of 11906 and side margins of 1440 each, 9026 remain for the text.
  if (width - right - left < p.record().smallest_text_width) return RefuseSetupPage(page, p, 161, kSetupLeft);
  if (height - bottom - top < p.record().smallest_text_height) return RefuseSetupPage(page, p, 162, kSetupTop);
  // The values as read are stored, not the substitutes, so a mixed length stays mixed in the
  // record.
  e.margins[1] = v[0];
  e.margins[3] = v[1];
  e.margins[0] = v[2];
  e.margins[2] = v[3];
  e.text_width = v[4];
  e.text_height = v[5];
  // The columns are fitted last because they depend on the text width that the new size and
  // margins leave.
  if (!FitColumnsToTextWidth(&e, width - right - left, p.record().smallest_text_width)) {
    return RefuseSetupPage(page, p, 169, kSetupWidth);
  }
  return true;
}

bool Command(HWND page, const SetupPage& p, int id, UINT code) {
  switch (id) {
    case kMarginsScope:
      if (code == CBN_SELCHANGE && SetupScopeChosen(page, p, kMarginsScope)) Load(page, p);
      return true;
    case kPaperList:
      if (code == CBN_SELCHANGE) PaperChosen(page, p);
      return true;
    case kSetupWidth:
    case kSetupHeight:
      if (code == EN_CHANGE) SizeEdited(page, p, id);
      return true;
    // The button ids double as the orientation values in the page data. A button sends BN_SETFOCUS
    // only if it has the BS_NOTIFY style.
    case kPortraitButton:
    case kLandscapeButton:
      // The buttons act when they take the focus, by a click or by the keyboard.
      if (code == BN_SETFOCUS) OrientationChosen(page, p, id);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Drawing is answered before the shared messages and needs the page data for the pressed state.
// The label of each picture button is a separate control with the button's id plus 20.
INT_PTR CALLBACK SectTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  SetupPage p{};
  const bool has = SetupPageOf(page, &p);
  INT_PTR answer = FALSE;
  if (message == WM_DRAWITEM && has) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    const int id = item != nullptr ? static_cast<int>(item->CtlID) : 0;
    if (id == kPortraitButton || id == kLandscapeButton) {
      DrawPicturePreset(page, id + 20, *item, p.data->orientation == id, p.resolution);
      return TRUE;
    }
    if (id == kPortraitButton + 20 || id == kLandscapeButton + 20) {
      DrawPresetLabel(page, id, *item);
      return TRUE;
    }
  }
  if (AnswerSetupPageMessage(page, message, wparam, lparam, has, p, Store, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);
      return FALSE;  // the host places the focus: a picture button must not act on its own
    case WM_COMMAND:
      if (!has) return FALSE;
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
