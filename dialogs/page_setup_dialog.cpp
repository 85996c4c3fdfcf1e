// Opening the page setup dialog: the host's descriptor and the page data in one block, so that
// a hosted host frees both when it is destroyed; the hosted apply and release.
#include "dialogs/page_setup_dialog.h"

#include <array>
#include <cstring>

#include "dialogs/dialog_templates.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr int32_t kCaption = 140;
constexpr int32_t kTabCaptions[4] = {141, 142, 164, 171};
constexpr int kPageCount = 4;

struct PageSetupDialogBlock {
  TabbedDialogDescriptor descriptor;
  PageSetupPageData data;
};

std::array<SectionFormat**, 6> Blocks(PageSetupDialogRecord* r) {
  return {&r->edited[0],    &r->edited[1],           &r->reference[0],
          &r->reference[1], &r->margin_reference[0], &r->margin_reference[1]};
}

}  // namespace

LRESULT OpenPageSetupDialog(CEditorInstance* /*instance*/, PageSetupDialogRecord* values, uint16_t selector) {
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(PageSetupDialogBlock));
  if (memory == nullptr) return kDialogFailed;
  auto* block = static_cast<PageSetupDialogBlock*>(memory);
  PageSetupPageData& data = block->data;
  std::memcpy(static_cast<void*>(&data.record), values, sizeof(PageSetupDialogRecord));
  data.selector = selector;
  data.first_column = 1;
  TabbedDialogDescriptor& d = block->descriptor;
  d.header = values->header;
  d.unit = values->unit;
  d.page_count = kPageCount;
  d.caption_id = kCaption;
  d.current_page =
      values->header.first_page >= 0 && values->header.first_page < kPageCount ? values->header.first_page : 0;
  for (int i = 0; i < kPageCount; ++i) {
    d.template_ids[i] = static_cast<int32_t>(kPageSetupFirstTemplate) + i;
    d.tab_caption_ids[i] = kTabCaptions[i];
  }
  d.procedures[0] = SectTab1Dlg;
  d.procedures[1] = SectTab2Dlg;
  d.procedures[2] = SectTab3Dlg;
  d.procedures[3] = SectTab4Dlg;
  d.page_data = &data;
  const DialogHeader& header = values->header;
  if (header.hosted != 0) {
    HWND dialog = CreateHostedDialog(TabbedDlg, kTabbedTemplate, header.language, header.string_module, header.owner,
                                     static_cast<UINT>(header.resolution), &d);
    if (dialog == nullptr) {
      GlobalFree(memory);  // the blocks stay the caller's
      return 0;
    }
    // The dialog owns the six blocks from now on.
    for (SectionFormat** block : Blocks(values)) *block = nullptr;
    return reinterpret_cast<LRESULT>(dialog);
  }
  const INT_PTR ended =
      RunModalDialog(TabbedDlg, kTabbedTemplate, header.language, header.string_module, header.owner, &d);
  // OK or Cancel, the caller gets the record back: an edited block may have moved.
  std::memcpy(static_cast<void*>(values), &data.record, sizeof(PageSetupDialogRecord));
  values->header.first_page = d.current_page;
  GlobalFree(memory);
  if (ended < 0) return kDialogFailed;
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

void SendPageSetupFormat(HWND owner, const PageSetupPageData& data) {
  const bool section = data.record.scope == kScopeSection;
  const SectionFormat* record = data.record.edited[ScopeSlot(data.record.scope)];
  if (record == nullptr) return;
  SendMessageW(owner, QDM_SETSECTIONFORMAT, section ? data.selector : 0, reinterpret_cast<LPARAM>(record));
}

void ReleasePageSetupData(PageSetupPageData* data) {
  for (HWND& chooser : data->choosers) {
    if (chooser != nullptr && IsWindow(chooser)) DestroyWindow(chooser);
    chooser = nullptr;
  }
  for (SectionFormat** block : Blocks(&data->record)) {
    if (*block != nullptr) GlobalFree(GlobalHandle(*block));
    *block = nullptr;
  }
}

}  // namespace qd
