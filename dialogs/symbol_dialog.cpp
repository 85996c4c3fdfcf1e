// The symbol dialog's procedure and its grid. Cells are numbered so that the first valid cell
// starts the first row: for a symbol font every code of the range is its own cell, for any
// other font the codes with a glyph are numbered from 0, so the grid has no empty cells.
#include "dialogs/symbol_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/localized_strings.h"
#include "core/wide_text.h"
#include "core/window_helpers.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_text.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/owner_draw_target.h"
#include "edit/dialog_keyboard_hook.h"
#include "format/font_validation.h"
#include "layout/formatting_ic_cache.h"
#include "qd34.h"

namespace qd {
namespace {

// Shows the characters of a font in an owner-drawn grid and reports the chosen one as a modal
// result, as a command to an opener window or as a QDM_INSERTSYMBOL message to the owner. LoadFont
// checks the face, has BuildSymbolCodeTables map codes to cells and selects a start cell. Mouse
// and keyboard input reaches the grid through ListCharSelect and ends in SelectCell or Scroll,
// which keep the code, the selected cell and row, the scroll position and the top cell in step.
// Release undoes the grid's subclassing and frees the tables, and must run before the record goes.
constexpr UINT kHostTextBase = 600;
constexpr UINT kStringInsert = 195;
constexpr UINT kStringClose = 196;
constexpr uint16_t kNoCell = 0xFFFF;
constexpr int kShownCells = kSymbolColumns * kSymbolRows;
constexpr int kGridInset = 3;
const int kHostTextIds[] = {1, 2, 81, 82};

// Null until Start has stored the record and again after Release, which clears the slot.
SymbolDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<SymbolDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool Hosted(const SymbolDialogRecord& r) { return r.header.hosted != 0; }

// While a creation resolution is set it takes precedence over the one kept in the record.
UINT ResolutionOf(HWND dialog, const SymbolDialogRecord& r) {
  return CreationResolution() != 0 ? CreationResolution()
                                   : PictureResolution(dialog, static_cast<UINT>(r.header.resolution));
}

// The whole array is cleared and at most 31 characters are copied, so the name stays terminated. A
// null face gives an empty name, which LoadFont replaces with Symbol.
void SetFace(LOGFONTW* font, const WCHAR* face) {
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  for (int i = 0; i < 31 && face != nullptr && face[i] != 0; ++i) font->lfFaceName[i] = face[i];
}

// The range is tested before the table is read. A code inside the range can still lack a cell,
// because a font may have gaps between its first and last code.
bool HasCell(const SymbolDialogRecord& r, int code) {
  return r.tables != nullptr && code >= r.first_code && code <= r.last_code && r.tables->cell_of_code[code] != kNoCell;
}

void ClearCells(SymbolCodeTables* t) {
  std::fill(std::begin(t->cell_of_code), std::end(t->cell_of_code), kNoCell);
  std::fill(std::begin(t->code_of_cell), std::end(t->code_of_cell), kNoCell);
}

// Every code of the range is a cell of its own.
void EveryCodeACell(SymbolDialogRecord* r) {
  SymbolCodeTables* t = r->tables;
  ClearCells(t);
  for (int code = r->first_code; code <= r->last_code; ++code) {
    t->cell_of_code[code] = static_cast<uint16_t>(code);
    t->code_of_cell[code] = static_cast<uint16_t>(code);
  }
  // Here a cell has the same number as its code, so the first cell is not 0. For the codes 32 to
  // 255 the cells also run from 32 to 255, and code 65 is the 34th cell of the grid. Code that
  // turns cells into rows must subtract first_cell.
  r->first_cell = r->first_code;
  r->last_cell = r->last_code;
}

// identity holds each code at its own index, so a slice of it is the text made of consecutive
// codes, and the answers land in glyph at the same indexes. An empty range succeeds without a
// call.
bool Query(SymbolCodeTables* t, int first, int last, GlyphQuery glyphs, void* context) {
  if (last < first) return true;
  const int count = last - first + 1;
  return glyphs(context, reinterpret_cast<const WCHAR*>(&t->identity[first]), count, &t->glyph[first]) != GDI_ERROR;
}

// Index 0 is the font's glyph for missing characters, and 0xFFFF marks a code that has no glyph or
// was not asked for.
bool HasGlyph(uint16_t index) { return index != 0 && index != 0xFFFF; }

void ShowCode(HWND dialog, const SymbolDialogRecord& r) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  WCHAR text[5] = {};
  // The shifts 12, 8, 4 and 0 pick the digits from the left, so 0x00E9 is written as 00E9 with its
  // leading zeros. Setting the text raises EN_CHANGE and so calls CodeEdited, which does not write
  // the field again; that ends the round.
  for (int i = 0; i < 4; ++i) text[i] = kDigits[(r.code >> (12 - 4 * i)) & 0xF];
  SetDlgItemTextW(dialog, kSymbolCode, text);
}

void UpdateScrollBar(const SymbolDialogRecord& r) {
  if (r.scroll_bar == nullptr) return;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The bar counts rows. Windows stops the thumb at nMax - nPage + 1, which is rows - kSymbolRows
  // and so equals largest_scroll when the grid does not fit.
  info.nMax = std::max(0, r.rows - 1);
  info.nPage = kSymbolRows;
  info.nPos = r.scroll;
  SetScrollInfo(r.scroll_bar, SB_CTL, &info, TRUE);
}

void RedrawGrid(const SymbolDialogRecord& r) {
  // No background erase is asked for, because DrawGrid fills the whole rectangle itself.
  if (r.grid != nullptr) InvalidateRect(r.grid, nullptr, FALSE);
}

int RowOfCell(const SymbolDialogRecord& r, int cell) { return (cell - r.first_cell) / kSymbolColumns; }

// With reposition the row of the cell is placed row_offset rows below the top, and a missing cell
// is replaced by the first one. Without it a missing cell changes nothing, and the grid scrolls
// only if the cell is out of view. The tables must exist.
void SelectCell(HWND dialog, SymbolDialogRecord* r, int cell, bool reposition, bool show_code, int row_offset) {
  const bool missing = cell < r->first_cell || cell > r->last_cell || r->tables->code_of_cell[cell] == kNoCell;
  if (missing) {
    if (!reposition) {
      // The selection stays, but the code field is written again so that it shows the code that is
      // really selected.
      if (show_code) ShowCode(dialog, *r);
      return;
    }
    cell = r->first_cell;
  }
  const bool shown = cell >= r->top_cell && cell < r->top_cell + kShownCells;
  if (reposition || !shown) {
    // A jump out of view keeps the selection at its old height in the grid. With selected row 10
    // and scroll 8 the offset is 2, so a jump to row 20 scrolls to 18, unless largest_scroll is
    // smaller.
    const int offset = reposition ? row_offset : r->selected_row - r->scroll;
    r->selected_cell = cell;
    r->code = r->tables->code_of_cell[cell];
    const int row = RowOfCell(*r, cell);
    int scroll = row >= offset && r->rows > kSymbolRows ? row - offset : 0;
    // Near the end of the font the offset cannot be kept: the last page stops the scrolling and
    // the selection sits lower in the grid.
    scroll = std::clamp(scroll, 0, r->largest_scroll);
    r->selected_row = row;
    r->scroll = scroll;
    r->top_cell = r->first_cell + kSymbolColumns * scroll;
    UpdateScrollBar(*r);
    RedrawGrid(*r);
  } else if (cell != r->selected_cell && cell <= r->last_cell) {
    r->selected_cell = cell;
    r->code = r->tables->code_of_cell[cell];
    r->selected_row = RowOfCell(*r, cell);
    RedrawGrid(*r);
  }
  if (show_code) ShowCode(dialog, *r);
}

// Travels through BuildSymbolCodeTables as the untyped context for QueryFont. It lives on the
// stack of LoadFont, which is enough because the queries finish before that call returns.
struct FontContext {
  HWND window;
  LOGFONTW description;
};

DWORD QueryFont(void* context, const WCHAR* codes, int count, WORD* indices) {
  auto* c = static_cast<FontContext*>(context);
  // The flag makes GDI answer 0xFFFF for codes without a glyph, the value HasGlyph and the search
  // for the last code rely on.
  return GetGlyphIndicesForFont(c->window, c->description, codes, count, indices, GGI_MARK_NONEXISTING_GLYPHS);
}

bool FaceInList(HWND dialog, const WCHAR* face, int* index) {
  HWND list = GetDlgItem(dialog, kSymbolFaceList);
  const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    WCHAR text[64] = {};
    // Names of 63 characters or more are passed over, so the text and its terminator fit the
    // buffer.
    if (SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 63) continue;
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    // The comparison is by exact characters, so a face that differs only in case is not found.
    if (std::u16string(text) == face) {
      *index = i;
      return true;
    }
  }
  return false;
}

// Loads the face of r->font; false when it (and with the search "Symbol" too) is missing.
bool LoadFont(HWND dialog, SymbolDialogRecord* r, bool search, bool select) {
  // Read now, because BuildSymbolCodeTables overwrites the flag with that of the new font.
  const bool was_symbol = r->symbol_font;
  // The first load puts the selection three rows below the top where possible; a later change of
  // face keeps its present height in the grid.
  const int row_offset = search ? 3 : r->selected_row - r->scroll;
  if (r->font.lfFaceName[0] == 0) SetFace(&r->font, u"Symbol");
  if (search) {
    int index = -1;
    if (!FaceInList(dialog, r->font.lfFaceName, &index)) {
      if (std::u16string(r->font.lfFaceName) == u"Symbol") return false;
      SetFace(&r->font, u"Symbol");
      // The wanted character belonged to the missing face. Code 0 lies below the first code 32, so
      // it has no cell and the selection falls back to the start of the font.
      r->code = 0;
      if (!FaceInList(dialog, r->font.lfFaceName, &index)) return false;
    }
    r->face_index = index;
    // CB_SETCURSEL raises no CBN_SELCHANGE, so this does not lead back into FaceChosen.
    SendDlgItemMessageW(dialog, kSymbolFaceList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  LOGFONTW description{};
  description.lfHeight = -200;
  description.lfWeight = FW_NORMAL;
  // The face is first asked for with the default character set; the metrics then tell whether it
  // is a symbol font, and only in that case is the description narrowed to SYMBOL_CHARSET.
  description.lfCharSet = DEFAULT_CHARSET;
  SetFace(&description, r->font.lfFaceName);
  TEXTMETRICW metrics{};
  if (!GetFontMetricsForWindow(dialog, description, &metrics)) return false;
  const bool symbol = metrics.tmCharSet == SYMBOL_CHARSET;
  if (symbol) description.lfCharSet = SYMBOL_CHARSET;
  // Replaced only after the metrics were read. On an earlier failure the record may still hold the
  // rejected face, which is why FaceChosen keeps a copy of the old font.
  r->font = description;
  FontContext context{dialog, description};
  BuildSymbolCodeTables(r, symbol, metrics.tmLastChar, QueryFont, &context);
  if (select) {
    // A code keeps its meaning from one text font to another, so the selection survives that
    // change. When either font is a symbol font the same code can stand for an unrelated picture,
    // and the selection starts at the first code. The first load keeps the caller's character if
    // it has a cell.
    const bool keep = HasCell(*r, r->code) && (search || (!was_symbol && !symbol));
    const int code = keep ? r->code : r->first_code;
    SelectCell(dialog, r, HasCell(*r, code) ? r->tables->cell_of_code[code] : r->first_cell, true, true, row_offset);
  }
  return true;
}

void FillFaces(HWND dialog, const SymbolDialogRecord& r) {
  // The information context is needed only while the faces are listed and is given back right
  // after.
  HDC dc = AcquireFormattingIC(r.formatting_device);
  HGLOBAL faces = ListInstalledFaceNames(dc, nullptr, r.font_options);
  (void)ReleaseFormattingIC(dc);
  FillComboFromList(dialog, kSymbolFaceList, faces);
  if (faces != nullptr) GlobalFree(faces);
  RemoveAdjacentDuplicates(GetDlgItem(dialog, kSymbolFaceList));
  SendDlgItemMessageW(dialog, kSymbolFaceList, CB_SETMINVISIBLE, 12, 0);
}

// Gives the grid its procedure back and frees the code tables.
void Release(HWND dialog, SymbolDialogRecord* r) {
  // The slot is cleared first, so messages that arrive during the rest of the cleanup find no
  // record.
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  if (r->grid != nullptr && r->grid_procedure != nullptr) {
    // The old procedure is put back before the tables go, so the grid no longer enters
    // ListCharSelect and its code that reads them.
    SetWindowLongPtrW(r->grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(r->grid_procedure));
    SetWindowLongPtrW(r->grid, GWLP_USERDATA, 0);
    r->grid_procedure = nullptr;
  }
  if (r->tables != nullptr) GlobalFree(GlobalHandle(r->tables));
  r->tables = nullptr;
}

// A dialog that cannot start: a modal run ends with 0, any other is destroyed; the opener
// keeps its record either way.
void Fail(HWND dialog, SymbolDialogRecord* r) {
  // Release empties the slot, so the WM_DESTROY raised below does not free a hosted record.
  // RunSymbolDialog does that when it finds no window, and frees it just once.
  Release(dialog, r);
  if (!Hosted(*r)) EndDialog(dialog, 0);
  else DestroyWindow(dialog);
}

void Start(HWND dialog, SymbolDialogRecord* r) {
  r->dialog = dialog;
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(r));
  r->grid = GetDlgItem(dialog, kSymbolGrid);
  r->scroll_bar = GetDlgItem(dialog, kSymbolScrollBar);
  // The block is not zeroed: identity and the cell tables are filled here, and glyph is filled by
  // BuildSymbolCodeTables before it is read.
  HGLOBAL tables = GlobalAlloc(GMEM_FIXED, sizeof(SymbolCodeTables));
  if (tables == nullptr) {
    Fail(dialog, r);
    return;
  }
  r->tables = static_cast<SymbolCodeTables*>(tables);
  // The counter has to be wider than 16 bits; a uint16_t would wrap from 65535 to 0 and never end
  // the loop.
  for (int code = 0; code < 65536; ++code) r->tables->identity[code] = static_cast<uint16_t>(code);
  ClearCells(r->tables);
  // The list must be filled before LoadFont, which searches it for the face.
  FillFaces(dialog, *r);
  if (!LoadFont(dialog, r, true, true)) {
    Fail(dialog, r);
    return;
  }
  if (r->grid != nullptr) {
    // The record is attached before the procedure is replaced, so ListCharSelect finds it from its
    // first message on.
    SetWindowLongPtrW(r->grid, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(r));
    r->grid_procedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(r->grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListCharSelect)));
  }
  if (r->header.language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(r->header.string_module), dialog, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, true);
  }
  if (r->insert_mode != 0) {
    WCHAR text[64] = {};
    (void)LoadLocalizedString(kStringInsert, text, 64, static_cast<uint16_t>(r->header.language), r->header.string_module);
    SetDlgItemTextW(dialog, IDOK, text);
    SetModelessDialog(ModelessDialog::kSymbol, dialog);
  }
  // The grid takes the focus. ListCharDlg returns FALSE from WM_INITDIALOG, so Windows does not
  // move it to another control afterwards.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(r->grid), TRUE);
}

// Moves the view and the selection together, so the selection keeps its place in the grid while
// the character under it changes.
void Scroll(HWND dialog, SymbolDialogRecord* r, int code, int thumb) {
  int position = r->scroll;
  switch (code) {
    case SB_LINEUP: position = std::max(0, position - 1); break;
    case SB_LINEDOWN: position = std::min(r->largest_scroll, position + 1); break;
    case SB_PAGEUP: position = position < 7 ? 0 : position - kSymbolRows; break;
    case SB_PAGEDOWN: position = std::min(r->largest_scroll, position + kSymbolRows); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = std::clamp(thumb, 0, r->largest_scroll); break;
    default: return;
  }
  // The scroll position counts rows and the cells count characters. A delta of 2 moves scroll and
  // selected_row by 2, but top_cell and selected_cell by 2 * kSymbolColumns.
  const int delta = position - r->scroll;
  r->scroll = position;
  r->top_cell += kSymbolColumns * delta;
  r->selected_cell += kSymbolColumns * delta;
  r->selected_row += delta;
  // The last row may be only partly filled. A selection that would fall behind the last cell
  // climbs row by row in its column until it meets one.
  while (r->selected_cell > r->last_cell && r->selected_row > 0) {
    r->selected_cell -= kSymbolColumns;
    r->selected_row -= 1;
  }
  if (r->selected_cell >= r->first_cell && r->selected_cell <= r->last_cell) {
    r->code = r->tables->code_of_cell[r->selected_cell];
  }
  UpdateScrollBar(*r);
  ShowCode(dialog, *r);
  RedrawGrid(*r);
}

void Key(SymbolDialogRecord* r, UINT key) {
  HWND dialog = r->dialog;
  const int cell = r->selected_cell;
  switch (key) {
    case VK_PRIOR: Scroll(dialog, r, SB_PAGEUP, 0); return;
    case VK_NEXT: Scroll(dialog, r, SB_PAGEDOWN, 0); return;
    case VK_END: SelectCell(dialog, r, r->last_cell, false, true, 0); return;
    case VK_HOME: SelectCell(dialog, r, r->first_cell, false, true, 0); return;
    case VK_LEFT:
      if (cell != r->first_cell) SelectCell(dialog, r, cell - 1, false, true, 0);
      return;
    case VK_RIGHT:
      if (cell != r->last_cell) SelectCell(dialog, r, cell + 1, false, true, 0);
      return;
    // Up stops in the first row. Without the test the cell number would drop below first_cell.
    case VK_UP:
      if (r->selected_row != 0) SelectCell(dialog, r, cell - kSymbolColumns, false, true, 0);
      return;
    case VK_DOWN:
      // If the last row is short, the cell below may not exist. SelectCell then leaves the
      // selection where it is.
      if (r->selected_row != r->rows - 1) SelectCell(dialog, r, cell + kSymbolColumns, false, true, 0);
      return;
    default: return;
  }
}

// Shared by Click and DrawGrid, so that a click is measured against the same area that was
// painted.
RECT GridInner(const RECT& client, int inset) {
  return RECT{client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
}

void Click(SymbolDialogRecord* r, POINT point) {
  RECT client{};
  GetClientRect(r->grid, &client);
  // The inset is given for 96 dots per inch: at 192 it grows from 3 to 6 pixels.
  const int inset = MulDiv(kGridInset, static_cast<int>(ResolutionOf(r->dialog, *r)), 96);
  const RECT inner = GridInner(client, inset);
  const int cell_height = (inner.bottom - inner.top) / kSymbolRows;
  const int cell_width = (inner.right - inner.left) / kSymbolColumns;
  if (cell_height <= 0 || cell_width <= 0 || !PtInRect(&inner, point)) return;
  // The division drops a remainder, so a strip at the bottom and right edges lies beyond the last
  // full cell. The limit counts a click there for the last row or column.
  const int row = std::min(kSymbolRows - 1, (point.y - inner.top) / cell_height);
  const int column = std::min(kSymbolColumns - 1, (point.x - inner.left) / cell_width);
  // A click on an empty place behind the last character is ignored by SelectCell.
  SelectCell(r->dialog, r, r->top_cell + row * kSymbolColumns + column, false, true, 0);
}

void DrawGrid(const SymbolDialogRecord& r, const DRAWITEMSTRUCT& item, UINT resolution) {
  const OwnerDrawTarget target(item, resolution);
  const RECT& rect = item.rcItem;
  target.Fill(rect, GetSysColor(COLOR_WINDOW));
  target.Frame(rect, GetSysColor(COLOR_WINDOWTEXT));
  const int inset = target.Length(kGridInset);
  const RECT inner = GridInner(rect, inset);
  target.Frame(inner, GetSysColor(COLOR_WINDOWFRAME));
  const int cell_width = (inner.right - inner.left) / kSymbolColumns;
  const int cell_height = (inner.bottom - inner.top) / kSymbolRows;
  if (cell_width <= 0 || cell_height <= 0 || r.tables == nullptr) return;
  LOGFONTW font = r.font;
  const int unit = target.Svg() ? 15 : 1;
  // A negative height asks for the character height without internal leading, and at least 1 is
  // kept because 0 would mean a default size.
  font.lfHeight = -std::max(1, (cell_height - target.Length(6)) / unit);
  for (int i = 0; i < kShownCells; ++i) {
    const int cell = r.top_cell + i;
    if (cell > r.last_cell) break;
    const uint16_t code = r.tables->code_of_cell[cell];
    const int row = i / kSymbolColumns;
    const int column = i % kSymbolColumns;
    const RECT box{inner.left + column * cell_width, inner.top + row * cell_height,
                   inner.left + (column + 1) * cell_width, inner.top + (row + 1) * cell_height};
    const bool selected = cell == r.selected_cell;
    // The highlight is filled before the character is drawn, otherwise it would cover it.
    if (selected) target.Fill(box, GetSysColor(COLOR_HIGHLIGHT));
    if (code == kNoCell) continue;
    const WCHAR text[2] = {code, 0};
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | (selected ? DT_TOP : DT_VCENTER);
    DrawDialogText(target.context(), text, 1, box, target.kind(),
                   GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), kTransparentText, format, nullptr,
                   &font, nullptr, nullptr);
  }
  // The lines come after the cells, so the highlight of a selected cell does not paint over them.
  const COLORREF lines = GetSysColor(COLOR_WINDOWTEXT);
  const int thin = std::max(1, target.Length(1));
  for (int c = 1; c < kSymbolColumns; ++c) {
    const int x = inner.left + c * cell_width;
    // The line ends with the last full cell rather than at the inner edge, since the rounded cell
    // height may leave a strip below it.
    target.Fill(RECT{x, inner.top, x + thin, inner.top + kSymbolRows * cell_height}, lines);
  }
  for (int row = 1; row < kSymbolRows; ++row) {
    const int y = inner.top + row * cell_height;
    target.Fill(RECT{inner.left, y, inner.left + kSymbolColumns * cell_width, y + thin}, lines);
  }
  if ((item.itemState & ODS_FOCUS) != 0) {
    const int i = r.selected_cell - r.top_cell;
    // Nothing is drawn when the selected cell lies outside the shown cells.
    if (i >= 0 && i < kShownCells) {
      // The left and top edges move in by the line width, so the focus mark stays clear of the
      // grid lines.
      const RECT box{inner.left + (i % kSymbolColumns) * cell_width + thin, inner.top + (i / kSymbolColumns) * cell_height + thin,
                     inner.left + (i % kSymbolColumns + 1) * cell_width, inner.top + (i / kSymbolColumns + 1) * cell_height};
      target.Focus(box);
    }
  }
}

void FaceChosen(HWND dialog, SymbolDialogRecord* r) {
  // Kept for the way back, because LoadFont works directly on the font in the record.
  const LOGFONTW previous = r->font;
  const int previous_index = r->face_index;
  const int index = static_cast<int>(SendDlgItemMessageW(dialog, kSymbolFaceList, CB_GETCURSEL, 0, 0));
  WCHAR text[64] = {};
  // A missing selection or an overlong name leaves the text empty, which is handled below like a
  // face that failed to load.
  if (index >= 0 && SendDlgItemMessageW(dialog, kSymbolFaceList, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) < 63) {
    SendDlgItemMessageW(dialog, kSymbolFaceList, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  }
  bool loaded = false;
  if (text[0] != 0) {
    SetFace(&r->font, text);
    r->face_index = index;
    // No search is needed, since the name was just taken from the list; a failure must also not
    // switch to Symbol.
    loaded = LoadFont(dialog, r, false, true);
  }
  if (!loaded) {
    r->font = previous;
    r->face_index = previous_index;
    // The list, the index and the font go back together, and the second load rebuilds the tables
    // for the old face.
    SendDlgItemMessageW(dialog, kSymbolFaceList, CB_SETCURSEL, static_cast<WPARAM>(previous_index), 0);
    (void)LoadFont(dialog, r, false, true);
  }
  RedrawGrid(*r);
}

void CodeEdited(HWND dialog, SymbolDialogRecord* r) {
  WCHAR text[32] = {};
  GetDlgItemTextW(dialog, kSymbolCode, text, 32);
  for (WCHAR& c : text) {
    // ShowCode writes capital digits, so 00E9 reaches ParseHexText as 00e9.
    if (c >= u'A' && c <= u'F') c = static_cast<WCHAR>(c - u'A' + u'a');
  }
  const auto code = static_cast<uint16_t>(ParseHexText(text) & 0xFFFF);
  // The field is not rewritten while the user types. On the way to 41 the text 4 gives code 4,
  // which is below the first code and has no cell, so the selection waits; 41 then selects 0x41 if
  // the font has it. Leaving the field shows the selected code again.
  if (HasCell(*r, code)) SelectCell(dialog, r, r->tables->cell_of_code[code], false, false, 0);
}

void Close(HWND dialog, SymbolDialogRecord* r, bool ok) {
  if (!Hosted(*r)) {
    // Release runs before the dialog ends, so the later WM_DESTROY finds an empty slot.
    Release(dialog, r);
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  if (r->opener_button != 0 && r->opener_window != nullptr) {
    // The result is 1 for OK and 2 for Cancel. It must be set before the message, because the
    // opener reads it while handling the simulated button click.
    r->result = ok ? 1 : 2;
    SendMessageW(r->opener_window, WM_COMMAND, r->opener_button,
                 reinterpret_cast<LPARAM>(GetDlgItem(r->opener_window, static_cast<int>(r->opener_button))));
    return;  // the opener reads the choice and destroys this dialog
  }
  // After OK in insert mode the dialog stays open for further characters. This is worked out
  // before the message, since the record may be gone afterwards.
  const bool stays = ok && r->insert_mode != 0;
  if (ok) {
    WCHAR face[32] = {};
    // The owner may destroy the dialog while handling the message, and WM_DESTROY then frees the
    // record. Whatever is needed during or after the call is therefore copied to locals first.
    std::memcpy(face, r->font.lfFaceName, sizeof(face));
    face[31] = 0;
    const uint16_t language = static_cast<uint16_t>(r->header.language);
    HANDLE module = r->header.string_module;
    const bool insert_mode = r->insert_mode != 0;
    SendMessageW(r->header.owner, QDM_INSERTSYMBOL, r->code, reinterpret_cast<LPARAM>(face));
    if (insert_mode && IsWindow(dialog)) {
      WCHAR text[64] = {};
      (void)LoadLocalizedString(kStringClose, text, 64, language, module);
      SetDlgItemTextW(dialog, IDCANCEL, text);
    }
  }
  if (!stays && IsWindow(dialog)) DestroyWindow(dialog);
}

}  // namespace

// Sets the code range, both cell tables, the first and last cell and the row counts. It does not
// touch the selection, so the caller must select a cell afterwards if the old one may no longer
// fit.
void BuildSymbolCodeTables(SymbolDialogRecord* r, bool symbol_font, uint32_t last, GlyphQuery glyphs, void* context) {
  SymbolCodeTables* t = r->tables;
  r->symbol_font = symbol_font;
  r->first_code = 32;
  r->last_code = 255;
  if (symbol_font) {
    // Symbol fonts may report their codes shifted up by 0xF000: a last character of 0xF0FE becomes
    // 254. A value outside both accepted ranges leaves the end at 255.
    if (last >= 0xF001 && last <= 0xF0FF) r->last_code = static_cast<uint16_t>(last - 0xF000);
    else if (last >= 1 && last <= 255) r->last_code = static_cast<uint16_t>(last);
    // A last character below 32 would give an empty range; it is raised to 32, which leaves one
    // cell.
    r->last_code = std::max(r->last_code, r->first_code);
    EveryCodeACell(r);
  } else {
    // A last character of 0 leaves the end at 255; other values are held between 32 and 0xFFFF.
    if (last != 0) r->last_code = static_cast<uint16_t>(std::max<uint32_t>(std::min<uint32_t>(last, 0xFFFF), r->first_code));
    int high = r->last_code;
    std::fill(std::begin(t->glyph), std::end(t->glyph), uint16_t{0xFFFF});
    bool answered = true;
    // The surrogates 0xD800 to 0xDFFF are no characters of their own, so the range is asked for in
    // two parts around them. For a last character of 0xFFFD these are 0xE000 to 0xFFFD and then 32
    // to 0xD7FF.
    if (high >= 0xE000) {
      answered = Query(t, 0xE000, high, glyphs, context);
      high = 0xD7FF;
    }
    answered = answered && Query(t, r->first_code, std::min(high, 0xD7FF), glyphs, context);
    for (int code = 0xD800; code <= 0xDFFF; ++code) t->glyph[code] = 0xFFFF;
    int first = -1;
    int final_code = -1;
    for (int code = r->first_code; code <= r->last_code; ++code) {
      // The first code needs a real glyph, while the last one need only differ from 0xFFFF. The
      // range may thus end in codes without a cell, which HasCell recognises.
      if (first < 0 && HasGlyph(t->glyph[code])) first = code;
      if (t->glyph[code] != 0xFFFF) final_code = code;
    }
    // When a query fails or no glyph is found, the grid shows the whole range instead of nothing.
    if (!answered || first < 0) {
      EveryCodeACell(r);
    } else {
      ClearCells(t);
      r->first_code = static_cast<uint16_t>(first);
      r->last_code = static_cast<uint16_t>(std::max(first, final_code));
      int cell = 0;
      // Gaps are closed up: with glyphs for 32, 33 and 65 only, the cells 0, 1 and 2 hold these
      // codes and last_cell is 2.
      for (int code = first; code <= r->last_code; ++code) {
        if (!HasGlyph(t->glyph[code])) continue;
        t->cell_of_code[code] = static_cast<uint16_t>(cell);
        t->code_of_cell[cell] = static_cast<uint16_t>(code);
        ++cell;
      }
      r->first_cell = 0;
      r->last_cell = cell - 1;
    }
  }
  const int cells = r->last_cell - r->first_cell + 1;
  // Rounds up, so a single character past a full row still gets a row of its own.
  r->rows = (cells + kSymbolColumns - 1) / kSymbolColumns;
  r->largest_scroll = r->rows > kSymbolRows ? r->rows - kSymbolRows : 0;
}

SymbolDialogRecord* NewSymbolDialogRecord(const DialogHeader& header, uint16_t device, uint16_t font_options,
                                          uint16_t character, const WCHAR* face) {
  // Zeroed memory leaves insert_mode, the opener fields and the tables empty; a caller that needs
  // other values sets them before RunSymbolDialog.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(SymbolDialogRecord));
  if (block == nullptr) return nullptr;
  auto* r = static_cast<SymbolDialogRecord*>(block);
  r->header = header;
  r->formatting_device = device;
  r->font_options = font_options;
  r->code = character;
  SetFace(&r->font, face);
  return r;
}

INT_PTR RunSymbolDialog(SymbolDialogRecord* r) {
  const DialogHeader& h = r->header;
  // A modal run blocks and gives back the value passed to EndDialog, while a hosted one returns
  // the window at once.
  if (h.hosted == 0) return RunModalDialog(ListCharDlg, kSymbolTemplate, h.language, h.string_module, h.owner, r);
  HWND dialog = CreateHostedDialog(ListCharDlg, kSymbolTemplate, h.language, h.string_module, h.owner,
                                   static_cast<UINT>(h.resolution), r);
  if (dialog == nullptr || !IsWindow(dialog)) {
    // Without a window no WM_DESTROY is left to free the record, so it is freed here.
    GlobalFree(GlobalHandle(r));
    return 0;
  }
  return reinterpret_cast<INT_PTR>(dialog);
}

LRESULT OpenSymbolDialog(CEditorInstance* instance, SymbolDialogValues* values) {
  SymbolDialogRecord* r =
      NewSymbolDialogRecord(values->header, instance != nullptr ? instance->formatting_device : uint16_t{0},
                            instance != nullptr ? instance->font_options : uint16_t{0}, values->character,
                            values->font.lfFaceName);
  if (r == nullptr) return 0;
  // Has to be set before the dialog runs, because Start reads it to label the buttons and register
  // the window.
  r->insert_mode = values->insert_mode;
  return static_cast<LRESULT>(RunSymbolDialog(r));
}

LRESULT CALLBACK ListCharSelect(HWND grid, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* r = reinterpret_cast<SymbolDialogRecord*>(GetWindowLongPtrW(grid, GWLP_USERDATA));
  // After Release the grid has no record any more and gets default handling.
  if (r == nullptr) return DefWindowProcW(grid, message, wparam, lparam);
  WNDPROC previous = r->grid_procedure;
  switch (message) {
    // Without this answer the dialog manager would use the arrow keys to move between controls
    // instead of passing them to the grid.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case kHostKeyDown:
      Key(r, static_cast<UINT>(wparam));
      return 0;
    // The coordinates are signed 16-bit values, so they are widened through SHORT. The message
    // then still goes to the previous procedure.
    case WM_LBUTTONDOWN: Click(r, POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))}); break;
    case WM_MOUSEWHEEL:
      // One wheel message moves one page, whatever distance it reports; only the direction counts.
      Scroll(r->dialog, r, static_cast<SHORT>(HIWORD(wparam)) > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
      break;
    default: break;
  }
  return previous != nullptr ? CallWindowProcW(previous, grid, message, wparam, lparam)
                             : DefWindowProcW(grid, message, wparam, lparam);
}

INT_PTR CALLBACK ListCharDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  SymbolDialogRecord* r = RecordOf(dialog);
  INT_PTR handled = FALSE;
  if (r != nullptr &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(r->header.resolution), &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<SymbolDialogRecord*>(lparam);
      if (given == nullptr) {
        if (CreationResolution() == 0) EndDialog(dialog, 0);
        DestroyWindow(dialog);
        return TRUE;
      }
      Start(dialog, given);
      return FALSE;
    }
    case WM_SETFONT:
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (r == nullptr || item == nullptr || item->CtlID != kSymbolGrid) return FALSE;
      DrawGrid(*r, *item, ResolutionOf(dialog, *r));
      return TRUE;
    }
    case WM_VSCROLL:
      if (r == nullptr) return FALSE;
      Scroll(dialog, r, LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      return TRUE;
    case WM_DPICHANGED:
      // Rebuilds the font data after a change of resolution but leaves the selection and the
      // scroll position alone.
      if (r != nullptr) (void)LoadFont(dialog, r, false, false);
      return FALSE;
    case WM_COMMAND: {
      if (r == nullptr) return FALSE;
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      if (id == kSymbolFaceList && code == CBN_SELCHANGE) FaceChosen(dialog, r);
      else if (id == kSymbolCode && code == EN_CHANGE) CodeEdited(dialog, r);
      else if (id == kSymbolCode && code == EN_KILLFOCUS) ShowCode(dialog, *r);
      else if (id == IDOK || id == IDCANCEL) Close(dialog, r, id == IDOK);
      else return FALSE;
      return TRUE;
    }
    case WM_DESTROY:
      // The registration is cleared only if it names this dialog, so another registered symbol
      // dialog stays known.
      if (GetModelessDialog(ModelessDialog::kSymbol) == dialog) {
        SetModelessDialog(ModelessDialog::kSymbol, nullptr);
        RemoveDialogHook();
      }
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      if (r != nullptr) {
        Release(dialog, r);
        // Release frees only the tables, so the record can still be read here. A hosted one ends
        // now; a modal one is left to its caller.
        if (Hosted(*r)) GlobalFree(GlobalHandle(r));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
