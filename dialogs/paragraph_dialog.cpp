// Opening the paragraph dialog: the host's descriptor and the page data in one block, so
// that a hosted host frees both when it is destroyed.
#include "dialogs/paragraph_dialog.h"

#include <cstring>

#include "dialogs/dialog_templates.h"

namespace qd {
namespace {

constexpr int32_t kCaption = 117;
constexpr int32_t kFormattingTab = 118;
constexpr int32_t kFrameTab = 119;

struct ParagraphDialogBlock {
  TabbedDialogDescriptor descriptor;
  ParagraphPageData data;
};

// The block that carries the descriptor and its page data; null when out of memory.
ParagraphDialogBlock* MakeBlock(const ParagraphAttributes& values, int32_t unit) {
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(ParagraphDialogBlock));
  if (memory == nullptr) return nullptr;
  auto* block = static_cast<ParagraphDialogBlock*>(memory);
  block->data.record = values;
  TabbedDialogDescriptor& d = block->descriptor;
  std::memcpy(static_cast<void*>(&d.header), &values, sizeof(DialogHeader));
  d.unit = unit;
  d.page_count = 2;
  d.caption_id = kCaption;
  d.current_page = values.first_page == 1 ? 1 : 0;
  d.template_ids[0] = 16;
  d.template_ids[1] = 17;
  d.tab_caption_ids[0] = kFormattingTab;
  d.tab_caption_ids[1] = kFrameTab;
  d.procedures[0] = ParagraphTab1Dlg;
  d.procedures[1] = ParagraphTab2Dlg;
  d.page_data = &block->data;
  return block;
}

HWND CreateHosted(ParagraphDialogBlock* block, const ParagraphAttributes& values) {
  HWND dialog = CreateHostedDialog(TabbedDlg, kTabbedTemplate, values.language, values.string_module, values.owner,
                                   static_cast<UINT>(values.resolution), &block->descriptor);
  // A dialog that was made owns the block from now on.
  if (dialog == nullptr) GlobalFree(block);
  return dialog;
}

}  // namespace

LRESULT OpenParagraphDialog(CEditorInstance* /*instance*/, ParagraphAttributes* values, int32_t unit) {
  ParagraphDialogBlock* block = MakeBlock(*values, unit);
  if (block == nullptr) return kDialogFailed;
  if (values->hosted != 0) return reinterpret_cast<LRESULT>(CreateHosted(block, *values));
  TabbedDialogDescriptor& d = block->descriptor;
  const INT_PTR ended = RunModalDialog(TabbedDlg, kTabbedTemplate, values->language, values->string_module,
                                       values->owner, &d);
  if (ended == 1) {
    DialogHeader header;
    std::memcpy(&header, values, sizeof(header));
    *values = block->data.record;
    std::memcpy(static_cast<void*>(values), &header, sizeof(header));
  }
  values->first_page = d.current_page;
  GlobalFree(block);
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

HWND OpenNestedParagraphDialog(const ParagraphAttributes& values, int32_t unit, HWND opener, uint32_t button) {
  ParagraphDialogBlock* block = MakeBlock(values, unit);
  if (block == nullptr) return nullptr;
  block->descriptor.header.hosted = 1;
  block->descriptor.opener_button = button;
  block->descriptor.opener_window = opener;
  return CreateHosted(block, values);
}

}  // namespace qd
