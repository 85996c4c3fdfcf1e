// Opening the font dialog: the host's descriptor and the page data in one block, so that a
// hosted host frees both when it is destroyed; and the hosted apply built from the page data.
#include "dialogs/font_dialog.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/record_initializers.h"
#include "dialogs/dialog_templates.h"
#include "format/char_format_ops.h"
#include "format/char_format_record.h"
#include "format/font_attributes.h"
#include "format/font_list.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr int32_t kCaption = 225;
constexpr int32_t kFaceTab = 226;
constexpr int32_t kEffectsTab = 227;
constexpr UINT kEffectsTemplate = 35;
constexpr uint32_t kPublicAttributeMask = 0x100FE;

// The descriptor's page_data points at the data member beside it, so the block must not be copied
// or moved. The descriptor stays first: a hosted dialog receives only its address, which is then
// also the address of the allocation to free.
struct FontDialogBlock {
  TabbedDialogDescriptor descriptor;
  FontPageData data;
};

// Takes back what FontDialogValues holds; face, size and attributes go through WriteFontList into
// the font list instead.
void CopyBack(const FontPageData& data, FontDialogValues* values) {
  values->baseline = data.baseline;
  values->colors[0] = data.text_colour;
  values->colors[1] = data.background_colour;
  values->effects = data.effects;
  values->spacing = data.spacing;
  values->scaling = data.scaling;
}

// Face and size, then the attributes with leave bits for the mixed ones, into the scratch list.
void WriteFontList(CEditorInstance* instance, const FontPageData& data) {
  // An empty face with size 0 means that neither was chosen, so the fonts keep both.
  if (data.face[0] != 0 || data.size != 0) {
    // An empty face keeps each font's face; only the size changes then.
    (void)FontListService(instance, kFontListSetFace, data.size,
                          data.face[0] != 0 ? const_cast<WCHAR*>(data.face) : nullptr);
  }
  if (data.attributes != 0) {
    (void)FontListService(instance, kFontListApplyAttributes, AttributeRequestFromWord(data.attributes), nullptr);
  }
}

}  // namespace

LRESULT OpenFontDialog(CEditorInstance* instance, FontDialogValues* values) {
  // The face, size and attributes come from the selection's font list, so without one there is
  // nothing to show.
  if (instance == nullptr || instance->selection_font_list == nullptr || instance->selection_font_count == 0) {
    return kDialogFailed;
  }
  // GMEM_FIXED makes the handle itself the pointer, so no lock is needed; zeroing leaves the face
  // empty and the chooser windows null.
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(FontDialogBlock));
  if (memory == nullptr) return kDialogFailed;
  auto* block = static_cast<FontDialogBlock*>(memory);
  FontPageData& data = block->data;
  data.formatting_device = instance->formatting_device;
  data.font_options = instance->font_options;
  data.baseline = values->baseline;
  data.text_colour = values->colors[0];
  data.background_colour = values->colors[1];
  data.effects = values->effects;
  data.spacing = values->spacing;
  data.scaling = values->scaling;
  // One call gives two results: the size as the answer and the face in the buffer, whose last
  // character is then forced to a terminator.
  data.size = static_cast<int32_t>(FontListService(instance, kFontListCommonFaceAndSize, 0, data.face));
  data.face[31] = 0;
  data.attributes = FontAttributesFromReadAnswer(
      static_cast<uint32_t>(FontListService(instance, kFontListReadAttributes, 0, nullptr)));
  TabbedDialogDescriptor& d = block->descriptor;
  d.header = values->header;
  d.unit = 0;
  d.page_count = 2;
  d.caption_id = kCaption;
  // Any value other than 1 opens the first page.
  d.current_page = values->header.first_page == 1 ? 1 : 0;
  d.template_ids[0] = kFontFirstTemplate;
  d.template_ids[1] = kEffectsTemplate;
  d.tab_caption_ids[0] = kFaceTab;
  d.tab_caption_ids[1] = kEffectsTab;
  d.procedures[0] = SelectFontDlg;
  d.procedures[1] = FontTab2Dlg;
  d.page_data = &data;
  const DialogHeader& header = values->header;
  if (header.hosted != 0) {
    HWND dialog = CreateHostedDialog(TabbedDlg, kTabbedTemplate, header.language, header.string_module, header.owner,
                                     static_cast<UINT>(header.resolution), &d);
    // Once the window exists the block belongs to the host; it is released here only when no
    // window was created.
    if (dialog == nullptr) GlobalFree(memory);
    return reinterpret_cast<LRESULT>(dialog);
  }
  const INT_PTR ended =
      RunModalDialog(TabbedDlg, kTabbedTemplate, header.language, header.string_module, header.owner, &d);
  // Only the end code 1 commits. Otherwise the edits disappear with the block, and the caller's
  // values and the font list stay unchanged.
  if (ended == 1) {
    CopyBack(data, values);
    WriteFontList(instance, data);
  }
  // The last page shown is kept after a cancel too, and must be read before the block is freed.
  values->header.first_page = d.current_page;
  GlobalFree(memory);
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

// The record can live on the stack because SendMessageW returns only after the owner has handled
// it. Initialization comes first, since the assignments below do not set up the whole record by
// themselves.
void SendFontFormat(HWND owner, const FontPageData& data) {
  CharFormatRecord record;
  (void)InitCharFormatRecord(&record);
  record.font_size = static_cast<uint16_t>(data.size);
  // Copies 31 characters and sets the terminator separately, so a full-length face still ends
  // properly.
  std::memcpy(record.face_name, data.face, sizeof(WCHAR) * 31);
  record.face_name[31] = 0;
  record.font_attributes = static_cast<int32_t>(FontAttributesToPublic(data.attributes) & kPublicAttributeMask);
  record.baseline_offset = data.baseline;
  record.text_color = data.text_colour;
  record.background_color = data.background_colour;
  record.effect_request = data.effects;
  record.character_spacing = data.spacing;
  record.scaling = data.scaling;
  SendMessageW(owner, QDM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&record));
}

}  // namespace qd
