// The chooser's procedure. The six channel values are the truth; setting red, green and blue
// derives hue, saturation and luminance and the other way round, each guarded so that the
// round trip stops and a colour given as red, green and blue keeps its exact channels. A
// field being typed in is not rewritten while it is typed in.
#include "dialogs/colour_chooser.h"

#include <algorithm>
#include <cstring>

#include "core/localized_strings.h"
#include "core/record_initializers.h"
#include "core/window_helpers.h"
#include "dialogs/colour_conversion.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/owner_draw_target.h"
#include "qd34.h"
#include "tables/table_attribute_record.h"

namespace qd {

// Six rows of eight, found as row times 8 plus column. The values are COLORREFs with red in the
// low byte, so 0x0000FF is red and 0xFF0000 blue.
const COLORREF kBasicColours[48] = {
    0x8080FF, 0x80FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF,
    0x0000FF, 0x00FFFF, 0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF,
    0x404080, 0x4080FF, 0x00FF00, 0x808000, 0x804000, 0xFF8080, 0x400080, 0x8000FF,
    0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000, 0x800080, 0xFF0080,
    0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x400040, 0x800040,
    0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x400040, 0xFFFFFF,
};

// Answers the same array on every call, so colours written through the pointer are seen by all
// later callers in the process.
COLORREF* ProcessCustomColours() {
  static COLORREF custom[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  return custom;
}

namespace {

// These two bits share the record's guard with the typing bits, which is why those start at 4.
constexpr uint32_t kSettingRgb = 1;
constexpr uint32_t kSettingHsl = 2;
constexpr int kColumns = 8;
constexpr UINT kSetTableAttributes = 1261;  // QDM_SETTABLEATTR: 0 when no table cell is selected
// One pixel for each hue from 0 to 239 across and each saturation from 0 to 240 down;
// MakeSpectrum's loops rely on these sizes.
constexpr int kSpectrumWidth = 240;
constexpr int kSpectrumHeight = 241;
// Start passes the count 12 along with this table, so the two must change together.
const int kHostTextIds[] = {81, 82, 1, 2, 83, 84, 85, 86, 87, 88, 89, 54};

// The typing bit of each field: 4, 8, 0x10 hue, saturation, luminance; 0x20, 0x40, 0x80 red,
// green, blue.
uint32_t TypingBit(int field) {
  switch (field) {
    case kHueField: return 0x04;
    case kSaturationField: return 0x08;
    case kLuminanceField: return 0x10;
    case kRedField: return 0x20;
    case kGreenField: return 0x40;
    case kBlueField: return 0x80;
    default: return 0;
  }
}

// Relies on the ids of hue, saturation and luminance coming before those of red, green and blue.
int FieldLimit(int field) { return field == kHueField ? 239 : field <= kLuminanceField ? 240 : 255; }

// Null until WM_INITDIALOG has stored the record and again after Release, so callers that can run
// outside that span must check.
ColorDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<ColorDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

UINT ResolutionOf(HWND dialog, const ColorDialogRecord* record) {
  const UINT creating = CreationResolution();
  if (creating != 0) return creating;
  return PictureResolution(dialog, record != nullptr ? static_cast<UINT>(record->header.resolution) : 0);
}

// Skips only the text of the field being typed in; the caller has already stored the value.
// Rewriting the text would disturb the caret under the user's typing.
void WriteField(HWND dialog, ColorDialogRecord* record, int field, int value) {
  if ((record->guard & TypingBit(field)) != 0) return;
  SetDlgItemInt(dialog, field, static_cast<UINT>(value), FALSE);
}

void Redraw(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control != nullptr) InvalidateRect(control, nullptr, FALSE);
}

// Declared ahead because SetRgb and SetHsl call each other; the guard bits end that recursion
// after one step each way.
void SetHsl(HWND dialog, ColorDialogRecord* record, int hue, int saturation, int luminance);

// Stores the channels, then has SetHsl store the derived values. SetHsl converts back and calls
// here again, but the guard bit makes that inner call return at once, so rounded channels never
// replace the given ones.
void SetRgb(HWND dialog, ColorDialogRecord* record, int red, int green, int blue) {
  if ((record->guard & kSettingRgb) != 0) return;
  record->guard |= kSettingRgb;
  bool changed = false;
  // An unchanged channel is neither stored nor written. Channels start at -1, so the first colour
  // set changes all three, even black with its zeros.
  auto store = [&](int32_t* slot, int value, int field) {
    if (*slot == value) return;
    *slot = value;
    WriteField(dialog, record, field, value);
    changed = true;
  };
  store(&record->red, red, kRedField);
  store(&record->green, green, kGreenField);
  store(&record->blue, blue, kBlueField);
  if (changed) {
    int h = 0;
    int s = 0;
    int l = 0;
    RgbToHls(red, green, blue, &h, &s, &l);
    SetHsl(dialog, record, h, s, l);
    Redraw(dialog, kSample);
  }
  // Nothing between setting and clearing the bit returns early; an added return would have to
  // clear it, or later colours would be ignored.
  record->guard &= ~kSettingRgb;
}

// The mirror image of SetRgb: when it is called from there, the channels computed at the end are
// dropped by SetRgb's guard; when a field or a drag calls it, they become the new colour.
void SetHsl(HWND dialog, ColorDialogRecord* record, int hue, int saturation, int luminance) {
  if ((record->guard & kSettingHsl) != 0) return;
  record->guard |= kSettingHsl;
  bool changed = false;
  bool spectrum = false;
  auto store = [&](int32_t* slot, int value, int field) {
    if (*slot == value) return false;
    *slot = value;
    WriteField(dialog, record, field, value);
    changed = true;
    return true;
  };
  // The |= evaluates its right side every time, so both values are stored; a short-circuiting ||
  // would skip the saturation once the hue had changed.
  spectrum |= store(&record->hue, hue, kHueField);
  spectrum |= store(&record->saturation, saturation, kSaturationField);
  // The luminance moves only the arrows. Hue and saturation move the cross in the spectrum and
  // also recolour the luminance bar, so they redraw both.
  if (store(&record->luminance, luminance, kLuminanceField)) Redraw(dialog, kLuminanceArrows);
  if (spectrum) {
    Redraw(dialog, kSpectrum);
    Redraw(dialog, kLuminanceBar);
  }
  if (changed) {
    int r = 0;
    int g = 0;
    int b = 0;
    HlsToRgb(record->hue, record->saturation, record->luminance, &r, &g, &b);
    SetRgb(dialog, record, r, g, b);
  }
  record->guard &= ~kSettingHsl;
}

void SetColour(HWND dialog, ColorDialogRecord* record, COLORREF colour) {
  SetRgb(dialog, record, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Channels below 0 mean that nothing has been chosen yet, a state in which the dialog applies no
// colour.
bool HasColour(const ColorDialogRecord* record) { return record->red >= 0 && record->green >= 0 && record->blue >= 0; }

COLORREF CurrentColour(const ColorDialogRecord* record) {
  return HasColour(record) ? RGB(record->red, record->green, record->blue) : kMixedColour;
}

ColorGrid* GridOf(ColorDialogRecord* record, int id) {
  return id == kBasicGrid ? &record->grids[0] : id == kCustomGrid ? &record->grids[1] : nullptr;
}

// At most one cell in the two grids is selected, so the other grid loses its selection but keeps
// its focus cell. Both windows are redrawn, and the cell's colour becomes the current one.
void SelectCell(HWND dialog, ColorDialogRecord* record, ColorGrid* grid, int column, int row) {
  ColorGrid* other = grid == &record->grids[0] ? &record->grids[1] : &record->grids[0];
  other->selected_column = other->selected_row = -1;
  grid->focus_column = grid->selected_column = column;
  grid->focus_row = grid->selected_row = row;
  InvalidateRect(record->grids[0].window, nullptr, FALSE);
  InvalidateRect(record->grids[1].window, nullptr, FALSE);
  SetColour(dialog, record, grid->colours[row * kColumns + column]);
}

// The cell under a grid point; false off the cells. The column is at most 7 and the row the
// last one, so the last pixels of a width that is no multiple of 8 stay in the grid.
bool CellAt(HWND grid_window, const ColorGrid& grid, POINT p, int* column, int* row) {
  RECT client;
  GetClientRect(grid_window, &client);
  // A client width of 100 gives cells of 12 pixels; x = 99 divides to 8 and is held at column 7.
  const int cell_width = client.right / kColumns;
  const int cell_height = grid.rows > 0 ? client.bottom / grid.rows : 0;
  if (cell_width <= 0 || cell_height <= 0 || p.x < 0 || p.y < 0 || p.x >= client.right || p.y >= client.bottom) {
    return false;
  }
  *column = std::min(kColumns - 1, static_cast<int>(p.x) / cell_width);
  *row = std::min(grid.rows - 1, static_cast<int>(p.y) / cell_height);
  return true;
}

// The arrow keys move only the focus cell and stop at the edges; the colour changes when the space
// bar selects that cell.
void GridKey(HWND dialog, ColorDialogRecord* record, ColorGrid* grid, WPARAM key) {
  switch (key) {
    case VK_SPACE: SelectCell(dialog, record, grid, grid->focus_column, grid->focus_row); return;
    case VK_LEFT: grid->focus_column = std::max(0, grid->focus_column - 1); break;
    case VK_RIGHT: grid->focus_column = std::min(kColumns - 1, grid->focus_column + 1); break;
    case VK_UP: grid->focus_row = std::max(0, grid->focus_row - 1); break;
    case VK_DOWN: grid->focus_row = std::min(grid->rows - 1, grid->focus_row + 1); break;
    default: return;
  }
  InvalidateRect(grid->window, nullptr, FALSE);
}

// Stores the current colour at the custom grid's focus cell and moves on down the column, then to
// the top of the next. From row 0, column 0 the order is row 1 of column 0, then row 0 of column
// 1; after row 1 of column 7 it starts again at the first cell. The change stays in the record's
// copy until End copies it out on OK.
void AddCustomColour(HWND dialog, ColorDialogRecord* record) {
  if (!HasColour(record)) return;
  ColorGrid& grid = record->grids[1];
  grid.colours[grid.focus_row * kColumns + grid.focus_column] = CurrentColour(record);
  if (grid.focus_row == 0) {
    grid.focus_row = 1;
  } else {
    grid.focus_row = 0;
    grid.focus_column = (grid.focus_column + 1) % kColumns;
  }
  InvalidateRect(grid.window, nullptr, FALSE);
  (void)dialog;
}

// Takes a field's text into the colour. `typing` is true for each edit and false when the field
// loses the focus, which is when an unusable text is finally replaced.
void FieldChanged(HWND dialog, ColorDialogRecord* record, int field, bool typing) {
  WCHAR text[16];
  GetDlgItemTextW(dialog, field, text, 16);
  BOOL valid = FALSE;
  UINT value = GetDlgItemInt(dialog, field, &valid, FALSE);
  if (!valid) {
    const bool empty = text[0] == 0;
    // A field emptied on the way to a new number is left empty until the user leaves it.
    if (typing && empty) return;
    // An invalid text shows the current value again.
    const int current = field == kHueField          ? record->hue
                        : field == kSaturationField ? record->saturation
                        : field == kLuminanceField  ? record->luminance
                        : field == kRedField        ? record->red
                        : field == kGreenField      ? record->green
                                                    : record->blue;
    // While no colour is chosen the current value is -1 and the text stays as it is.
    if (current >= 0) SetDlgItemInt(dialog, field, static_cast<UINT>(current), FALSE);
    return;
  }
  const UINT limit = static_cast<UINT>(FieldLimit(field));
  // 300 typed for red becomes 255. Writing the text sends another EN_CHANGE, so a nested call
  // applies 255 first and this one then finds nothing left to change.
  if (value > limit) {
    value = limit;
    SetDlgItemInt(dialog, field, value, FALSE);
  }
  if (typing) record->guard |= TypingBit(field);
  const int v = static_cast<int>(value);
  // Components not chosen yet count as 0, so typing 200 for red into an empty dialog gives 200, 0,
  // 0.
  auto or_zero = [](int32_t x) { return x < 0 ? 0 : x; };
  switch (field) {
    case kHueField: SetHsl(dialog, record, v, or_zero(record->saturation), or_zero(record->luminance)); break;
    case kSaturationField: SetHsl(dialog, record, or_zero(record->hue), v, or_zero(record->luminance)); break;
    case kLuminanceField: SetHsl(dialog, record, or_zero(record->hue), or_zero(record->saturation), v); break;
    case kRedField: SetRgb(dialog, record, v, or_zero(record->green), or_zero(record->blue)); break;
    case kGreenField: SetRgb(dialog, record, or_zero(record->red), v, or_zero(record->blue)); break;
    default: SetRgb(dialog, record, or_zero(record->red), or_zero(record->green), v); break;
  }
  record->guard &= ~TypingBit(field);
}

RECT ControlRectIn(HWND dialog, int id) {
  RECT r{};
  HWND control = GetDlgItem(dialog, id);
  // A missing control gives an empty rectangle, which no mouse point can hit.
  if (control == nullptr) return r;
  GetWindowRect(control, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(dialog, &corner);
  // The rectangle is shifted as a whole by the distance its corner moved, so it keeps its size.
  OffsetRect(&r, corner.x - r.left, corner.y - r.top);
  return r;
}

void Drag(HWND dialog, ColorDialogRecord* record, POINT p) {
  if (record->dragging == kSpectrum) {
    const RECT r = ControlRectIn(dialog, kSpectrum);
    const int width = std::max(1, static_cast<int>(r.right - r.left));
    const int height = std::max(1, static_cast<int>(r.bottom - r.top));
    // In a spectrum 200 pixels wide and high, the point 100, 50 gives hue 120 (119.5 rounded) and
    // saturation 240 - 60 = 180. The clamp is needed because the mouse capture also delivers
    // points outside the control.
    const int hue = std::clamp(MulDiv(239, p.x - r.left, width), 0, 239);
    const int saturation = std::clamp(240 - MulDiv(240, p.y - r.top, height), 0, 240);
    // With no luminance chosen the middle value 120 is taken, the one the spectrum is painted
    // with; at 0 every point would be black.
    SetHsl(dialog, record, hue, saturation, record->luminance < 0 ? 120 : record->luminance);
  } else if (record->dragging == kLuminanceBar) {
    const RECT bar = ControlRectIn(dialog, kLuminanceBar);
    const int height = std::max(1, static_cast<int>(bar.bottom - bar.top));
    const int luminance = std::clamp(240 - MulDiv(240, p.y - bar.top, height), 0, 240);
    // Unchosen hue and saturation become 0 here, so dragging the bar first picks a grey.
    SetHsl(dialog, record, record->hue < 0 ? 0 : record->hue, record->saturation < 0 ? 0 : record->saturation,
           luminance);
  }
}

// Starts a drag if the point is on the spectrum, the bar or the arrow strip, the last two counting
// as one. The capture keeps the moves coming when the pointer leaves the dialog, and the first
// Drag makes a plain click choose a colour.
void MouseDown(HWND dialog, ColorDialogRecord* record, POINT p) {
  const RECT spectrum = ControlRectIn(dialog, kSpectrum);
  const RECT bar = ControlRectIn(dialog, kLuminanceBar);
  const RECT arrows = ControlRectIn(dialog, kLuminanceArrows);
  if (PtInRect(&spectrum, p)) record->dragging = kSpectrum;
  else if (PtInRect(&bar, p) || PtInRect(&arrows, p)) record->dragging = kLuminanceBar;
  else return;
  SetCapture(dialog);
  Drag(dialog, record, p);
}

bool MakeSpectrum(ColorDialogRecord* record) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSpectrumWidth;
  // The negative height makes the bitmap top-down, so the first row in memory is the top one.
  info.bmiHeader.biHeight = -kSpectrumHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  record->spectrum = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A bitmap that was created stays in the record even on this path, and Release deletes it.
  if (record->spectrum == nullptr || bits == nullptr) return false;
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y <= 240; ++y) {
    for (int x = 0; x < kSpectrumWidth; ++x) {
      int r = 0;
      int g = 0;
      int b = 0;
      HlsToRgb(x, y, 120, &r, &g, &b);
      // A 32-bit pixel holds red in bits 16 to 23 and blue in the low byte, the reverse of a
      // COLORREF, so the RGB macro would swap them. Saturation 240 lands in row 0 and saturation 0
      // in row 240.
      pixels[(240 - y) * kSpectrumWidth + x] = static_cast<uint32_t>((r << 16) | (g << 8) | b);
    }
  }
  return true;
}

void StartGrids(HWND dialog, ColorDialogRecord* record) {
  // The cast drops const from a table that is only read: AddCustomColour, the one place that
  // writes a cell, uses the second grid.
  record->grids[0].colours = const_cast<COLORREF*>(kBasicColours);
  record->grids[0].rows = 6;
  record->grids[1].colours = record->custom;
  record->grids[1].rows = 2;
  for (int i = 0; i < 2; ++i) {
    ColorGrid& grid = record->grids[i];
    grid.selected_column = grid.selected_row = -1;
    grid.window = GetDlgItem(dialog, i == 0 ? kBasicGrid : kCustomGrid);
    if (grid.window != nullptr) {
      // The former procedure is kept because ColorBoxProc passes messages on to it and Release
      // puts it back.
      grid.previous = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(grid.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ColorBoxProc)));
    }
  }
}

// Marks the first match and searches the basic grid before the custom one. 0x400040 stands in the
// table twice, at indexes 38 and 46; the first wins, giving row 4, column 6.
void MarkInitialCell(ColorDialogRecord* record, COLORREF colour) {
  for (int i = 0; i < 2; ++i) {
    ColorGrid& grid = record->grids[i];
    const int cells = grid.rows * kColumns;
    for (int k = 0; k < cells; ++k) {
      if (grid.colours[k] != colour) continue;
      grid.focus_column = grid.selected_column = k % kColumns;
      grid.focus_row = grid.selected_row = k / kColumns;
      return;
    }
  }
}

bool Start(HWND dialog, ColorDialogRecord* record) {
  // The record is attached before any call that can send messages back to the dialog, since its
  // procedure and the grids' find it only through this slot.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
  if (record->caption_id != 0) {
    WCHAR caption[80];
    if (LoadLocalizedString(record->caption_id, caption, 80, static_cast<uint16_t>(record->header.language),
                            record->header.string_module) > 0) {
      SetWindowTextW(dialog, caption);
    }
  }
  // For this language the string module field carries a callback for the texts, not a module.
  if (record->header.language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(record->header.string_module), dialog, kHostTextIds,
                           12, 3800, true);
  }
  const CHOOSECOLORW* request = record->request;
  const bool initial = request != nullptr && (request->Flags & CC_RGBINIT) != 0;
  if (request != nullptr && request->lpCustColors != nullptr) {
    // The dialog edits its own copy of the sixteen custom colours, so a cancelled dialog leaves
    // the caller's array as it was.
    std::memcpy(record->custom, request->lpCustColors, sizeof(record->custom));
  } else {
    std::fill(record->custom, record->custom + 16, COLORREF{0xFFFFFF});
  }
  if (!MakeSpectrum(record)) return false;
  StartGrids(dialog, record);
  // Needs StartGrids to have run, which supplies the colours and rows to search and resets both
  // selections.
  if (initial) MarkInitialCell(record, request->rgbResult);
  // Set before the initial colour so that every channel counts as changed; a leftover 0 would keep
  // a black start from filling its fields.
  record->red = record->green = record->blue = -1;
  record->hue = record->saturation = record->luminance = -1;
  if (initial) SetColour(dialog, record, request->rgbResult);
  return true;
}

// Sends the colour to the owner of a hosted dialog as the target demands. Where a message takes a
// pair, the half that is not meant holds the mixed colour.
void SendApply(HWND dialog, ColorDialogRecord* record) {
  HWND owner = record->header.owner;
  if (owner == nullptr || !IsWindow(owner) || !HasColour(record)) return;  // no colour chosen: nothing to apply
  const COLORREF colour = CurrentColour(record);
  const bool automatic = colour == record->automatic;
  switch (record->target) {
    case kTargetTextColour: {
      uint32_t pair[2] = {colour, kMixedColour};
      SendMessageW(owner, QDM_SETCHARCOLORS, automatic ? 1 : 2, reinterpret_cast<LPARAM>(pair));
      return;
    }
    case kTargetTextBackground: {
      uint32_t pair[2] = {kMixedColour, colour};
      // Equality with the record's background is tested before the automatic colour, so it decides
      // when both match.
      const WPARAM bits = colour == record->background ? 16 : automatic ? 4 : 8;
      SendMessageW(owner, QDM_SETCHARCOLORS, bits, reinterpret_cast<LPARAM>(pair));
      return;
    }
    case kTargetFrameLine:
    case kTargetBackground: {
      TableAttributeRecord cells{};
      (void)InitTableAttributes(&cells);
      (record->target == kTargetFrameLine ? cells.frame_color : cells.background_color) = colour;
      // Table cells come first: a nonzero reply means they took the colour, and 0 sends it to the
      // paragraphs instead, with the background at index 0 and the line at index 1.
      if (SendMessageW(owner, kSetTableAttributes, 0, reinterpret_cast<LPARAM>(&cells)) != 0) return;
      uint32_t pair[2] = {kMixedColour, kMixedColour};  // background, line
      pair[record->target == kTargetFrameLine ? 1 : 0] = colour;
      SendMessageW(owner, QDM_SETPARACOLORS, 0, reinterpret_cast<LPARAM>(pair));
      return;
    }
    case kTargetPage:
      SendMessageW(owner, QDM_SETBACKCOLOR, automatic ? 1 : 0, static_cast<LPARAM>(colour));
      return;
    default:
      return;
  }
  (void)dialog;
}

// Closes in one of three ways: a modal dialog ends with 1 or 0, a nested one reports to its opener
// and stays open, and any other hosted one applies on OK and destroys itself. The caller's request
// is filled beforehand in all three, and only on OK.
void End(HWND dialog, ColorDialogRecord* record, bool ok) {
  if (ok) {
    CHOOSECOLORW* request = record->request;
    if (request != nullptr && request->lpCustColors != nullptr) {
      std::memcpy(request->lpCustColors, record->custom, sizeof(record->custom));
    }
    // Without a chosen colour the request keeps the colour it came with.
    if (request != nullptr && HasColour(record)) request->rgbResult = CurrentColour(record);
  }
  if (record->header.hosted == 0) {
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  if (record->opener_button != 0 && record->opener_window != nullptr) {
    // The result must be in the record before the message goes out, as the opener handles it
    // before SendMessageW returns. By then the record may be freed, so nothing may touch it
    // afterwards.
    record->result = ok ? 1 : 2;
    SendMessageW(record->opener_window, WM_COMMAND, record->opener_button,
                 reinterpret_cast<LPARAM>(GetDlgItem(record->opener_window, static_cast<int>(record->opener_button))));
    return;  // the opener destroys this dialog
  }
  // Applying comes before destroying, because WM_DESTROY frees a hosted record. The window is
  // checked again since the owner's handling of the message could already have closed the dialog.
  if (ok) SendApply(dialog, record);
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

// Undoes what Start set up, for WM_DESTROY as well as for a failed start, so each step allows for
// things that were never created.
void Release(HWND dialog, ColorDialogRecord* record) {
  for (ColorGrid& grid : record->grids) {
    if (grid.window != nullptr && IsWindow(grid.window) && grid.previous != nullptr) {
      SetWindowLongPtrW(grid.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(grid.previous));
    }
    grid.window = nullptr;
  }
  if (record->spectrum != nullptr) DeleteObject(record->spectrum);
  record->spectrum = nullptr;
  // With the slot cleared, a WM_DESTROY that comes later finds no record and does not release it a
  // second time.
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  // Only a hosted record is freed here; a modal one remains with whoever ran the dialog.
  if (record->header.hosted != 0) GlobalFree(GlobalHandle(record));
}

// ---- drawing ----

void DrawGrid(const DRAWITEMSTRUCT& item, ColorDialogRecord* record, UINT resolution) {
  ColorGrid* grid = GridOf(record, static_cast<int>(item.CtlID));
  if (grid == nullptr || grid->rows <= 0) return;
  const OwnerDrawTarget target(item, resolution);
  const RECT& r = item.rcItem;
  target.Fill(r, GetSysColor(COLOR_BTNFACE));
  // The same whole division as in CellAt, so that a click finds the cell drawn under it; a change
  // to one needs the other.
  const int cell_width = (r.right - r.left) / kColumns;
  const int cell_height = (r.bottom - r.top) / grid->rows;
  const int inset = target.Length(4);
  const int one = std::max(1, target.Length(1));
  for (int row = 0; row < grid->rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // The inset is taken off the left and top only, which leaves the gaps between cells where
      // the selection and focus frames are drawn.
      const RECT cell{r.left + column * cell_width + inset, r.top + row * cell_height + inset,
                      r.left + (column + 1) * cell_width, r.top + (row + 1) * cell_height};
      target.Frame(cell, 0x000000);
      RECT inner = cell;
      InflateRect(&inner, -one, -one);
      target.Fill(inner, grid->colours[row * kColumns + column]);
      if (column == grid->selected_column && row == grid->selected_row) {
        RECT outer = cell;
        InflateRect(&outer, one, one);
        target.Frame(outer, 0xFF0000);
      }
      // The focus mark shows only while the grid has the keyboard focus, so ColorBoxProc redraws
      // the grid whenever it gains or loses it.
      if (column == grid->focus_column && row == grid->focus_row && GetFocus() == grid->window) {
        RECT focus = cell;
        InflateRect(&focus, 2 * one, 2 * one);
        target.Focus(focus);
      }
    }
  }
}

void DrawSpectrum(const DRAWITEMSTRUCT& item, ColorDialogRecord* record, UINT resolution) {
  const OwnerDrawTarget target(item, resolution);
  const RECT& r = item.rcItem;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (target.Svg()) {
    // Bands of the spectrum: an SVG document takes no bitmap through the drawing layer.
    constexpr int kBands = 12;
    for (int by = 0; by < kBands; ++by) {
      for (int bx = 0; bx < kBands; ++bx) {
        int red = 0;
        int green = 0;
        int blue = 0;
        // The twelve steps give hues 0, 20 and so on to 220 from left to right, and saturations
        // 240 down to 20 from top to bottom.
        HlsToRgb(bx * 240 / kBands, 240 - by * 240 / kBands, 120, &red, &green, &blue);
        const RECT band{r.left + bx * width / kBands, r.top + by * height / kBands, r.left + (bx + 1) * width / kBands,
                        r.top + (by + 1) * height / kBands};
        target.Fill(band, RGB(red, green, blue));
      }
    }
  } else if (record->spectrum != nullptr) {
    HDC memory = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(memory, record->spectrum);
    StretchBlt(item.hDC, r.left, r.top, width, height, memory, 0, 0, kSpectrumWidth, kSpectrumHeight, SRCCOPY);
    // The bitmap is taken out of the memory DC again because a bitmap can be selected into only
    // one DC at a time and the next drawing needs it.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  target.Frame(r, GetSysColor(COLOR_BTNSHADOW));
  if (record->hue < 0 || record->saturation < 0) return;
  // Inverts the mapping in Drag: hue 239 lies on the right edge and saturation 0 on the bottom
  // edge, so part of the cross can fall outside and is clipped.
  const int x = r.left + MulDiv(record->hue, width, 239);
  const int y = r.bottom - MulDiv(record->saturation, height, 240);
  const int gap = target.Length(4);
  const int arm = target.Length(5);
  const int thick = std::max(1, target.Length(3));
  auto clip = [&r](RECT a) {
    RECT out;
    IntersectRect(&out, &a, &r);
    return out;
  };
  // Four separate arms leave the middle open, so the chosen colour stays visible between them.
  target.Fill(clip(RECT{x - gap - arm, y - thick / 2, x - gap, y - thick / 2 + thick}), 0);
  target.Fill(clip(RECT{x + gap, y - thick / 2, x + gap + arm, y - thick / 2 + thick}), 0);
  target.Fill(clip(RECT{x - thick / 2, y - gap - arm, x - thick / 2 + thick, y - gap}), 0);
  target.Fill(clip(RECT{x - thick / 2, y + gap, x - thick / 2 + thick, y + gap + arm}), 0);
}

void DrawLuminanceBar(const DRAWITEMSTRUCT& item, ColorDialogRecord* record, UINT resolution) {
  const OwnerDrawTarget target(item, resolution);
  const RECT& r = item.rcItem;
  const int height = r.bottom - r.top;
  const int hue = std::max(0, static_cast<int>(record->hue));
  const int saturation = std::max(0, static_cast<int>(record->saturation));
  // 241 bands give each luminance from 0 to 240 its own; an SVG target makes do with 24
  // rectangles.
  const int bands = target.Svg() ? 24 : 241;
  for (int band = 0; band < bands; ++band) {
    int red = 0;
    int green = 0;
    int blue = 0;
    HlsToRgb(hue, saturation, band * 240 / (bands - 1), &red, &green, &blue);
    // Bands stack upwards from the dark end. Each top edge is computed by the same expression as
    // the next band's bottom edge, so rounding leaves no gaps.
    const RECT strip{r.left, r.bottom - (band + 1) * height / bands, r.right, r.bottom - band * height / bands};
    target.Fill(strip, RGB(red, green, blue));
  }
  target.Frame(r, GetSysColor(COLOR_BTNSHADOW));
}

void DrawArrows(const DRAWITEMSTRUCT& item, HWND dialog, ColorDialogRecord* record, UINT resolution) {
  const OwnerDrawTarget target(item, resolution);
  const RECT& r = item.rcItem;
  target.Fill(r, GetSysColor(COLOR_BTNFACE));
  if (record->luminance < 0) return;
  const RECT bar = ControlRectIn(dialog, kLuminanceBar);
  const RECT strip = ControlRectIn(dialog, kLuminanceArrows);
  // The bar's height in the strip's units: the two controls share the dialog's pixels.
  const int scale_num = r.bottom - r.top;
  // The drawing's rectangle may be in other units than the dialog's pixels, so positions are
  // scaled by the ratio of the strip's two heights; the minimum of 1 avoids a zero divisor.
  const int scale_den = std::max(1, static_cast<int>(strip.bottom - strip.top));
  const int bar_top = r.top + MulDiv(bar.top - strip.top, scale_num, scale_den);
  const int bar_height = MulDiv(bar.bottom - bar.top, scale_num, scale_den);
  // With a bar 200 high, luminance 180 lies 150 above its bottom, which is 50 below its top.
  const int y = bar_top + bar_height - MulDiv(record->luminance, bar_height, 240);
  const int depth = target.Length(7);
  const int half = target.Length(6);
  DrawArrowGlyph(target.context(), nullptr, r.left, y - half, depth, 2 * half, 2, false, resolution, target.kind());
}

void DrawSample(const DRAWITEMSTRUCT& item, ColorDialogRecord* record, UINT resolution) {
  const OwnerDrawTarget target(item, resolution);
  // With no colour chosen the sample takes the button face colour and looks empty.
  target.Fill(item.rcItem, HasColour(record) ? CurrentColour(record) : GetSysColor(COLOR_BTNFACE));
  target.Frame(item.rcItem, GetSysColor(COLOR_BTNSHADOW));
}

bool DrawItem(HWND dialog, ColorDialogRecord* record, const DRAWITEMSTRUCT& item) {
  const UINT resolution = ResolutionOf(dialog, record);
  switch (item.CtlID) {
    case kBasicGrid:
    case kCustomGrid: DrawGrid(item, record, resolution); return true;
    case kSpectrum: DrawSpectrum(item, record, resolution); return true;
    case kLuminanceBar: DrawLuminanceBar(item, record, resolution); return true;
    case kLuminanceArrows: DrawArrows(item, dialog, record, resolution); return true;
    case kSample: DrawSample(item, record, resolution); return true;
    default: return false;
  }
}

}  // namespace

// The procedure of both grid windows. It finds its grid through the parent's record and its own
// control id; when there is no record it can only use the default handling, since the former
// procedure is stored there too.
LRESULT CALLBACK ColorBoxProc(HWND grid_window, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND dialog = GetParent(grid_window);
  ColorDialogRecord* record = RecordOf(dialog);
  ColorGrid* grid = record != nullptr ? GridOf(record, GetDlgCtrlID(grid_window)) : nullptr;
  if (grid == nullptr) return DefWindowProcW(grid_window, message, wparam, lparam);
  const WNDPROC previous = grid->previous;
  switch (message) {
    // Without this reply the dialog manager would use the arrow keys to move between controls and
    // GridKey would never see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case kHostKeyDown:
      GridKey(dialog, record, grid, wparam);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != grid_window) SetFocus(grid_window);
      int column = 0;
      int row = 0;
      if (CellAt(grid_window, *grid, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &column, &row)) {
        SelectCell(dialog, record, grid, column, row);
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The former procedure still gets the focus messages; the redraw only shows or hides the
      // focus mark.
      InvalidateRect(grid_window, nullptr, FALSE);
      break;
    default: break;
  }
  return CallWindowProcW(previous, grid_window, message, wparam, lparam);
}

INT_PTR CALLBACK ChooseColorDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  ColorDialogRecord* record = RecordOf(dialog);
  INT_PTR handled = FALSE;
  // Hosted handling comes before the dialog's own and can consume a message; it needs the record's
  // resolution, so messages before WM_INITDIALOG skip it.
  if (record != nullptr &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(record->header.resolution), &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<ColorDialogRecord*>(lparam);
      if (given == nullptr || !Start(dialog, given)) {
        if (given != nullptr) Release(dialog, given);
        if (given != nullptr && given->header.hosted == 0) EndDialog(dialog, 0);
        else DestroyWindow(dialog);
      }
      return TRUE;
    }
    case WM_SETFONT:
      // WM_SETFONT arrives before WM_INITDIALOG, so the dialog is mirrored before Start runs.
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_DRAWITEM:
      if (record == nullptr) return FALSE;
      return DrawItem(dialog, record, *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)) ? TRUE : FALSE;
    case WM_LBUTTONDOWN:
      if (record != nullptr) MouseDown(dialog, record, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return TRUE;
    case WM_MOUSEMOVE:
      if (record != nullptr && record->dragging != 0) Drag(dialog, record, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return TRUE;
    case WM_LBUTTONUP:
      if (record != nullptr && record->dragging != 0) {
        // The release point is applied too, so the colour matches where the button came up even if
        // no move was reported there.
        Drag(dialog, record, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        record->dragging = 0;
        if (GetCapture() == dialog) ReleaseCapture();
      }
      return TRUE;
    case WM_COMMAND: {
      if (record == nullptr) return FALSE;
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      if (id >= kHueField && id <= kBlueField) {
        // Texts written by SetRgb and SetHsl also raise EN_CHANGE. Ignoring those while a setting
        // bit is on keeps a half-updated colour from being read back as the user's input.
        if (code == EN_CHANGE && (record->guard & (kSettingRgb | kSettingHsl)) == 0) FieldChanged(dialog, record, id, true);
        else if (code == EN_KILLFOCUS) FieldChanged(dialog, record, id, false);
        return TRUE;
      }
      if (id == kAddCustom && code == BN_CLICKED) {
        AddCustomColour(dialog, record);
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        End(dialog, record, id == IDOK);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      // The record was fetched before the switch, so it is still at hand here; for a hosted dialog
      // this call frees it.
      if (record != nullptr) Release(dialog, record);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
