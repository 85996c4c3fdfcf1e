// The symbol dialog (template 5): the characters of a font in a grid of 16 by 6 cells, a face
// list, a scroll bar and the code in hexadecimal. Modeless (kind 32) it sends each chosen
// character to its owner with QDM_INSERTSYMBOL; nested from the bullets dialog it returns one
// character and its face, modally (1 OK, 0 Cancel) or hosted (a WM_COMMAND to the opener).
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/windows.h"

namespace qd {

enum SymbolControl : int {
  kSymbolFaceList = 11,
  kSymbolCode = 21,
  kSymbolGrid = 51,
  kSymbolScrollBar = 71,
};

inline constexpr int kSymbolColumns = 16;
inline constexpr int kSymbolRows = 6;
inline constexpr UINT kSymbolTemplate = 5;

#pragma pack(push, 1)
// The value record of kind 32: the character to select first, a font whose face names the
// face to show first, and the insert mode (nonzero keeps the dialog open after each insert).
struct SymbolDialogValues {
  DialogHeader header;
  uint16_t character;
  LOGFONTW font;
  int32_t insert_mode;
};
#pragma pack(pop)
static_assert(sizeof(SymbolDialogValues) == 138);

// The four arrays of the code tables.
struct SymbolCodeTables {
  uint16_t identity[65536];
  uint16_t glyph[65536];
  uint16_t cell_of_code[65536];  // 0xFFFF: no cell
  uint16_t code_of_cell[65536];
};

// The dialog's record, zero-filled global memory; the opener builds it and frees it after a
// modal run, a hosted dialog frees it itself.
struct SymbolDialogRecord {
  DialogHeader header;
  uint16_t formatting_device;
  uint16_t font_options;
  int32_t insert_mode;
  HWND dialog;
  HWND grid;
  HWND scroll_bar;
  int face_index;
  LOGFONTW font;
  uint16_t code;
  uint16_t first_code;
  uint16_t last_code;
  int selected_cell;
  int first_cell;
  int last_cell;
  int top_cell;
  SymbolCodeTables* tables;
  int rows;
  int largest_scroll;
  int selected_row;
  int scroll;
  WNDPROC grid_procedure;
  bool symbol_font;
  uint32_t opener_button;
  uint32_t result;  // 1 OK, 2 Cancel
  HWND opener_window;
};

INT_PTR CALLBACK ListCharDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ListCharSelect(HWND grid, UINT message, WPARAM wparam, LPARAM lparam);

// A new record from the caller's header (the owner, language and resolution), or null.
SymbolDialogRecord* NewSymbolDialogRecord(const DialogHeader& header, uint16_t device, uint16_t font_options,
                                          uint16_t character, const WCHAR* face);
// Modal when the header is not hosted: the EndDialog value (0 also when it failed at start).
// Hosted: the dialog window, or null (the record is then freed).
INT_PTR RunSymbolDialog(SymbolDialogRecord* record);

// The code tables of a font, as the grid offers them: `last` is the last character of the
// font's metrics; `glyphs` answers GetGlyphIndicesW with missing glyphs marked, for a run of
// codes (GDI_ERROR on failure). Fills first and last code and cell of the record.
using GlyphQuery = DWORD (*)(void* context, const WCHAR* codes, int count, WORD* indices);
void BuildSymbolCodeTables(SymbolDialogRecord* record, bool symbol_font, uint32_t last, GlyphQuery glyphs,
                           void* context);

// QDM_INSERTSYMBOL's dialog: the process-wide symbol dialog window, or 0.
LRESULT OpenSymbolDialog(CEditorInstance* instance, SymbolDialogValues* values);

}  // namespace qd
