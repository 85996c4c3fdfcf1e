// Opening the table properties dialog: the host's descriptor and the page data in one
// block, so that a hosted host frees both when it is destroyed.
#include "dialogs/table_attributes_dialog.h"

#include <cstring>

#include "dialogs/dialog_templates.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"

namespace qd {
namespace {

// Opening copies the caller's record into one block with the host descriptor, fills in three pages
// and runs the tabbed host modally or hosted. The pages reach that copy through TablePageData,
// which reads the common cell values once the attribute block can be locked. String ownership
// decides the ending: a modal run hands the strings back or frees the dialog's own, while a hosted
// dialog takes them over at creation and frees them in ReleaseTableAttributesData.
constexpr int32_t kCaption = 86;
constexpr int32_t kFrameTab = 87;
constexpr int32_t kSizeTab = 88;
constexpr int32_t kFormulaTab = 214;
constexpr UINT kSizeTemplate = 15;
constexpr UINT kFormulaTemplate = 32;

struct TableAttributesDialogBlock {
  TabbedDialogDescriptor descriptor;
  TableAttributesPageData data;
};

// Frees the strings flagged as the dialog's own; the others still belong to the caller and are
// just dropped from the copy.
void FreeOwnedStrings(TableAttributesPageData* data) {
  CellAttrRecord& s = data->record.settings;
  if (data->owns_formula && s.formula != nullptr) SysFreeString(s.formula);
  if (data->owns_format && s.number_format != nullptr) SysFreeString(s.number_format);
  s.formula = nullptr;
  s.number_format = nullptr;
}

// A module the caller supplied has module_loaded false, so its handle is forgotten here without
// FreeLibrary.
void FreeLoadedModule(TableAttributesPageData* data) {
  if (data->module_loaded && data->record.formula_module != nullptr) FreeLibrary(data->record.formula_module);
  data->record.formula_module = nullptr;
  data->module_loaded = false;
}

// After a modal OK the caller takes the copy's strings; a string of its own that the
// dialog replaced is freed here, once.
void HandBackSettings(TableAttributesPageData* data, CellAttrRecord* caller) {
  const CellAttrRecord& s = data->record.settings;
  // Equal pointers mean the dialog never replaced the string. Freeing it would leave the caller
  // with a dangling pointer after the assignment below.
  if (caller->formula != nullptr && caller->formula != s.formula) SysFreeString(caller->formula);
  if (caller->number_format != nullptr && caller->number_format != s.number_format) {
    SysFreeString(caller->number_format);
  }
  *caller = s;
}

}  // namespace

// Success leaves the block locked, and the user of the pointer must call GlobalUnlock on the same
// handle.
CellFormat* LockBlockCells(HGLOBAL block) {
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  return bytes != nullptr ? reinterpret_cast<CellFormat*>(bytes + sizeof(CellAttrBlockHeader)) : nullptr;
}

TableAttributesPageData* TablePageData(HWND page) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  if (d == nullptr || d->page_data == nullptr) return nullptr;
  auto* data = static_cast<TableAttributesPageData*>(d->page_data);
  if (!data->values_taken && data->record.block != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(data->record.block));
    if (bytes == nullptr) return nullptr;
    CellAttrBlockHeader header{};
    std::memcpy(&header, bytes, sizeof(header));
    TakeCellGridValues(reinterpret_cast<const CellFormat*>(bytes + sizeof(header)), header.rows, header.columns,
                       header.spare_width, &data->values);
    GlobalUnlock(data->record.block);
    // Set only after a successful lock, so a failed one is tried again on the next call, while
    // later calls keep the edits made in values.
    data->values_taken = true;
  }
  return data;
}

void SendTableAttributes(HWND owner, const TableAttributesPageData& data) {
  SendMessageW(owner, QDM_APPLYTABLEATTRBLOCK, reinterpret_cast<WPARAM>(data.record.block),
               reinterpret_cast<LPARAM>(&data.record.settings));
}

void ReleaseTableAttributesData(TableAttributesPageData* data) {
  // The choosers close first, while the request and the window slots lent to them still exist. The
  // memory that holds data is not freed here.
  for (HWND& chooser : data->choosers) {
    if (chooser != nullptr && IsWindow(chooser)) DestroyWindow(chooser);
    chooser = nullptr;
  }
  if (data->record.block != nullptr) GlobalFree(data->record.block);
  data->record.block = nullptr;
  FreeOwnedStrings(data);
  FreeLoadedModule(data);
}

LRESULT OpenTableAttributesDialog(TableAttributesDialogRecord* values) {
  if (values->block == nullptr) return kDialogFailed;
  // Fixed memory makes the handle the pointer itself, so it needs no lock, and the zero fill
  // starts values_taken as false and the chooser windows as null.
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(TableAttributesDialogBlock));
  if (memory == nullptr) return kDialogFailed;
  auto* block = static_cast<TableAttributesDialogBlock*>(memory);
  TableAttributesPageData& data = block->data;
  // A shallow copy: until page 3 replaces them, the strings are the very ones the caller holds.
  data.record = *values;
  const bool hosted = values->header.hosted != 0;
  data.owns_formula = hosted;
  data.owns_format = hosted;
  data.module_loaded = false;
  TabbedDialogDescriptor& d = block->descriptor;
  d.header = values->header;
  d.unit = values->unit;
  d.page_count = 3;
  d.caption_id = kCaption;
  // A first page of 2 is kept; 3 or -1 falls back to 0.
  d.current_page = values->header.first_page >= 0 && values->header.first_page < 3 ? values->header.first_page : 0;
  d.template_ids[0] = static_cast<int32_t>(kTableFirstTemplate);
  d.template_ids[1] = static_cast<int32_t>(kSizeTemplate);
  d.template_ids[2] = static_cast<int32_t>(kFormulaTemplate);
  d.tab_caption_ids[0] = kFrameTab;
  d.tab_caption_ids[1] = kSizeTab;
  d.tab_caption_ids[2] = kFormulaTab;
  d.procedures[0] = TblAttrTab1Dlg;
  d.procedures[1] = TblAttrTab2Dlg;
  d.procedures[2] = TblAttrTab3Dlg;
  d.page_data = &data;
  const auto language = values->header.language;
  HANDLE module = values->header.string_module;
  if (hosted) {
    HWND dialog = CreateHostedDialog(TabbedDlg, kTabbedTemplate, language, module, values->header.owner,
                                     static_cast<UINT>(values->header.resolution), &d);
    if (dialog == nullptr) {
      GlobalFree(memory);  // the caller keeps its block and strings
      return 0;
    }
    // The block and the strings are the dialog's now.
    values->block = nullptr;
    values->settings.formula = nullptr;
    values->settings.number_format = nullptr;
    return reinterpret_cast<LRESULT>(dialog);
  }
  const INT_PTR ended = RunModalDialog(TabbedDlg, kTabbedTemplate, language, module, values->header.owner, &d);
  if (ended == 1) {
    HandBackSettings(&data, &values->settings);
  } else {
    // Page 3 may have stored new strings when it was left for another page, and Cancel must free
    // those without touching the caller's.
    FreeOwnedStrings(&data);
  }
  values->header.first_page = d.current_page;
  FreeLoadedModule(&data);
  GlobalFree(memory);
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

}  // namespace qd
