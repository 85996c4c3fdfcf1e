// The table properties dialog: three pages of the tabbed host over the cell attribute block
// of the selected cells. Page 1 (template 14) edits the frame lines, background and cell
// margins, page 2 (15) the cell height, vertical alignment and row options, page 3 (32) the
// formula and number format. The pages share one set of common values, taken from the block
// by the first page that opens; each page writes the block on its own OK.
//
// Modal, OpenDialog copies the formula settings back after OK; hosted, the block and the
// settings' strings become the dialog's, and its OK sends QDM_APPLYTABLEATTRBLOCK.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/cell_grid_values.h"
#include "dialogs/open_dialog.h"
#include "dialogs/tabbed_dialog.h"
#include "qdwin/windows.h"
#include "tables/cell_attribute_block.h"

namespace qd {

inline constexpr UINT kTableFirstTemplate = 14;
inline constexpr int32_t kLastShownTablePage = 255;

#pragma pack(push, 1)
struct TableAttributesDialogRecord {
  DialogHeader header;       // the first page at 36; the page shown last after the run
  int32_t unit;              // 1 mm, 2 inches, otherwise cm
  uint8_t reserved[4];
  HGLOBAL block;             // the CellAttrBlock, movable global memory
  CellAttrRecord settings;   // the formula settings
  uint8_t padding[6];
  HMODULE formula_module;    // null: the dialog loads the module when it needs it
};
#pragma pack(pop)
static_assert(sizeof(TableAttributesDialogRecord) == 96);
static_assert(offsetof(TableAttributesDialogRecord, unit) == 40 && offsetof(TableAttributesDialogRecord, block) == 48);
static_assert(offsetof(TableAttributesDialogRecord, settings) == 56);
static_assert(offsetof(TableAttributesDialogRecord, formula_module) == 88);

// The pages' data block.
struct TableAttributesPageData {
  TableAttributesDialogRecord record;  // the dialog's copy
  CellGridValues values;
  bool values_taken;
  bool module_loaded;   // the dialog loaded the module itself and frees it
  bool owns_formula;    // the strings of the copy the dialog frees
  bool owns_format;
  bool r1c1_shown;      // the reference style the formula field shows
  CHOOSECOLORW request;  // of the two Other buttons
  HWND choosers[2];      // nested hosted line and background choosers
};

enum TableFramePageControl : int {
  kTableBackground = 11,
  kTableLineColour = 12,
  kTableLineWidth = 21,
  kTableMarginTop = 22,
  kTableMarginLeft = 23,
  kTableMarginBottom = 24,
  kTableMarginRight = 25,
  kTableOtherBackground = 51,
  kTableOtherLine = 52,
  kTablePreview = 71,
};

enum TableSizePageControl : int {
  kTableAlignment = 11,
  kTableHeight = 21,
  kTableAutoHeight = 31,
  kTableAtLeast = 32,
  kTableHeightUpDown = 41,
  kTableMayBreak = 42,
  kTableHeaderRow = 43,
};

enum TableFormulaPageControl : int {
  kFormulaFunctions = 11,
  kFormulaValueType = 12,
  kFormulaNumberFormat = 13,
  kFormulaText = 21,
  kFormulaReferenceA1 = 31,
  kFormulaReferenceR1C1 = 32,
  kFormulaAdd = 51,
};

inline constexpr int kFormulaLimit = 199;

LRESULT OpenTableAttributesDialog(TableAttributesDialogRecord* values);

INT_PTR CALLBACK TblAttrTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK TblAttrTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK TblAttrTab3Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The page data of a table page, with the common values taken from the block once.
TableAttributesPageData* TablePageData(HWND page);
// The cells of the block, locked; null when it cannot be locked.
CellFormat* LockBlockCells(HGLOBAL block);
// The hosted OK: QDM_APPLYTABLEATTRBLOCK with the block and the settings.
void SendTableAttributes(HWND owner, const TableAttributesPageData& data);
// The host's release: the block, the strings the dialog owns, a module it loaded and the
// choosers left open.
void ReleaseTableAttributesData(TableAttributesPageData* data);

}  // namespace qd
