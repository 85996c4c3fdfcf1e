/*
 * Gives the setup pages a common view of their shared data and common handling of it. SetupPageOf
 * builds a SetupPage from the descriptor behind a page window, and the other helpers take that
 * view to fill controls, read them back and refuse bad input. The view holds pointers into the
 * descriptor's data, so a scope stored by SetupScopeChosen at once redirects edited() and the
 * reference accessors to the other slot. AnswerSetupPageMessage ties this together by calling the
 * page's own store function on IDOK.
 */
#include "dialogs/page_setup_pages.h"

#include <algorithm>

#include "core/localized_strings.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"

namespace qd {
namespace {

constexpr UINT kWholeDocument = 143;
constexpr int kFirstTitle = 240, kLastTitle = 243;

}  // namespace

bool SetupPageOf(HWND page, SetupPage* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  if (d == nullptr || d->page_data == nullptr) return false;
  out->data = static_cast<PageSetupPageData*>(d->page_data);
  const PageSetupDialogRecord& r = out->data->record;
  for (int slot = 0; slot < 2; ++slot) {
    // The SetupPage accessors dereference these pointers unchecked, so both slots must be
    // complete, not just the current scope's. On false, `out` may be partly filled and must not be
    // used.
    if (r.edited[slot] == nullptr || r.reference[slot] == nullptr || r.margin_reference[slot] == nullptr) return false;
  }
  out->unit = r.unit;
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  out->resolution = PictureResolution(page, static_cast<UINT>(d->header.resolution));
  return true;
}

void StartSetupPage(HWND page, const SetupPage& p, const int* host_ids, int host_count, UINT host_base,
                    const int* unit_labels, int label_count, int scope_box) {
  // Into the host's page rectangle, above the tab control, so that clicks reach the page.
  if (const TabbedDialogDescriptor* d = DescriptorOfPage(page); d != nullptr && GetParent(page) != nullptr) {
    const RECT& area = d->page_area;
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOACTIVATE);
  }
  if (p.header->language == kHostTextLanguage) {
    // With the host text language, string_module carries a callback instead of a module handle.
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, host_ids, host_count,
                           host_base, false);
  }
  const UINT unit_name = p.unit == kUnitMillimetres ? 8 : p.unit == kUnitInches ? 25 : 219;
  const std::u16string name = LoadDialogText(unit_name, p.header);
  for (int i = 0; i < label_count; ++i) SetDlgItemTextW(page, unit_labels[i], name.c_str());
  // Adds two entries; index 0 is the whole document and index 1 the section, the mapping
  // SetupScopeChosen relies on.
  AddDialogStrings(page, scope_box, kWholeDocument, 2, p.header);
  SelectCombo(page, scope_box, p.record().scope == kScopeSection ? 1 : 0);
}

bool SetupScopeChosen(HWND page, const SetupPage& p, int scope_box) {
  const int chosen = ComboSelection(page, scope_box);
  if (chosen < 0) return false;
  const int32_t scope = chosen == 1 ? kScopeSection : kScopeDocument;
  // Picking the same entry again reports no change, so a caller can reload its controls only when
  // the scope really switched.
  if (scope == p.record().scope) return false;
  p.record().scope = scope;
  return true;
}

void ShowSetupLength(HWND page, const SetupPage& p, int field, int updown, int32_t value, int32_t reference,
                     int32_t maximum, UINT flags) {
  const bool mixed = value == kMixedLength;
  // A mixed length (-1) still gives the spin the reference as its position, while kShowEmpty keeps
  // the field blank. A negative maximum is raised to 0 so that the range never runs backwards.
  InitMeasureSpin(page, updown, field, mixed ? reference : value, 0, std::max(maximum, 0), p.unit,
                  flags | (mixed ? kShowEmpty : 0));
}

int ReadSetupLength(HWND page, const SetupPage& p, int field, int32_t* value) {
  int v = 0;
  // On failure `*value` is left untouched. An empty field is allowed and comes out as mixed.
  if (ReadMeasureField(page, field, &v, p.unit, kAllowEmpty) == 0) return 0;
  *value = v < 0 ? kMixedLength : v;
  return 1;
}

// The constant false lets a store function refuse and return in one statement.
bool RefuseSetupPage(HWND page, const SetupPage& p, UINT string_id, int field) {
  ShowDialogMessageById(page, string_id, field, p.header, p.hosted);
  return false;
}

int ComboSelection(HWND page, int combo) {
  return static_cast<int>(SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0));
}

void SelectCombo(HWND page, int combo, int index) {
  SendDlgItemMessageW(page, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool AnswerSetupPageMessage(HWND page, UINT message, WPARAM wparam, LPARAM lparam, bool has, const SetupPage& p,
                            SetupStore store, INT_PTR* answer) {
  // Without page data `p` is not valid, so the resolution is passed as 0, and each case below
  // tests `has` before using `p`.
  if (AnswerCommonPageMessage(page, message, wparam, lparam, has, has ? static_cast<UINT>(p.header->resolution) : 0,
                              answer)) {
    return true;
  }
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!has || item == nullptr) return false;
      const int id = static_cast<int>(item->CtlID);
      if (id < kFirstTitle || id > kLastTitle) return false;
      // Focus and selection changes are answered without drawing, since the title rule looks the
      // same in either state.
      if ((item->itemAction & ODA_DRAWENTIRE) != 0) DrawTitleRule(page, id, *item, p.resolution);
      *answer = TRUE;
      return true;
    }
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      if (!has || change == nullptr || change->hdr.code != UDN_DELTAPOS) return false;
      StepMeasureSpin(page, static_cast<int>(change->hdr.idFrom), change, p.unit, 0);
      *answer = TRUE;
      return true;
    }
    case WM_COMMAND:
      if (!has) return false;
      // The host hears of each command before the page acts on it, because SendMessage returns
      // only after the host has handled it.
      if (p.hosted && GetParent(page) != nullptr) SendMessageW(GetParent(page), kPageCommandReport, wparam, lparam);
      if (LOWORD(wparam) == IDOK) {
        // The sender of IDOK reads the outcome from DWLP_MSGRESULT: 0 when the page was stored, 1
        // when it refused. Other commands return false, leaving them to the page itself.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, store(page, p) ? 0 : 1);
        *answer = TRUE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace qd
