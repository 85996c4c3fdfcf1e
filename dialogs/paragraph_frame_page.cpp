// Page 2 of the paragraph dialog: the paragraph frame (sides, line width, distance, colours,
// merging) and the pagination flags. The frame lives in the page data so that it survives a
// change of page; the record's frame fields are rebuilt from it only on OK.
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
#include "dialogs/paragraph_dialog.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 2800;
// The host's list names 86, 87 and 242 too, which this page's template does not hold.
const int kHostTextIds[] = {240, kFramePresetNone, kFramePresetTop, kFramePresetBottom, kFramePresetBox, kFrameMerge,
                            81, 82, 83, 241, kFrameKeepTogether, kFrameKeepWithNext, kFrameBreakBefore, 84, 85, 86,
                            51, 242, 87, 52};
// Indexed by preview side. The bit here means the side has a line, the same bit shifted left by 16
// means it has none, and neither bit means mixed: for the top side 0x4 is a line and 0x40000 is no
// line.
constexpr uint32_t kSideSet[4] = {0x1, 0x4, 0x2, 0x8};  // left, top, right, bottom
constexpr int kFrameOtherLine = 51, kFrameOtherBackground = 52;
constexpr UINT kLineColourCaption = 200, kBackgroundCaption = 201;
constexpr int kFramePreview = 71, kFirstTitle = 240, kLastTitle = 242;
constexpr int kLineWidthUpDown = 41, kDistanceUpDown = 42, kWidowUpDown = 47, kUnitLabel = 72;
constexpr uint32_t kMergeSet = 0x80, kMergeClear = 0x800000;
constexpr uint32_t kWidowBits = 0xE000E0;
// Indexed by the number of lines, 0 to 3. The words for 1 to 3 hold one set bit and the clear bits
// of the other two; the word for 0 holds the three clear bits alone. Two lines give 0xA00040: 0x40
// set, 0x20 and 0x80 cleared through 0x200000 and 0x800000.
constexpr uint32_t kWidowWords[] = {0xE00000, 0xC00020, 0xA00040, 0x600080};
constexpr int kPaginationBoxes[] = {kFrameKeepTogether, kFrameKeepWithNext, kFrameBreakBefore};
// Runs parallel to kPaginationBoxes, so both tables must keep the same order and length. The clear
// bit is again the set bit shifted left by 16.
constexpr uint32_t kPaginationSet[] = {0x1, 0x8, 0x10};

// Gathered anew by PageOf for each message. The pointers lead into the descriptor and its page
// data, which this struct does not own.
struct Page {
  ParagraphPageData* data;
  int unit;
  const DialogHeader* header;
  bool hosted;
  UINT resolution;
};

// Fails while the page has no descriptor or no page data and then leaves *out untouched, so
// callers must test the result before following its pointers.
bool PageOf(HWND page, Page* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  if (d == nullptr || d->page_data == nullptr) return false;
  out->data = static_cast<ParagraphPageData*>(d->page_data);
  out->unit = d->unit;
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  out->resolution = PictureResolution(page, static_cast<UINT>(d->header.resolution));
  return true;
}

// Upper limit for both the line width and the distance: a text area 9000 wide allows 4500 for
// each.
int HalfWidth(const ParagraphAttributes& r) { return (r.text_area.right - r.text_area.left) / 2; }

// Turns a pair of bits into a three-state box. The set bit is tested first and wins if both are
// present; neither bit leaves the box indeterminate.
void SetCheck(HWND page, int id, uint32_t word, uint32_t set, uint32_t clear) {
  const UINT state = (word & set) != 0 ? BST_CHECKED : (word & clear) != 0 ? BST_UNCHECKED : BST_INDETERMINATE;
  CheckDlgButton(page, id, state);
}

constexpr int kFramePreviewId = 71;

void Redraw(HWND page) {
  for (int id : {kFramePreviewId, 207, 208, 209, 210}) InvalidateDialogItem(page, id);
}

// The preset is derived from the widths and flags of the frame, so call this after changing them,
// not before. It becomes 0 when no preset fits.
void UpdatePreset(HWND page, ParagraphPageData* data) {
  data->preset = FramePresetOf(data->frame);
  SelectPicturePreset(page, data->preset, kFramePreviewId, nullptr, kFramePresetNone, kFramePresetBox,
                      PictureResolution(page, 0));
}

// Builds the frame state from the record and then fills the controls from both. Whatever is mixed
// in the record ends up as an undefined side, an empty field or an indeterminate box, which Store
// turns back into the same marker.
void Start(HWND page, const Page& p) {
  ParagraphAttributes& r = p.data->record;
  BorderPreviewState& f = p.data->frame;
  if (p.header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, false);
  }
  WCHAR text[64] = {};
  const UINT unit_name = p.unit == kUnitMillimetres ? 8 : p.unit == kUnitInches ? 25 : 219;
  (void)LoadLocalizedString(unit_name, text, 64, static_cast<uint16_t>(p.header->language), p.header->string_module);
  SetDlgItemTextW(page, kUnitLabel, text);
  // The reset comes first because the loop below only adds flags and widths; anything left from an
  // earlier run would otherwise stay.
  f = BorderPreviewState{};
  f.window = GetDlgItem(page, kFramePreview);
  f.flags = kPreviewTakesClicks | kPreviewToggles;
  // A record without a line width still needs one for sides switched on later, so 15 twips (0.75
  // point) stands in.
  f.current_width = static_cast<int16_t>(r.frame_line_width != 0 ? r.frame_line_width : 15);
  f.current_colour = r.frame_line_color;
  f.background = r.background_color;
  for (int side = 0; side < kPreviewSides; ++side) f.colours[side] = r.frame_line_color;
  for (int side = 0; side < 4; ++side) {
    const uint32_t set = kSideSet[side];
    // With frame_flags 0x40001 and a width of 20, left gets width 20 and is selected, top is
    // plainly absent, and right and bottom become undefined because neither of their bits is
    // there.
    if ((r.frame_flags & set) != 0 && r.frame_line_width != 0) {
      f.widths[side] = f.current_width;
      f.flags |= PreviewSelected(side);
    } else if ((r.frame_flags & (set << 16)) == 0) {
      f.flags |= PreviewUndefined(side);  // mixed, or a set bit without a width
    }
  }
  UpdatePreset(page, p.data);
  const int half = HalfWidth(r);
  InitMeasureSpin(page, kLineWidthUpDown, kFrameLineWidth, f.current_width, 0, half, kUnitPoints, kFineScale);
  // 0xFFFF marks a mixed distance. The field is then shown empty, and Store writes -1, the same 16
  // bits, for an empty field.
  const bool no_distance = static_cast<uint16_t>(r.frame_distance) == 0xFFFF;
  InitMeasureSpin(page, kDistanceUpDown, kFrameDistance, no_distance ? 0 : static_cast<uint16_t>(r.frame_distance), 0,
                  half, p.unit, kFineScale | (no_distance ? kShowEmpty : 0));
  SetCheck(page, kFrameMerge, r.frame_flags, kMergeSet, kMergeClear);
  for (size_t i = 0; i < std::size(kPaginationBoxes); ++i) {
    SetCheck(page, kPaginationBoxes[i], r.paragraph_flags, kPaginationSet[i], kPaginationSet[i] << 16);
  }
  SendDlgItemMessageW(page, kWidowUpDown, UDM_SETRANGE32, 0, 3);
  // Zero lines is shown only when all three clear bits are present. Any other word without a set
  // bit counts as mixed and leaves the field empty.
  if ((r.paragraph_flags & 0x20) != 0) SetDlgItemInt(page, kFrameWidows, 1, FALSE);
  else if ((r.paragraph_flags & 0x40) != 0) SetDlgItemInt(page, kFrameWidows, 2, FALSE);
  else if ((r.paragraph_flags & 0x80) != 0) SetDlgItemInt(page, kFrameWidows, 3, FALSE);
  else if ((r.paragraph_flags & 0xE00000) == 0xE00000) SetDlgItemInt(page, kFrameWidows, 0, FALSE);
  else SetDlgItemTextW(page, kFrameWidows, u"");
  p.data->request = CHOOSECOLORW{};
  p.data->request.lStructSize = sizeof(CHOOSECOLORW);
  p.data->request.hwndOwner = page;
  p.data->request.lpCustColors = ProcessCustomColours();
  FillColorCombo(page, kFrameLineColour, r.frame_line_color, p.header->language, p.header->string_module);
  FillColorCombo(page, kFrameBackground, r.background_color, p.header->language, p.header->string_module);
}

COLORREF ComboColour(HWND page, int combo) {
  // The colour is taken from the item data, not from the text. CB_GETCURSEL gives the negative
  // CB_ERR when nothing is selected.
  const auto index = SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0);
  if (index < 0) return kMixedColour;  // nothing chosen: no colour to take
  return static_cast<COLORREF>(SendDlgItemMessageW(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Rewrites the widths and colours of the four outer sides from the current width and colour. A
// click on the preset already in force returns early and changes nothing.
void PresetClicked(HWND page, ParagraphPageData* data, int preset) {
  if (data->preset == preset) return;
  BorderPreviewState& f = data->frame;
  for (int side = 0; side < 4; ++side) {
    // Sides are numbered left, top, right, bottom, so 1 is the top and 3 the bottom. With a
    // current width of 15 the bottom preset gives the widths 0, 0, 0, 15.
    const bool on = preset == kFramePresetBox || (preset == kFramePresetTop && side == 1) ||
                    (preset == kFramePresetBottom && side == 3);
    f.widths[side] = on ? f.current_width : 0;
    f.colours[side] = on ? f.current_colour : kAutoColour;
  }
  data->preset = preset;
  SelectPicturePreset(page, preset, kFramePreviewId, nullptr, kFramePresetNone, kFramePresetBox,
                      PictureResolution(page, 0));
}

// Applies the typed width to the selected sides only, and text that cannot be read leaves the
// frame as it was. With left and bottom selected, a width of 30 changes those two sides. They also
// stop being undefined, since they now have a definite width.
void WidthEdited(HWND page, ParagraphPageData* data) {
  int width = 0;
  if (ReadMeasureField(page, kFrameLineWidth, &width, kUnitPoints, 0) == 0) return;
  BorderPreviewState& f = data->frame;
  for (int side = 0; side < kPreviewSides; ++side) {
    if ((f.flags & PreviewSelected(side)) != 0) {
      f.widths[side] = static_cast<int16_t>(width);
      f.flags &= ~PreviewUndefined(side);
    }
  }
  f.current_width = static_cast<int16_t>(width);
  UpdatePreset(page, data);
}

bool Refuse(HWND page, const Page& p, UINT id, int field) {
  ShowDialogMessageById(page, id, field, p.header, p.hosted);
  return false;
}

// Checks the fields and rebuilds the record's frame and pagination values from the frame state and
// the controls. False means a message was shown and the page must stay open.
bool Store(HWND page, const Page& p) {
  ParagraphAttributes& r = p.data->record;
  const BorderPreviewState& f = p.data->frame;
  // A width above half the text width is refused: the 16-bit record field would wrap.
  if (int width = 0; ReadMeasureField(page, kFrameLineWidth, &width, kUnitPoints, 0) != 0 && width > HalfWidth(r)) {
    return Refuse(page, p, 19, kFrameLineWidth);
  }
  // Each defined side writes exactly one bit of its pair; an undefined side writes neither and so
  // stays mixed. Widths 15, 0, 0, 15 give 0x1 and 0x8 for the lines and 0x60000 for top and right,
  // together 0x60009.
  uint32_t flags = 0;
  for (int side = 0; side < 4; ++side) {
    if ((f.flags & PreviewUndefined(side)) != 0) continue;
    if (f.widths[side] != 0) {
      flags |= kSideSet[side];
      r.frame_line_width = static_cast<int16_t>(f.widths[side]);  // the last side wins
    } else {
      flags |= kSideSet[side] << 16;
    }
  }
  // This replaces the whole word, the merge pair included, so the merge box has to be added after
  // it.
  r.frame_flags = flags;
  if (f.background != kMixedColour) r.background_color = f.background;
  if (f.current_colour != kMixedColour) r.frame_line_color = f.current_colour;
  int distance = 0;
  const int half = HalfWidth(r);
  // An empty field is accepted and comes back negative, which becomes the mixed marker below.
  // Unreadable text and distances above half the text width are refused.
  if (ReadMeasureField(page, kFrameDistance, &distance, p.unit, kAllowEmpty) == 0 || distance > half) {
    return Refuse(page, p, 135, kFrameDistance);
  }
  r.frame_distance = distance < 0 ? int16_t{-1} : static_cast<int16_t>(distance);
  if (const UINT merge = IsDlgButtonChecked(page, kFrameMerge); merge != BST_INDETERMINATE) {
    r.frame_flags |= merge == BST_CHECKED ? kMergeSet : kMergeClear;
  }
  for (size_t i = 0; i < std::size(kPaginationBoxes); ++i) {
    const uint32_t set = kPaginationSet[i];
    // Both bits of the pair go first, so an indeterminate box leaves neither behind. Only these
    // pairs are touched because the indents page keeps its direction and line spacing bits in the
    // same word.
    r.paragraph_flags &= ~(set | set << 16);
    const UINT state = IsDlgButtonChecked(page, kPaginationBoxes[i]);
    if (state != BST_INDETERMINATE) r.paragraph_flags |= state == BST_CHECKED ? set : set << 16;
  }
  BOOL read = FALSE;
  const UINT lines = GetDlgItemInt(page, kFrameWidows, &read, FALSE);
  // An empty field or one that is no number leaves the widow bits of the record as they are.
  if (read != FALSE) {
    // The spin control's range does not bind typed text, and the number is used as an index into
    // the four entries of kWidowWords, so this test must stay ahead of the lookup.
    if (lines > 3) return Refuse(page, p, 136, kFrameWidows);
    r.paragraph_flags = (r.paragraph_flags & ~kWidowBits) | kWidowWords[lines];
  }
  return true;
}

// True means the control belongs to this page, even when the notification itself is ignored; false
// leaves the command unanswered.
bool Command(HWND page, const Page& p, int id, UINT code) {
  ParagraphPageData* data = p.data;
  switch (id) {
    case kFrameLineColour:
      if (code == CBN_SELCHANGE) {
        const COLORREF colour = ComboColour(page, id);
        if (colour == kMixedColour || colour == data->frame.current_colour) return true;
        data->frame.current_colour = colour;
        // Only selected sides take the new colour in the preview. The record has a single line
        // colour, and Store fills it from current_colour.
        for (int side = 0; side < kPreviewSides; ++side) {
          if ((data->frame.flags & PreviewSelected(side)) != 0) data->frame.colours[side] = colour;
        }
        Redraw(page);
      }
      return true;
    case kFrameBackground:
      if (code == CBN_SELCHANGE) {
        COLORREF colour = ComboColour(page, id);
        if (colour == kMixedColour) return true;
        // The automatic entry of the background list is kept in the frame as kBeneathColour, so
        // the comparison below has to use the translated value.
        if (colour == kAutoColour) colour = kBeneathColour;
        if (colour != data->frame.background) {
          data->frame.background = colour;
          Redraw(page);
        }
      }
      return true;
    case kFrameLineWidth:
      if (code == EN_CHANGE) WidthEdited(page, data);
      return true;
    case kFrameOtherLine:
    case kFrameOtherBackground: {
      const bool line = id == kFrameOtherLine;
      // The chooser writes through this pointer straight into the frame state. The background is
      // one value for the whole frame, while a new line colour must still be copied to the
      // selected sides.
      COLORREF* colour = line ? &data->frame.current_colour : &data->frame.background;
      HWND notify = GetParent(page) != nullptr ? GetParent(page) : page;
      const int changed = OpenColorChooserFromCombo(
          page, notify, line ? kFrameLineColour : kFrameBackground, id, colour, &data->request,
          GetSysColor(line ? COLOR_WINDOWTEXT : COLOR_WINDOW), &data->choosers[line ? 0 : 1], p.header,
          line ? kLineColourCaption : kBackgroundCaption);
      if (changed != 0 && line) {
        for (int side = 0; side < kPreviewSides; ++side) {
          if ((data->frame.flags & PreviewSelected(side)) != 0) data->frame.colours[side] = *colour;
        }
      }
      if (changed != 0) Redraw(page);
      return true;
    }
    case kFramePresetNone:
    case kFramePresetTop:
    case kFramePresetBottom:
    case kFramePresetBox:
      if (code == BN_CLICKED) PresetClicked(page, data, id);
      return true;
    default: return false;
  }
}

}  // namespace

// Compares widths only, not colours, and returns 0 when a side is undefined or no preset fits.
// Widths 15, 15, 15, 15 are a box and 0, 15, 0, 0 is the top preset, but 15, 0, 0, 0 gives 0.
int32_t FramePresetOf(const BorderPreviewState& frame) {
  const int16_t* w = frame.widths;
  for (int side = 0; side < 4; ++side) {
    if ((frame.flags & PreviewUndefined(side)) != 0) return 0;
  }
  if (w[0] != 0 && w[0] == w[1] && w[1] == w[2] && w[2] == w[3]) return kFramePresetBox;
  // This test must come before the next two: they do not look at the side they are named for, so a
  // frame without lines would pass as the top preset.
  if (w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0) return kFramePresetNone;
  if (w[0] == 0 && w[2] == 0 && w[3] == 0) return kFramePresetTop;
  if (w[0] == 0 && w[1] == 0 && w[2] == 0) return kFramePresetBottom;
  return 0;
}

// Looks up the page data for each message, lets the common page handling answer first, and then
// draws, steps the spins and passes commands on. Until the descriptor is there, messages that need
// page data are turned away or do nothing.
INT_PTR CALLBACK ParagraphTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  Page p{};
  const bool has = PageOf(page, &p);
  INT_PTR answer = FALSE;
  if (AnswerCommonPageMessage(page, message, wparam, lparam, has, has ? static_cast<UINT>(p.header->resolution) : 0,
                              &answer)) {
    return answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);  // the descriptor is the host's while the page is created
      return TRUE;
    // Combo boxes ask for their item size through WM_MEASUREITEM when they are created, so a
    // change of resolution needs the heights set explicitly.
    case WM_DPICHANGED_BEFOREPARENT:
      if (has) SetColorComboItemHeights(page, kFrameLineColour, kFrameBackground, p.resolution);
      return TRUE;
    case WM_MEASUREITEM:
      return has && MeasureColorComboItem(lparam, kFrameLineColour, kFrameBackground, p.resolution) ? TRUE : FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!has || item == nullptr) return FALSE;
      const int id = static_cast<int>(item->CtlID);
      // The range tests here and below rely on the preset ids being consecutive, with each label
      // exactly 20 above its button.
      if (id >= kFramePresetNone && id <= kFramePresetBox) {
        DrawPicturePreset(page, id, *item, p.data->preset == id, p.resolution);
        return TRUE;
      }
      if (id >= kFramePresetNone + 20 && id <= kFramePresetBox + 20) {
        DrawPresetLabel(page, id, *item);
        return TRUE;
      }
      if (item->CtlID == kFramePreview) {
        DrawBorderPreview(p.data->frame, *item, p.resolution);
        return TRUE;
      }
      if (static_cast<int>(item->CtlID) >= kFirstTitle && static_cast<int>(item->CtlID) <= kLastTitle) {
        if ((item->itemAction & ODA_DRAWENTIRE) != 0) {
          DrawTitleRule(page, static_cast<int>(item->CtlID), *item, p.resolution);
        }
        return TRUE;
      }
      if (item->CtlID == kFrameLineColour || item->CtlID == kFrameBackground) {
        DrawColorComboItem(*item, GetSysColor(item->CtlID == kFrameLineColour ? COLOR_WINDOWTEXT : COLOR_WINDOW),
                           p.resolution);
        return TRUE;
      }
      return FALSE;
    }
    case WM_LBUTTONDOWN:
      // A nonzero result means the click altered the frame, so the matching preset has to be
      // worked out again.
      if (has && ClickBorderPreview(&p.data->frame, page, static_cast<UINT>(wparam),
                                    POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, p.resolution) != 0) {
        UpdatePreset(page, p.data);
      }
      return TRUE;
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      if (!has || change == nullptr || change->hdr.code != UDN_DELTAPOS) return FALSE;
      const int id = static_cast<int>(change->hdr.idFrom);
      // The line width steps in points whatever the user's unit is, while the distance follows
      // that unit. Other spins, such as the one for widow lines, are left to their own stepping.
      if (id == kLineWidthUpDown) StepMeasureSpin(page, id, change, kUnitPoints, kFineScale);
      else if (id == kDistanceUpDown) StepMeasureSpin(page, id, change, p.unit, kFineScale);
      else return FALSE;
      return TRUE;
    }
    case WM_COMMAND: {
      if (!has) return FALSE;
      if (p.hosted && GetParent(page) != nullptr) SendMessageW(GetParent(page), kPageCommandReport, wparam, lparam);
      if (LOWORD(wparam) == IDOK) {
        // The sender of IDOK reads the outcome from DWLP_MSGRESULT, 0 for stored and 1 for
        // refused; the TRUE returned below only says the message was handled.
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
