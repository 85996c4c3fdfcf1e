// Opening the object attributes dialog: the pages and caption of the object's kind, the host's
// descriptor and the page data in one block (a hosted host frees both when it is destroyed),
// who frees which string after OK and Cancel, and the hosted apply.
#include "dialogs/object_attributes_dialog.h"

#include <cstring>

#include "dialogs/dialog_templates.h"
#include "qdwin/oleauto.h"

namespace qd {
namespace {

// The descriptor comes first, so the pointer handed to the dialog is also the address of the whole
// block.
struct ObjectDialogBlock {
  TabbedDialogDescriptor descriptor;
  ObjectPageData data;
};

struct ThirdPage {
  int32_t template_id;
  int32_t tab_caption;
  DLGPROC procedure;
};

struct KindPages {
  int32_t caption;
  ThirdPage third;  // template 0: none
};

// Chooses the caption and the optional third page by kind. A signature shares the image's page
// unless its bits say it has no picture; an unknown kind gets the default caption and the two
// common pages.
KindPages PagesOf(const ObjectDialogRecord& r) {
  switch (r.type) {
    case kObjectKindImage: return {69, {12, 74, ObjAttrTab3Dlg}};
    case kObjectKindTextFrame: return {70, {13, 75, ObjAttrTab4Dlg}};
    case kObjectKindChart: return {179, {0, 0, nullptr}};
    case kObjectKindBarcode: return {190, {23, 191, ObjAttrTab5Dlg}};
    case kObjectKindDrawing: return {194, {29, 197, ObjAttrTab6Dlg}};
    case kObjectKindSignature:
      if ((r.object_bits & kSignatureWithoutPicture) != 0) return {244, {0, 0, nullptr}};
      return {244, {12, 74, ObjAttrTab3Dlg}};
    default: return {71, {0, 0, nullptr}};
  }
}

DialogHeader& HeaderOf(ObjectDialogRecord* r) { return *reinterpret_cast<DialogHeader*>(r->header); }

// Takes the handle's address so that it can clear it, which makes a second call do nothing.
// FreeText does the same for strings from the automation allocator, which GlobalFree must not get.
void FreeGlobal(HGLOBAL* h) {
  if (*h != nullptr) GlobalFree(*h);
  *h = nullptr;
}

void FreeText(WCHAR** s) {
  if (*s != nullptr) SysFreeString(*s);
  *s = nullptr;
}

// After a modal OK: the old strings that a page replaced go.
void FreeReplacedStrings(ObjectPageData* data) {
  // Equal pointers mean no page replaced the string; it is then still in use and stays.
  if (data->given_description != data->record.description) FreeGlobal(&data->given_description);
  if (data->given_barcode_text != data->record.barcode_text) FreeText(&data->given_barcode_text);
}

// After a modal Cancel: the new strings go; the caller keeps its own.
void FreeNewStrings(ObjectPageData* data) {
  if (data->record.description != data->given_description) FreeGlobal(&data->record.description);
  if (data->record.barcode_text != data->given_barcode_text) FreeText(&data->record.barcode_text);
}

}  // namespace

LRESULT OpenObjectAttributesDialog(ObjectDialogRecord* values, int32_t unit) {
  // Zeroed memory leaves the chooser windows and an unused third page slot empty.
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(ObjectDialogBlock));
  if (memory == nullptr) return kDialogFailed;
  auto* block = static_cast<ObjectDialogBlock*>(memory);
  ObjectPageData& data = block->data;
  std::memcpy(static_cast<void*>(&data.record), values, sizeof(ObjectDialogRecord));
  // The same pointers now stand twice, in the working record and as the given ones. Comparing the
  // two later tells whether a page has replaced a string.
  data.given_description = values->description;
  data.given_barcode_text = values->barcode_text;
  data.unit = unit;
  const KindPages pages = PagesOf(*values);
  const DialogHeader& header = HeaderOf(values);
  TabbedDialogDescriptor& d = block->descriptor;
  d.header = header;
  d.unit = unit;
  d.page_count = pages.third.template_id != 0 ? 3 : 2;
  d.caption_id = pages.caption;
  // A remembered page may not exist for this kind: page 2 with only two pages falls back to 0.
  d.current_page = header.first_page >= 0 && header.first_page < d.page_count ? header.first_page : 0;
  d.template_ids[0] = static_cast<int32_t>(kObjectFirstTemplate);
  d.template_ids[1] = static_cast<int32_t>(kObjectFirstTemplate) + 1;
  d.tab_caption_ids[0] = 72;
  d.tab_caption_ids[1] = 73;
  d.procedures[0] = ObjAttrTab1Dlg;
  d.procedures[1] = ObjAttrTab2Dlg;
  if (pages.third.template_id != 0) {
    d.template_ids[2] = pages.third.template_id;
    d.tab_caption_ids[2] = pages.third.tab_caption;
    d.procedures[2] = pages.third.procedure;
  }
  d.page_data = &data;
  if (header.hosted != 0) {
    HWND dialog = CreateHostedDialog(TabbedDlg, kTabbedTemplate, header.language, header.string_module, header.owner,
                                     static_cast<UINT>(header.resolution), &d);
    if (dialog == nullptr) {
      GlobalFree(memory);  // the strings stay the caller's
      return 0;
    }
    // The dialog owns every string from now on; the description too, so that the caller's
    // record holds no pointer it might free.
    values->export_formats = nullptr;
    values->module_formats = nullptr;
    values->barcode_text = nullptr;
    values->barcode_data = nullptr;
    values->description = nullptr;
    return reinterpret_cast<LRESULT>(dialog);
  }
  const INT_PTR ended =
      RunModalDialog(TabbedDlg, kTabbedTemplate, header.language, header.string_module, header.owner, &d);
  if (ended == 1) {
    // The old strings go before the copy overwrites the caller's last pointers to them.
    FreeReplacedStrings(&data);
    std::memcpy(static_cast<void*>(values), &data.record, sizeof(ObjectDialogRecord));
  } else {
    // Taken after Cancel and after a failed start alike; the caller's record is not written, so
    // its pointers stay valid.
    FreeNewStrings(&data);
  }
  // The last page is reported after Cancel too. It must follow the record copy, which overwrites
  // the header, and precede the free, since the descriptor lies in the block.
  HeaderOf(values).first_page = d.current_page;
  GlobalFree(memory);
  if (ended < 0) return kDialogFailed;
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

// The receiver gets a pointer into the live page data, not a copy, with the object's id beside it.
void SendObjectDialogRecord(HWND owner, const ObjectPageData& data) {
  SendMessageW(owner, QDM_APPLYOBJECTDIALOG, data.record.id, reinterpret_cast<LPARAM>(&data.record));
}

// Ends the hosted ownership: the chooser windows go first, while the data still exists, and then
// each string exactly once. A replaced string is freed through its given pointer, the current one
// through the record.
void ReleaseObjectPageData(ObjectPageData* data) {
  for (HWND& chooser : data->choosers) {
    if (chooser != nullptr && IsWindow(chooser)) DestroyWindow(chooser);
    chooser = nullptr;
  }
  FreeReplacedStrings(data);
  ObjectDialogRecord& r = data->record;
  FreeGlobal(&r.export_formats);
  FreeGlobal(&r.module_formats);
  FreeGlobal(&r.barcode_data);
  FreeGlobal(&r.description);
  FreeText(&r.barcode_text);
  // Where nothing was replaced, these still point at the strings just freed.
  data->given_description = nullptr;
  data->given_barcode_text = nullptr;
}

// Frees only what an earlier replacement made and keeps the given block for Cancel. With A given,
// storing B frees nothing; storing C then frees B, and A remains. The new block must not be the
// one the record already holds.
void ReplaceObjectDescription(ObjectPageData* data, HGLOBAL made) {
  if (data->record.description != data->given_description) FreeGlobal(&data->record.description);
  data->record.description = made;
}

// The same rule for the barcode text, which must come from the automation string allocator because
// FreeText releases it.
void ReplaceBarcodeText(ObjectPageData* data, WCHAR* made) {
  if (data->record.barcode_text != data->given_barcode_text) FreeText(&data->record.barcode_text);
  data->record.barcode_text = made;
}

}  // namespace qd
