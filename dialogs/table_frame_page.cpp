// Page 1 of the table properties dialog: the six frame lines with the presets, the line
// width and colour, the background and the cell margins. OK checks the margins against each
// cell's extension before anything is written to the block.
#include <string>

#include "core/localized_strings.h"
#include "core/window_helpers.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/colour_combo.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/owner_draw_target.h"
#include "dialogs/table_attributes_dialog.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

// Edits of line width, colour and background go straight into the shared grid values and their
// preview state, where the lines marked as selected receive a new width or colour. After a click
// in the preview or a new width the preset is worked out again from the frame, while a preset
// click goes the other way and rewrites the frame. The margins stay in their fields until the host
// sends IDOK; Store then reads them into a copy, checks it against the cells and writes it to the
// block.
constexpr UINT kHostTextBase = 2500;
const int kHostTextIds[] = {240, kGridPresetNone, kGridPresetBox, kGridPresetAll, kGridPresetGrid, 81, 82, 241, 83,
                            kTableOtherBackground, 242, 84, 85, 86, 87, 88, kTableOtherLine};
constexpr int kFirstTitle = 240, kLastTitle = 242;
constexpr int kLineWidthUpDown = 41;
constexpr UINT kLineColourCaption = 200, kBackgroundCaption = 201;
constexpr UINT kMarginInvalid = 89, kNoRoom = 48;
constexpr int16_t kStartWidth = 15;  // 0.75 point
// The margin fields in the order OK reads them, with their up-downs, unit labels, the
// block's margin index and the up-down position of an empty field.
struct MarginField {
  int field, updown, label, side, empty_position;
};
// An empty field starts its up-down at 0 for top and bottom, and at 60 for left and right.
constexpr MarginField kMargins[] = {{kTableMarginTop, 42, 72, kTop, 0},
                                    {kTableMarginLeft, 43, 73, kLeft, 60},
                                    {kTableMarginBottom, 44, 74, kBottom, 0},
                                    {kTableMarginRight, 45, 75, kRight, 60}};

struct Page {
  TableAttributesPageData* data;
  int unit;
  const DialogHeader* header;
  bool hosted;
  UINT resolution;
};

bool PageOf(HWND page, Page* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  TableAttributesPageData* data = TablePageData(page);
  if (d == nullptr || data == nullptr) return false;
  out->data = data;
  out->unit = d->unit;
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  // Asked for again with each message rather than stored, as a page can move to a monitor with
  // another resolution.
  out->resolution = PictureResolution(page, static_cast<UINT>(d->header.resolution));
  return true;
}

// The upper end of the width and margin up-downs: an extension of 301 gives 150, and one that is
// zero or negative gives 0.
int HalfExtension(const CellGridValues& v) { return v.extension > 0 ? v.extension / 2 : 0; }

void Redraw(HWND page) {
  for (int id : {static_cast<int>(kTablePreview), kGridPresetNone, kGridPresetBox, kGridPresetAll, kGridPresetGrid}) {
    InvalidateDialogItem(page, id);
  }
}

// Runs after single lines have changed, when the frame may no longer match the preset that was
// marked.
void Classify(HWND page, CellGridValues* v) {
  v->preset = CellGridPresetOf(v->frame);
  SelectPicturePreset(page, v->preset, kTablePreview, nullptr, kGridPresetNone, kGridPresetGrid,
                      PictureResolution(page, 0));
}

void Start(HWND page, const Page& p) {
  CellGridValues& v = p.data->values;
  BorderPreviewState& f = v.frame;
  if (p.header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, false);
  }
  HWND preview = GetDlgItem(page, kTablePreview);
  if (preview != nullptr) ConvertRtlLayoutToRtlReading(preview);
  WCHAR text[64] = {};
  const UINT unit_name = p.unit == kUnitMillimetres ? 8 : p.unit == kUnitInches ? 25 : 219;
  (void)LoadLocalizedString(unit_name, text, 64, static_cast<uint16_t>(p.header->language), p.header->string_module);
  for (const MarginField& m : kMargins) SetDlgItemTextW(page, m.label, text);
  f.window = preview;
  f.flags |= kPreviewTakesClicks | kPreviewToggles;
  // Selections left in the state are cleared first; then Box and Grid select the first four lines
  // and All selects every line. A width or colour chosen next applies to them without a click in
  // the preview.
  for (int line = 0; line < kPreviewSides; ++line) f.flags &= ~PreviewSelected(line);
  v.preset = CellGridPresetOf(f);
  if (v.preset == kGridPresetBox || v.preset == kGridPresetGrid || v.preset == kGridPresetAll) {
    const int lines = v.preset == kGridPresetAll ? kPreviewSides : 4;
    for (int line = 0; line < lines; ++line) f.flags |= PreviewSelected(line);
    f.current_width = f.widths[kLeft];
  } else {
    // No line is selected here, and the left line's width may not hold for the others, so the
    // field starts at the default.
    f.current_width = kStartWidth;
  }
  SelectPicturePreset(page, v.preset, kTablePreview, nullptr, kGridPresetNone, kGridPresetGrid,
                      PictureResolution(page, 0));
  const int half = HalfExtension(v);
  InitMeasureSpin(page, kLineWidthUpDown, kTableLineWidth, f.current_width, 0, half, kUnitPoints, kFineScale);
  for (const MarginField& m : kMargins) {
    // A margin that differs between the cells opens as an empty field with its up-down at
    // empty_position.
    const bool mixed = v.margins[m.side] == kMixedMeasure;
    InitMeasureSpin(page, m.updown, m.field, mixed ? m.empty_position : v.margins[m.side], 0, half, p.unit,
                    kFineScale | (mixed ? kShowEmpty : 0));
  }
  // The request lives in the page data, not on the stack, because a hosted chooser can stay open
  // after the click has been handled.
  p.data->request = CHOOSECOLORW{};
  p.data->request.lStructSize = sizeof(CHOOSECOLORW);
  p.data->request.hwndOwner = page;
  p.data->request.lpCustColors = ProcessCustomColours();
  FillColorCombo(page, kTableLineColour, f.current_colour, p.header->language, p.header->string_module);
  FillColorCombo(page, kTableBackground, v.background, p.header->language, p.header->string_module);
}

// No selection comes back as kMixedColour, which Command treats as no choice made.
COLORREF ComboColour(HWND page, int combo) {
  const auto index = SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0);
  if (index < 0) return kMixedColour;
  return static_cast<COLORREF>(SendDlgItemMessageW(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void ColourSelectedLines(BorderPreviewState* f, COLORREF colour) {
  for (int line = 0; line < kPreviewSides; ++line) {
    if ((f->flags & PreviewSelected(line)) != 0) {
      f->colours[line] = colour;
      // The line now has one definite colour, so it no longer counts as undefined.
      f->flags &= ~PreviewUndefined(line);
    }
  }
}

void PresetClicked(HWND page, CellGridValues* v, int preset) {
  if (v->preset == preset) return;
  ApplyCellGridPreset(&v->frame, preset);
  v->preset = preset;
  SelectPicturePreset(page, preset, kTablePreview, nullptr, kGridPresetNone, kGridPresetGrid,
                      PictureResolution(page, 0));
  Redraw(page);
}

void WidthEdited(HWND page, CellGridValues* v) {
  int width = 0;
  // EN_CHANGE arrives while the user is typing, so text that is empty or unfinished is passed over
  // in silence.
  if (ReadMeasureField(page, kTableLineWidth, &width, kUnitPoints, 0) != 1) return;
  // Line widths are 16-bit; 40000 would become -25536 in the cast below.
  if (width > 0x7FFF) return;  // refused on OK
  BorderPreviewState& f = v->frame;
  f.current_width = static_cast<int16_t>(width);
  for (int line = 0; line < kPreviewSides; ++line) {
    if ((f.flags & PreviewSelected(line)) != 0) {
      f.widths[line] = f.current_width;
      f.flags &= ~PreviewUndefined(line);
    }
  }
  Redraw(page);
  Classify(page, v);
}

bool Refuse(HWND page, const Page& p, UINT id, int field) {
  ShowDialogMessageById(page, id, field, p.header, p.hosted);
  return false;
}

// Works on a copy, so a refusal leaves both the shared values and the block as they were. The
// shared values take over the copy only after the block has been written.
bool Store(HWND page, const Page& p) {
  CellGridValues& v = p.data->values;
  CellGridValues edited = v;
  for (const MarginField& m : kMargins) {
    int margin = 0;
    // A typed margin may exceed the up-down's range, which ends at half the extension. With an
    // extension of 1000 the range ends at 500, a typed 700 passes here and 1200 is refused;
    // whether 700 fits the cells is left to FirstCellWithoutRoom.
    if (ReadMeasureField(page, m.field, &margin, p.unit, kAllowEmpty) == 0 || margin > v.extension) {
      return Refuse(page, p, kMarginInvalid, m.field);
    }
    // A negative reading comes from an empty field and is stored as kMixedMeasure, the value that
    // Start shows as empty.
    edited.margins[m.side] = margin < 0 ? kMixedMeasure : static_cast<int16_t>(margin);
  }
  CellFormat* cells = LockBlockCells(p.data->record.block);
  if (cells == nullptr) return false;
  // The check covers the cells before the first write, since a refusal halfway would leave some of
  // them changed. The block is unlocked before the message opens, because the message waits for
  // the user.
  if (FirstCellWithoutRoom(edited, cells) >= 0) {
    GlobalUnlock(p.data->record.block);
    return Refuse(page, p, kNoRoom, kTableMarginLeft);
  }
  WriteCellGridFrame(edited, cells);
  GlobalUnlock(p.data->record.block);
  v = edited;
  return true;
}

bool Command(HWND page, const Page& p, int id, UINT code) {
  CellGridValues& v = p.data->values;
  switch (id) {
    case kTableLineColour:
      if (code == CBN_SELCHANGE) {
        const COLORREF colour = ComboColour(page, id);
        if (colour == kMixedColour || colour == v.frame.current_colour) return true;
        v.frame.current_colour = colour;
        ColourSelectedLines(&v.frame, colour);
        Redraw(page);
      }
      return true;
    case kTableBackground:
      if (code == CBN_SELCHANGE) {
        COLORREF colour = ComboColour(page, id);
        if (colour == kMixedColour) return true;
        // The list's automatic entry becomes kBeneathColour for a background. The colour is kept
        // twice because DrawBorderPreview is given the frame alone, not the surrounding values.
        if (colour == kAutoColour) colour = kBeneathColour;
        if (colour != v.background) {
          v.background = colour;
          v.frame.background = colour;
          Redraw(page);
        }
      }
      return true;
    case kTableLineWidth:
      if (code == EN_CHANGE) WidthEdited(page, &v);
      return true;
    case kTableOtherLine:
    case kTableOtherBackground: {
      const bool line = id == kTableOtherLine;
      COLORREF colour = line ? v.frame.current_colour : v.background;
      // Slot 0 holds the line chooser and slot 1 the background chooser, so one does not displace
      // the other. The current colour goes in, and the new one is read back when the result is not
      // 0.
      HWND notify = GetParent(page) != nullptr ? GetParent(page) : page;
      const int changed = OpenColorChooserFromCombo(
          page, notify, line ? kTableLineColour : kTableBackground, id, &colour, &p.data->request,
          GetSysColor(line ? COLOR_WINDOWTEXT : COLOR_WINDOW), &p.data->choosers[line ? 0 : 1], p.header,
          line ? kLineColourCaption : kBackgroundCaption);
      if (changed == 0) return true;
      if (line) {
        v.frame.current_colour = colour;
        ColourSelectedLines(&v.frame, colour);
      } else {
        v.background = colour == kAutoColour ? kBeneathColour : colour;
        v.frame.background = v.background;
      }
      Redraw(page);
      return true;
    }
    case kGridPresetNone:
    case kGridPresetBox:
    case kGridPresetAll:
    case kGridPresetGrid:
      if (code == BN_CLICKED) PresetClicked(page, &v, id);
      return true;
    default: return false;
  }
}

}  // namespace

// Common page messages are settled first. What remains is drawing, preview clicks, spin steps and
// commands, which touch the page data only while has is true.
INT_PTR CALLBACK TblAttrTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  Page p{};
  const bool has = PageOf(page, &p);
  INT_PTR answer = FALSE;
  if (AnswerCommonPageMessage(page, message, wparam, lparam, has, has ? static_cast<UINT>(p.header->resolution) : 0,
                              &answer)) {
    return answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);
      return TRUE;
    case WM_DPICHANGED_BEFOREPARENT:
      if (has) SetColorComboItemHeights(page, kTableLineColour, kTableBackground, p.resolution);
      return TRUE;
    case WM_MEASUREITEM:
      return has && MeasureColorComboItem(lparam, kTableLineColour, kTableBackground, p.resolution) ? TRUE : FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!has || item == nullptr) return FALSE;
      const int id = static_cast<int>(item->CtlID);
      // A preset's label carries the id of its picture plus 20, so the label range below is this
      // one shifted by 20.
      if (id >= kGridPresetNone && id <= kGridPresetGrid) {
        DrawPicturePreset(page, id + 20, *item, p.data->values.preset == id, p.resolution);
        return TRUE;
      }
      if (id >= kGridPresetNone + 20 && id <= kGridPresetGrid + 20) {
        DrawPresetLabel(page, id, *item);
        return TRUE;
      }
      if (id == kTablePreview) {
        DrawBorderPreview(p.data->values.frame, *item, p.resolution);
        return TRUE;
      }
      if (id >= kFirstTitle && id <= kLastTitle) {
        // Repaints for a focus or selection change alone leave the rule as it is.
        if ((item->itemAction & ODA_DRAWENTIRE) != 0) DrawTitleRule(page, id, *item, p.resolution);
        return TRUE;
      }
      if (id == kTableLineColour || id == kTableBackground) {
        DrawColorComboItem(*item, GetSysColor(id == kTableLineColour ? COLOR_WINDOWTEXT : COLOR_WINDOW),
                           p.resolution);
        return TRUE;
      }
      return FALSE;
    }
    case WM_LBUTTONDOWN:
      // The page itself receives the click, in signed client coordinates, and ClickBorderPreview
      // tests it against the preview; a result of 0 leaves the preset alone.
      if (has && ClickBorderPreview(&p.data->values.frame, page, static_cast<UINT>(wparam),
                                    POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, p.resolution) != 0) {
        Classify(page, &p.data->values);
      }
      return TRUE;
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      // The notification code is checked in the common header first, because the other NMUPDOWN
      // fields are valid only for UDN_DELTAPOS.
      if (!has || change == nullptr || change->hdr.code != UDN_DELTAPOS) return FALSE;
      const int id = static_cast<int>(change->hdr.idFrom);
      if (id == kLineWidthUpDown) {
        // The line width steps in points whatever the page unit is; the margins below step in the
        // page unit.
        StepMeasureSpin(page, id, change, kUnitPoints, kFineScale);
        return TRUE;
      }
      for (const MarginField& m : kMargins) {
        if (m.updown == id) {
          StepMeasureSpin(page, id, change, p.unit, kFineScale);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_COMMAND: {
      if (!has) return FALSE;
      if (p.hosted && GetParent(page) != nullptr) SendMessageW(GetParent(page), kPageCommandReport, wparam, lparam);
      if (LOWORD(wparam) == IDOK) {
        // Store returns true for success but the host expects 0 for it, hence the reversal.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, Store(page, p) ? 0 : 1);
        return TRUE;
      }
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace qd
