/*
 * Fills, selects and paints colour combo boxes, and exchanges a colour between such a box and the
 * chooser dialog. The order of the colour table ties everything together: a position in it is also
 * the list index and the offset of the name's string, and the slot behind the table holds a colour
 * without a name. The item data carries the colour that the drawing code reads back. The chooser
 * either runs modally within one call, or is opened by one call and has its result collected by a
 * later one through the caller's window slot.
 */
#include "dialogs/colour_combo.h"

#include <string>

#include "core/localized_strings.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/owner_draw_target.h"

namespace qd {

// Values are COLORREFs, with blue in the high byte, so 0xFF0000 is blue and 0x0000FF red.
// Reordering the table means reordering the name strings as well, and the list must keep insertion
// order because entries are selected by table index.
const COLORREF kNamedColours[kNamedColourCount] = {
    0x40000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00,
    0xFF00FF,   0x0000FF, 0x00FFFF, 0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080,
};

namespace {

constexpr UINT kFirstColourName = 30;
constexpr UINT kOtherName = 29;
constexpr UINT kColourTemplate = 26;

// Answers -1 for the mixed marker as well as for an unnamed colour, so a caller that treats them
// differently has to test for the marker itself.
int NamedIndex(COLORREF colour) {
  if (colour == kBeneathColour) colour = kAutoColour;
  for (int i = 0; i < kNamedColourCount; ++i) {
    if (kNamedColours[i] == colour) return i;
  }
  return -1;
}

std::u16string Name(UINT id, int16_t language, HANDLE source) {
  WCHAR text[80];
  const int n = LoadLocalizedString(id, text, 80, static_cast<uint16_t>(language), source);
  return std::u16string(text, static_cast<size_t>(n > 0 ? n : 0));
}

void AddEntry(HWND box, const std::u16string& name, COLORREF colour) {
  const LRESULT at = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // CB_ADDSTRING answers a negative code on failure, which must not be used as an item index.
  if (at >= 0) SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(colour));
}

}  // namespace

void FillColorCombo(HWND dialog, int combo, COLORREF colour, int16_t language, HANDLE text_source) {
  HWND box = GetDlgItem(dialog, combo);
  if (box == nullptr) return;
  for (int i = 0; i < kNamedColourCount; ++i) {
    AddEntry(box, Name(kFirstColourName + static_cast<UINT>(i), language, text_source), kNamedColours[i]);
  }
  SendMessageW(box, CB_SETMINVISIBLE, 6, 0);
  const int index = NamedIndex(colour);
  if (index >= 0) {
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  } else if (colour != kMixedColour) {
    AddEntry(box, Name(kOtherName, language, text_source), colour);
    // The named entries take indices 0 to 17, so the entry just appended is at 18, which equals
    // the count.
    SendMessageW(box, CB_SETCURSEL, kNamedColourCount, 0);
  } else {
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

void SelectColorInCombo(HWND dialog, int combo, COLORREF colour, const DialogHeader* record) {
  HWND box = GetDlgItem(dialog, combo);
  if (box == nullptr) return;
  const int index = NamedIndex(colour);
  const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
  if (index >= 0) {
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (count > kNamedColourCount) SendMessageW(box, CB_DELETESTRING, kNamedColourCount, 0);
    return;
  }
  // A count of 18 means there is no extra entry yet. Otherwise the existing one is given the new
  // colour, so the list never grows past 19 through repeated choices.
  if (count <= kNamedColourCount) {
    AddEntry(box,
             Name(kOtherName, record != nullptr ? record->language : 0, record != nullptr ? record->string_module : nullptr),
             colour);
  } else {
    SendMessageW(box, CB_SETITEMDATA, kNamedColourCount, static_cast<LPARAM>(colour));
  }
  SendMessageW(box, CB_SETCURSEL, kNamedColourCount, 0);
}

// 16 pixels at 96 dpi, scaled in proportion: 120 dpi gives 20 and 144 gives 24. A resolution of 0
// counts as 96.
int ColorComboItemHeight(UINT resolution) { return MulDiv(16, resolution == 0 ? 96 : static_cast<int>(resolution), 96); }

void DrawColorComboItem(const DRAWITEMSTRUCT& item, COLORREF automatic, UINT resolution) {
  // An item ID of -1 means there is no item to draw, as in an empty box.
  if (static_cast<int>(item.itemID) < 0) return;
  const OwnerDrawTarget target(item, resolution);
  const RECT& r = item.rcItem;
  COLORREF colour = static_cast<COLORREF>(item.itemData);
  // The markers are flags outside the RGB range, so the swatch needs a real colour in their place.
  if (colour == kAutoColour || colour == kBeneathColour || colour == kMixedColour) colour = automatic;
  const int one = std::max(1, target.Length(1));
  const RECT swatch{r.left + one, r.top + one, r.left + one + target.Length(14), r.top + one + target.Length(14)};
  target.Fill(swatch, colour);
  target.Frame(swatch, 0x000000);
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  RECT text{swatch.right + target.Length(3), r.top, r.right, r.bottom};
  target.Fill(text, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  WCHAR name[80] = {};
  // The length excludes the terminator, so at most 79 characters fit the buffer. A longer name is
  // left blank rather than overrunning it.
  if (item.hwndItem != nullptr && SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0) < 80) {
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(name));
  }
  target.Text(item.hwndItem, name, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
              GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  if ((item.itemState & ODS_FOCUS) != 0) target.Focus(text);
}

void SetColorComboItemHeights(HWND dialog, int first_box, int second_box, UINT resolution) {
  const int height = ColorComboItemHeight(resolution);
  for (int box : {first_box, second_box}) {
    // Index -1 addresses the selection field, which has a height separate from that of the list
    // items set next.
    SendDlgItemMessageW(dialog, box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendDlgItemMessageW(dialog, box, CB_SETITEMHEIGHT, 0, height);
  }
}

bool MeasureColorComboItem(LPARAM lparam, int first_box, int second_box, UINT resolution) {
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
  if (measure == nullptr) return false;
  if (measure->CtlID != static_cast<UINT>(first_box) && measure->CtlID != static_cast<UINT>(second_box)) return false;
  measure->itemHeight = static_cast<UINT>(ColorComboItemHeight(resolution));
  return true;
}

int OpenColorChooserFromCombo(HWND dialog, HWND notify, int combo, int button, COLORREF* colour,
                              CHOOSECOLORW* request, COLORREF default_colour, HWND* nested,
                              const DialogHeader* opener, UINT caption_id) {
  if (*nested != nullptr) {
    // The slot may still hold the handle of a window already destroyed. There is then no record to
    // read, and the call only clears the slot and returns the focus.
    auto* record = IsWindow(*nested)
                       ? reinterpret_cast<ColorDialogRecord*>(GetWindowLongPtrW(*nested, DWLP_USER))
                       : nullptr;
    // A click on the button while the chooser is still open is no report: keep it open.
    if (record != nullptr && record->result == 0) return 0;
    bool changed = false;
    if (record != nullptr && record->result == 1 && request->rgbResult != *colour) {
      *colour = request->rgbResult;
      SelectColorInCombo(dialog, combo, *colour, opener);
      changed = true;
    }
    // A hosted chooser frees its own record, so the result has to be read before the window is
    // destroyed. The chosen colour itself lies in the caller's request.
    if (IsWindow(*nested)) DestroyWindow(*nested);
    *nested = nullptr;
    SetFocus(GetDlgItem(dialog, combo));
    return changed ? 1 : 0;
  }
  // Fixed memory makes the handle usable as the pointer itself. Zero-filling matters too: a result
  // of 0 is what marks a nested chooser as still open.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(ColorDialogRecord));
  if (block == nullptr) return 0;
  auto* record = static_cast<ColorDialogRecord*>(block);
  record->header = *opener;
  record->request = request;
  record->caption_id = caption_id;
  record->automatic = default_colour;
  request->Flags |= CC_RGBINIT;
  // The chooser needs a real starting colour, so a marker is replaced by the default. Confirming
  // that default unchanged still counts as a change: with automatic and a black default, 0 differs
  // from 0x40000000 and the box moves to black.
  request->rgbResult =
      *colour == kAutoColour || *colour == kBeneathColour || *colour == kMixedColour ? default_colour : *colour;
  // Nested, the call returns 0 at once and the record stays with the open window. The request must
  // therefore outlive this call, until a later one collects the result.
  if (opener->hosted != 0) {
    record->opener_button = static_cast<uint32_t>(button);
    record->opener_window = dialog;
    *nested = CreateHostedDialog(ChooseColorDlg, kColourTemplate, opener->language, opener->string_module, dialog,
                                 static_cast<UINT>(opener->resolution), record);
    if (*nested == nullptr) {
      GlobalFree(block);
      return 0;
    }
    SendMessageW(notify, kHostNestedDialog, 0, reinterpret_cast<LPARAM>(*nested));
    return 0;
  }
  record->header.hosted = 0;
  const INT_PTR ended = RunModalDialog(ChooseColorDlg, kColourTemplate, opener->language, opener->string_module,
                                       dialog, record);
  GlobalFree(block);
  // Anything but OK leaves the caller's colour alone, whatever the request now holds.
  if (ended != 1 || request->rgbResult == *colour) return 0;
  *colour = request->rgbResult;
  SelectColorInCombo(dialog, combo, *colour, opener);
  return 1;
}

}  // namespace qd
