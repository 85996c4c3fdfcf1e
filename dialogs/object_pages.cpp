/*
 * Gives the object attributes pages one way to find their data, take their place in the host, move
 * numbers between fields and record, and answer shared messages. A page procedure calls
 * ObjectPageOf for each message, because these functions keep no state outside the page data and
 * the window. It then offers the message to AnswerObjectPageMessage and handles itself only what
 * that leaves unanswered. On IDOK that function runs the page's own store callback and passes the
 * verdict back through DWLP_MSGRESULT.
 */
#include "dialogs/object_pages.h"

#include <algorithm>
#include <string_view>

#include "core/localized_strings.h"
#include "dialogs/border_preview.h"
#include "dialogs/colour_combo.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"

namespace qd {
namespace {

// Control ids of the owner-drawn group titles, both ends included.
constexpr int kFirstTitle = 240, kLastTitle = 243;
constexpr int kFieldText = 80;

}  // namespace

// The result only borrows pointers from the descriptor and its page data. On false, out is left as
// it was, so a caller starts with a zeroed ObjectPage and must not touch p.header or p.record().
bool ObjectPageOf(HWND page, ObjectPage* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  if (d == nullptr || d->page_data == nullptr) return false;
  out->data = static_cast<ObjectPageData*>(d->page_data);
  out->unit = out->data->unit;
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  out->resolution = PictureResolution(page, static_cast<UINT>(d->header.resolution));
  return true;
}

void StartObjectPage(HWND page, const ObjectPage& p, const int* host_ids, int host_count, UINT host_base,
                     const int* unit_labels, int label_count) {
  // Into the host's page rectangle, above the tab control, so that clicks reach the page.
  if (const TabbedDialogDescriptor* d = DescriptorOfPage(page); d != nullptr && GetParent(page) != nullptr) {
    const RECT& area = d->page_area;
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOACTIVATE);
  }
  // With this language the string_module field carries a text callback instead of a module handle,
  // hence the cast.
  if (p.header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, host_ids, host_count,
                           host_base, false);
  }
  // String ids of the unit's name; a unit that is neither millimetres nor inches gets 219.
  const UINT unit_name = p.unit == kUnitMillimetres ? 8 : p.unit == kUnitInches ? 25 : 219;
  const std::u16string name = LoadDialogText(unit_name, p.header);
  for (int i = 0; i < label_count; ++i) SetDlgItemTextW(page, unit_labels[i], name.c_str());
}

// The constant false lets a store function show the message and refuse in a single return
// statement.
bool RefuseObjectPage(HWND page, const ObjectPage& p, UINT string_id, int field) {
  ShowDialogMessageById(page, string_id, field, p.header, p.hosted);
  return false;
}

bool ReadWholeNumber(HWND page, int field, int32_t* value) {
  int v = 0;
  // Reading into a local leaves *value unchanged when the field holds no number.
  if (ReadMeasureField(page, field, &v, kUnitWholeNumbers, 0) == 0) return false;
  *value = v;
  return true;
}

void ShowWholeNumber(HWND page, int updown, int field, int32_t value, int32_t minimum, int32_t maximum) {
  // A maximum below the minimum is raised to it, so the spin never gets an inverted range: 1 and 0
  // become 1 to 1.
  InitMeasureSpin(page, updown, field, value, minimum, std::max(minimum, maximum), kUnitWholeNumbers, 0);
}

bool ReadShownLength(HWND page, int field, int unit, UINT show_flags, UINT read_flags, int32_t shown,
                     int32_t* value) {
  WCHAR text[kFieldText + 1] = {};
  GetDlgItemTextW(page, field, text, kFieldText + 1);
  // The comparison below is between texts, so show_flags must give the same scale as when the
  // field was filled. With another scale an untouched field would look edited and be parsed with
  // rounding.
  const int scale = UnitScale(unit, show_flags);
  WCHAR expected[24] = {};
  FormatFixed(TwipsToUnit(shown, unit, scale), expected, scale);
  if (std::u16string_view(text) == std::u16string_view(expected)) {
    *value = shown;
    return true;
  }
  int v = 0;
  if (ReadMeasureField(page, field, &v, unit, read_flags) == 0) return false;
  *value = v;
  return true;
}

void ShowTransparency(HWND page, const ObjectPage& p, int updown, int field) {
  // Stored values above 255 count as 255. A stored 100 shows as 39, since 100 * 100 / 255 is 39.2.
  const int32_t percent = MulDiv(std::min<int32_t>(p.record().transparency, 255), 100, 255);
  p.data->shown_transparency = percent;
  ShowWholeNumber(page, updown, field, percent, 0, 100);
}

void StoreTransparency(HWND page, const ObjectPage& p, int field) {
  int32_t percent = 0;
  // An empty field is not refused; the stored transparency simply stays.
  if (!ReadWholeNumber(page, field, &percent)) return;
  percent = std::min(percent, 100);
  if (percent == p.data->shown_transparency) return;  // untouched: the stored value stays exact
  // Writing back the 39 that stood for a stored 100 would give 99 (39 * 255 / 100 is 99.45), which
  // is why an equal percentage returns before this.
  p.record().transparency = static_cast<WORD>(MulDiv(percent, 255, 100));
}

bool ChosenColour(HWND page, int combo, COLORREF* colour) {
  const auto index = SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected.
  if (index < 0) return false;
  *colour = static_cast<COLORREF>(SendDlgItemMessageW(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  return true;
}

void ChooseOtherColour(HWND page, const ObjectPage& p, int combo, int button, int slot, UINT caption_id) {
  // Stays in force when the combo has no selection, so the chooser then starts from the automatic
  // colour.
  COLORREF colour = kAutoColour;
  (void)ChosenColour(page, combo, &colour);
  // A zero size marks a request not set up yet. It lives in the page data, so later calls reuse it
  // and renew only the owner.
  if (p.data->request.lStructSize == 0) {
    p.data->request.lStructSize = sizeof(CHOOSECOLORW);
    p.data->request.lpCustColors = ProcessCustomColours();
  }
  p.data->request.hwndOwner = page;
  HWND notify = GetParent(page) != nullptr ? GetParent(page) : page;
  const COLORREF automatic = GetSysColor(combo == kColourLine ? COLOR_WINDOWTEXT : COLOR_WINDOW);
  // A result of zero leaves the combo's selection as it was.
  if (OpenColorChooserFromCombo(page, notify, combo, button, &colour, &p.data->request, automatic,
                                &p.data->choosers[slot], p.header, caption_id) != 0) {
    SelectColorInCombo(page, combo, colour, p.header);
  }
}

int ObjectComboSelection(HWND page, int combo) {
  return static_cast<int>(SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0));
}

void SelectObjectCombo(HWND page, int combo, int index) {
  SendDlgItemMessageW(page, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool AnswerObjectPageMessage(HWND page, UINT message, WPARAM wparam, LPARAM lparam, bool has, const ObjectPage& p,
                             ObjectPageStore store, UpDownUnit unit_of, INT_PTR* answer) {
  // Without page data p is all zero and p.header is null, so the resolution may be read only when
  // has is true.
  if (AnswerCommonPageMessage(page, message, wparam, lparam, has, has ? static_cast<UINT>(p.header->resolution) : 0,
                              answer)) {
    return true;
  }
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!has || item == nullptr) return false;
      const int id = static_cast<int>(item->CtlID);
      if (id == kColourBackground || id == kColourLine) {
        if (item->CtlType != ODT_COMBOBOX) return false;
        DrawColorComboItem(*item, GetSysColor(id == kColourLine ? COLOR_WINDOWTEXT : COLOR_WINDOW), p.resolution);
        *answer = TRUE;
        return true;
      }
      if (id < kFirstTitle || id > kLastTitle) return false;
      // Titles are painted only for a full redraw; focus and selection changes count as answered
      // without drawing.
      if ((item->itemAction & ODA_DRAWENTIRE) != 0) DrawTitleRule(page, id, *item, p.resolution);
      *answer = TRUE;
      return true;
    }
    case WM_MEASUREITEM: {
      const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(lparam);
      if (!has || measure == nullptr || measure->CtlType != ODT_COMBOBOX) return false;
      if (!MeasureColorComboItem(lparam, kColourBackground, kColourLine, p.resolution)) return false;
      *answer = TRUE;
      return true;
    }
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      // Only the hdr part is sure to exist until the code proves to be UDN_DELTAPOS, so this test
      // must come before the other members are used.
      if (!has || change == nullptr || change->hdr.code != UDN_DELTAPOS) return false;
      UINT flags = 0;
      const int unit = unit_of(p, static_cast<int>(change->hdr.idFrom), &flags);
      StepMeasureSpin(page, static_cast<int>(change->hdr.idFrom), change, unit, flags);
      *answer = TRUE;
      return true;
    }
    case WM_COMMAND:
      if (!has) return false;
      // The host hears of every command, IDOK included, before the page acts on it.
      if (p.hosted && GetParent(page) != nullptr) SendMessageW(GetParent(page), kPageCommandReport, wparam, lparam);
      if (LOWORD(wparam) == IDOK) {
        // 0 means stored and 1 refused. The verdict goes through DWLP_MSGRESULT because a dialog
        // procedure's return value only tells whether the message was handled.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, store(page, p) ? 0 : 1);
        *answer = TRUE;
        return true;
      }
      // Left unanswered so that the page's own procedure can deal with its controls.
      return false;
    default:
      return false;
  }
}

}  // namespace qd
