// The page frames page: the four sides of the page frame (presets, clicks in the preview, the
// current width and colour), their distances, what they are measured from, whether the frame
// surrounds the header and footer, and on which pages it is drawn. The preview in the page
// data holds the sides between loads; the record gets them on OK. A side whose width or
// colour is mixed stays undefined and keeps each section's value.
#include <algorithm>

#include "core/window_helpers.h"
#include "dialogs/colour_combo.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_units.h"
#include "dialogs/page_setup_pages.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 3200;
const int kHostTextIds[] = {240, kPageFrameNone, kPageFrameTopOnly, kPageFrameBottomOnly, kPageFrameBox, 81, 82, 83,
                            kPageFrameOther, 241, 84, 85, 86, 87, 88, 89, kPageFrameHeader, kPageFrameFooter, 242};
constexpr int kUnitLabels[] = {72, 73, 74, 75};
constexpr int kWidthUpDown = 41;
constexpr UINT kEdgeOfPage = 172, kAllPages = 175, kFrameLineCaption = 200;
constexpr int16_t kDefaultWidth = 15;  // 0.75 point
// Distances in twentieths of a point that MeasureChosen fills in when the base changes: 57 is
// about 1 mm from the text, 454 about 8 mm from the page edge.
constexpr int16_t kFromText = 57, kFromEdge = 454;
// Both values lie above the 24 bits of an RGB COLORREF, so a real colour cannot be taken for
// either.
constexpr COLORREF kAutomatic = 0x40000000, kMixedColor = 0x80000000;
// The flags here and below come in pairs: a bit in the low word and its opposite 16 places higher,
// as 0x2 and 0x20000 for the header. With neither bit of a pair set the sections differ, and the
// control shows no definite state.
constexpr uint32_t kMeasureText = 0x1, kMeasureEdge = 0x10000;
constexpr uint32_t kHeaderIn = 0x2, kHeaderOut = 0x20000, kFooterIn = 0x4, kFooterOut = 0x40000;
constexpr uint32_t kFirstOnly = 0x8, kNotFirstOnly = 0x80000, kOmitFirst = 0x10, kNotOmitFirst = 0x100000;
// The order is that of the side arrays in the record and the preview, margins included, so the
// values serve directly as indexes.
enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
// The distance fields and the side each stands for.
constexpr int kDistanceFields[4] = {kPageFrameTop, kPageFrameBottom, kPageFrameLeft, kPageFrameRight};
constexpr int kDistanceUpDowns[4] = {42, 43, 44, 45};
constexpr int kDistanceSides[4] = {kTop, kBottom, kLeft, kRight};

bool Undefined(const BorderPreviewState& f, int side) { return (f.flags & PreviewUndefined(side)) != 0; }

int32_t MarginOf(const SetupPage& p, int side) {
  return OrReference(p.edited().margins[side], p.reference().margins[side]);
}

// Gives the id of the preset button that matches the sides, or 0 when none does. Four equal sides
// are a box or no frame; after that one side alone may be drawn. Widths of 0, 15, 0, 0 fail the
// equality test and give the top preset.
int32_t PresetOf(const BorderPreviewState& f) {
  for (int side = 0; side < 4; ++side) {
    // An undefined side may carry width 0 as a mere filler, so it is ruled out first; four mixed
    // sides would otherwise pass for no frame.
    if (Undefined(f, side)) return 0;
  }
  const int16_t* w = f.widths;
  bool same = true;
  for (int side = 1; side < 4; ++side) same = same && w[side] == w[0] && f.colours[side] == f.colours[0];
  if (same) return w[0] > 0 ? kPageFrameBox : kPageFrameNone;
  if (w[kTop] > 0 && w[kLeft] <= 0 && w[kRight] <= 0 && w[kBottom] <= 0) return kPageFrameTopOnly;
  if (w[kBottom] > 0 && w[kLeft] <= 0 && w[kRight] <= 0 && w[kTop] <= 0) return kPageFrameBottomOnly;
  return 0;
}

void ShowPreset(HWND page, const SetupPage& p) {
  SelectPicturePreset(page, p.data->frame_preset, kPageFramePreview, nullptr, kPageFrameNone, kPageFrameBox,
                      p.resolution);
}

// Widths are shown in points whatever unit the page uses, so reading in WidthEdited and stepping
// in SectTab4Dlg must use points too.
void ShowWidth(HWND page, const SetupPage& p, int side) {
  InitMeasureSpin(page, kWidthUpDown, kPageFrameWidth, p.data->frame.current_width, 0, MarginOf(p, side), kUnitPoints,
                  kFineScale);
}

// The surround boxes have a meaning only for a frame measured from the text, and Store reads them
// only in that case.
void EnableSurround(HWND page, bool on) {
  EnableWindow(GetDlgItem(page, kPageFrameHeader), on ? TRUE : FALSE);
  EnableWindow(GetDlgItem(page, kPageFrameFooter), on ? TRUE : FALSE);
}

void SetCheck(HWND page, int box, uint32_t flags, uint32_t set, uint32_t clear) {
  CheckDlgButton(page, box,
                 (flags & set) != 0     ? BST_CHECKED
                 : (flags & clear) != 0 ? BST_UNCHECKED
                                        : BST_INDETERMINATE);
}

// Rebuilds the preview and the controls from the record, at the start and after a change of scope.
// The sides come first, then the preset worked out from them, then the current width and colour
// that depend on the preset, and last the controls.
void Load(HWND page, const SetupPage& p) {
  const SectionFormat& e = p.edited();
  const SectionFormat& ref = p.reference();
  BorderPreviewState& f = p.data->frame;
  // Resetting the whole state would lose the preview's window handle, which Start sets once, so it
  // is carried across.
  const HWND window = f.window;
  f = BorderPreviewState{};
  f.window = window;
  f.flags = kPreviewTakesClicks | kPreviewToggles;
  f.background = kAutomatic;
  bool widths_equal = true, colours_equal = true;
  for (int side = 0; side < 4; ++side) {
    const int16_t width = e.border_widths[side];
    // A negative width marks a mixed side. The preview gets 0 for it, and the undefined flag below
    // keeps that 0 from being stored.
    f.widths[side] = width < 0 ? int16_t{0} : width;
    f.colours[side] = e.border_colors[side];
    if (width < 0 || e.border_colors[side] == kMixedColor) f.flags |= PreviewUndefined(side);
    widths_equal = widths_equal && width == e.border_widths[0];
    colours_equal = colours_equal && e.border_colors[side] == e.border_colors[0];
  }
  // The width offered for new lines: sides of 30, 30, 30, 30 give 30, while unequal, mixed or
  // absent lines give the default 15.
  f.current_width = widths_equal && e.border_widths[0] > 0 ? e.border_widths[0] : kDefaultWidth;
  f.current_colour = colours_equal && e.border_colors[0] != kMixedColor ? e.border_colors[0] : kAutomatic;
  p.data->frame_preset = PresetOf(f);
  int range_side = kLeft;
  switch (p.data->frame_preset) {
    // No line is drawn, but the four colours may still agree on a stored one; resetting it lets
    // the next preset start with the automatic colour.
    case kPageFrameNone:
      f.current_width = kDefaultWidth;
      f.current_colour = kAutomatic;
      break;
    case kPageFrameTopOnly:
    case kPageFrameBottomOnly: {
      const int side = p.data->frame_preset == kPageFrameTopOnly ? kTop : kBottom;
      // Marking the side as selected makes a later width or colour change reach it through
      // GiveSelectedSides.
      f.flags |= PreviewSelected(side);
      f.current_width = f.widths[side];
      f.current_colour = f.colours[side];
      range_side = side;
      break;
    }
    case kPageFrameBox:
      for (int side = 0; side < 4; ++side) f.flags |= PreviewSelected(side);
      f.current_width = f.widths[kLeft];
      f.current_colour = f.colours[kLeft];
      break;
    default:
      break;
  }
  ShowPreset(page, p);
  ShowWidth(page, p, range_side);
  SelectColorInCombo(page, kPageFrameColour, f.current_colour, p.header);
  for (int i = 0; i < 4; ++i) {
    const int side = kDistanceSides[i];
    ShowSetupLength(page, p, kDistanceFields[i], kDistanceUpDowns[i], e.border_distances[side],
                    ref.border_distances[side], ref.margins[side], kFineScale);
  }
  const uint32_t b = e.border_flags;
  SelectCombo(page, kPageFrameMeasure, (b & kMeasureEdge) != 0 ? 0 : (b & kMeasureText) != 0 ? 1 : -1);
  // Entry 0 needs both high bits, since the other two entries also carry one of them: entry 1 is
  // stored as 0x8 together with 0x100000.
  SelectCombo(page, kPageFramePages,
              (b & kNotFirstOnly) != 0 && (b & kNotOmitFirst) != 0 ? 0
              : (b & kFirstOnly) != 0                              ? 1
              : (b & kOmitFirst) != 0                              ? 2
                                                                   : -1);
  EnableSurround(page, (b & kMeasureText) != 0);
  SetCheck(page, kPageFrameHeader, b, kHeaderIn, kHeaderOut);
  SetCheck(page, kPageFrameFooter, b, kFooterIn, kFooterOut);
  InvalidateDialogItem(page, kPageFramePreview);
}

void Start(HWND page, const SetupPage& p) {
  StartSetupPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, kUnitLabels,
                 static_cast<int>(std::size(kUnitLabels)), kPageFrameScope);
  HWND preview = GetDlgItem(page, kPageFramePreview);
  if (preview != nullptr) ConvertRtlLayoutToRtlReading(preview);  // the preview is never mirrored
  p.data->frame.window = preview;
  AddDialogStrings(page, kPageFrameMeasure, kEdgeOfPage, 2, p.header);
  AddDialogStrings(page, kPageFramePages, kAllPages, 3, p.header);
  FillColorCombo(page, kPageFrameColour, kAutomatic, p.header->language, p.header->string_module);
  // The request stays in the page data for later use by the chooser. ChooseColor needs lStructSize
  // to be set and writes custom colours back through lpCustColors.
  p.data->request = CHOOSECOLORW{};
  p.data->request.lStructSize = sizeof(CHOOSECOLORW);
  p.data->request.hwndOwner = page;
  p.data->request.lpCustColors = ProcessCustomColours();
  Load(page, p);
}

void Reclassify(HWND page, const SetupPage& p) {
  p.data->frame_preset = PresetOf(p.data->frame);
  ShowPreset(page, p);
}

// Clicking the preset already shown does nothing. Another one sets all four sides, mixed ones too:
// with a current width of 15, the top preset gives widths 0, 15, 0, 0 and selects the top alone.
void PresetClicked(HWND page, const SetupPage& p, int preset) {
  if (p.data->frame_preset == preset) return;
  BorderPreviewState& f = p.data->frame;
  for (int side = 0; side < 4; ++side) f.flags &= ~(PreviewSelected(side) | PreviewUndefined(side));
  for (int side = 0; side < 4; ++side) {
    const bool on = preset == kPageFrameBox || (preset == kPageFrameTopOnly && side == kTop) ||
                    (preset == kPageFrameBottomOnly && side == kBottom);
    if (on) f.flags |= PreviewSelected(side);
    f.widths[side] = on ? f.current_width : int16_t{0};
    f.colours[side] = on ? f.current_colour : kAutomatic;
  }
  p.data->frame_preset = preset;
  ShowPreset(page, p);
}

// The current value goes to the selected sides; a given width with a known colour defines a
// side that was mixed.
void GiveSelectedSides(BorderPreviewState* f, bool width, bool colour) {
  for (int side = 0; side < 4; ++side) {
    if ((f->flags & PreviewSelected(side)) == 0) continue;
    if (width) f->widths[side] = f->current_width;
    if (colour) f->colours[side] = f->current_colour;
    // Tested after the assignments above, so a colour given in the same call counts. A colour
    // without a width leaves the mark in place.
    if (width && f->colours[side] != kMixedColor) f->flags &= ~PreviewUndefined(side);
  }
}

// While the field cannot be read, the last good width stays in force. Bringing a box to width 0
// turns it into the preset without a frame, which is why the sides are classified again.
void WidthEdited(HWND page, const SetupPage& p) {
  int width = 0;
  if (ReadMeasureField(page, kPageFrameWidth, &width, kUnitPoints, 0) == 0) return;
  // Widths have 16 bits; without the limit 40000 would wrap to a negative number, which means
  // mixed in the record.
  p.data->frame.current_width = static_cast<int16_t>(std::min(width, 0x7FFF));
  GiveSelectedSides(&p.data->frame, true, false);
  InvalidateDialogItem(page, kPageFramePreview);
  Reclassify(page, p);
}

void ColourTaken(HWND page, const SetupPage& p, COLORREF colour) {
  p.data->frame.current_colour = colour;
  GiveSelectedSides(&p.data->frame, false, true);
  InvalidateDialogItem(page, kPageFramePreview);
}

// A distance from the text means something else than one from the edge, so a new base replaces all
// four distance fields with its own default, typed values included. The record changes only in
// Store.
void MeasureChosen(HWND page, const SetupPage& p) {
  const int chosen = ComboSelection(page, kPageFrameMeasure);
  if (chosen < 0) return;
  const bool text = chosen == 1;
  EnableSurround(page, text);
  for (int field : kDistanceFields)
    WriteMeasureField(page, field, text ? kFromText : kFromEdge, p.unit, true, kFineScale);
}

// The checks and the reading of the distances come before the first write, so a refused page
// leaves the record as it was.
bool Store(HWND page, const SetupPage& p) {
  SectionFormat& e = p.edited();
  const BorderPreviewState& f = p.data->frame;
  for (int side = 0; side < 4; ++side) {
    if (!Undefined(f, side) && f.widths[side] > MarginOf(p, side)) return RefuseSetupPage(page, p, 174, 0);
  }
  int32_t distances[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (ReadSetupLength(page, p, kDistanceFields[i], &distances[i]) == 0) {
      return RefuseSetupPage(page, p, 19, kDistanceFields[i]);
    }
  }
  for (int side = 0; side < 4; ++side) {
    if (Undefined(f, side)) continue;
    e.border_widths[side] = f.widths[side];
    e.border_colors[side] = f.colours[side];
  }
  for (int i = 0; i < 4; ++i) {
    e.border_distances[kDistanceSides[i]] = static_cast<int16_t>(std::min<int32_t>(distances[i], 0x7FFF));
  }
  uint32_t& b = e.border_flags;
  if (const int measure = ComboSelection(page, kPageFrameMeasure); measure >= 0) {
    b = (b & ~(kMeasureText | kMeasureEdge)) | (measure == 1 ? kMeasureText : kMeasureEdge);
    // For a frame measured from the edge the header and footer pairs stay as they were, as their
    // boxes are disabled then.
    if (measure == 1) {
      if (const UINT state = IsDlgButtonChecked(page, kPageFrameHeader); state != BST_INDETERMINATE) {
        b = (b & ~(kHeaderIn | kHeaderOut)) | (state == BST_CHECKED ? kHeaderIn : kHeaderOut);
      }
      if (const UINT state = IsDlgButtonChecked(page, kPageFrameFooter); state != BST_INDETERMINATE) {
        b = (b & ~(kFooterIn | kFooterOut)) | (state == BST_CHECKED ? kFooterIn : kFooterOut);
      }
    }
  }
  if (const int pages = ComboSelection(page, kPageFramePages); pages >= 0) {
    // An entry sets one bit from each of the two pairs: entry 0 is 0x180000, entry 1 is 0x100008
    // and entry 2 is 0x80010. Load tells the entries apart by these bits.
    constexpr uint32_t kPagePairs[3] = {kNotFirstOnly | kNotOmitFirst, kFirstOnly | kNotOmitFirst,
                                        kOmitFirst | kNotFirstOnly};
    b = (b & ~(kFirstOnly | kOmitFirst | kNotFirstOnly | kNotOmitFirst)) | kPagePairs[pages];
  }
  return true;
}

COLORREF ComboColour(HWND page) {
  const auto index = SendDlgItemMessageW(page, kPageFrameColour, CB_GETCURSEL, 0, 0);
  if (index < 0) return kMixedColor;
  return static_cast<COLORREF>(
      SendDlgItemMessageW(page, kPageFrameColour, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// The answer tells whether the control belongs to this page, not whether anything was done.
bool Command(HWND page, const SetupPage& p, int id, UINT code) {
  switch (id) {
    case kPageFrameScope:
      if (code == CBN_SELCHANGE && SetupScopeChosen(page, p, kPageFrameScope)) Load(page, p);
      return true;
    case kPageFrameMeasure:
      if (code == CBN_SELCHANGE) MeasureChosen(page, p);
      return true;
    case kPageFrameWidth:
      if (code == EN_CHANGE) WidthEdited(page, p);
      return true;
    case kPageFrameColour:
      if (code == CBN_SELCHANGE) {
        const COLORREF colour = ComboColour(page);
        if (colour != kMixedColor && colour != p.data->frame.current_colour) ColourTaken(page, p, colour);
      }
      return true;
    case kPageFrameOther: {
      COLORREF colour = p.data->frame.current_colour;
      HWND notify = GetParent(page) != nullptr ? GetParent(page) : page;
      if (OpenColorChooserFromCombo(page, notify, kPageFrameColour, id, &colour, &p.data->request,
                                    GetSysColor(COLOR_WINDOWTEXT), &p.data->choosers[1], p.header,
                                    kFrameLineCaption) != 0) {
        ColourTaken(page, p, colour);
      }
      return true;
    }
    case kPageFrameNone:
    case kPageFrameTopOnly:
    case kPageFrameBottomOnly:
    case kPageFrameBox:
      if (code == BN_CLICKED) PresetClicked(page, p, id);
      return true;
    default:
      return false;
  }
}

}  // namespace

// p may be used only while has is true. Spin steps and owner drawing are answered first, then the
// messages shared by the setup pages, and what remains goes to the switch.
INT_PTR CALLBACK SectTab4Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  SetupPage p{};
  const bool has = SetupPageOf(page, &p);
  INT_PTR answer = FALSE;
  if (has && message == WM_NOTIFY) {
    auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
    if (change != nullptr && change->hdr.code == UDN_DELTAPOS) {
      const int id = static_cast<int>(change->hdr.idFrom);
      StepMeasureSpin(page, id, change, id == kWidthUpDown ? kUnitPoints : p.unit, kFineScale);
      return TRUE;
    }
  }
  if (has && message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    const int id = item != nullptr ? static_cast<int>(item->CtlID) : 0;
    // The four preset ids must stay consecutive, and the label of each picture has the picture's
    // id plus 20.
    if (id >= kPageFrameNone && id <= kPageFrameBox) {
      DrawPicturePreset(page, id + 20, *item, p.data->frame_preset == id, p.resolution);
      return TRUE;
    }
    if (id >= kPageFrameNone + 20 && id <= kPageFrameBox + 20) {
      DrawPresetLabel(page, id, *item);
      return TRUE;
    }
    if (id == kPageFramePreview) {
      DrawBorderPreview(p.data->frame, *item, p.resolution);
      return TRUE;
    }
    if (id == kPageFrameColour) {
      DrawColorComboItem(*item, GetSysColor(COLOR_WINDOWTEXT), p.resolution);
      return TRUE;
    }
  }
  if (AnswerSetupPageMessage(page, message, wparam, lparam, has, p, Store, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);
      return FALSE;  // the host places the focus: a picture button must not act on its own
    case WM_MEASUREITEM:
      return has && MeasureColorComboItem(lparam, kPageFrameColour, kPageFrameColour, p.resolution) ? TRUE : FALSE;
    case WM_LBUTTONDOWN:
      if (has && ClickBorderPreview(&p.data->frame, page, static_cast<UINT>(wparam),
                                    POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, p.resolution) != 0) {
        Reclassify(page, p);
      }
      return TRUE;
    case WM_COMMAND:
      if (!has) return FALSE;
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
