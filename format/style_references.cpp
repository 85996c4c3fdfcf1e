#include "format/style_references.h"

#include "core/editor_instance.h"
#include "format/style_sheet.h"
#include "objects/object_lifetime.h"
#include "qd34.h"
#include "render/header_footer_windows.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {

template <typename Visit>
void ForEachStyleReference(CEditorInstance* instance, Visit visit) {
  for (CTextBlock* block = instance->first_block; block; block = block->next) {
    // Runs and entries are packed: the reference is read and written by value.
    for (uint32_t i = 1; i <= block->run_count(); ++i) block->Run(i).style = visit(block->Run(i).style);
    for (uint32_t i = 1; i <= block->paragraph_count(); ++i) {
      block->Paragraph(i).style = visit(block->Paragraph(i).style);
    }
  }
}

}  // namespace

void UpdateStyleReferences(HWND window, CEditorInstance* instance) {
  ForEachStyleReference(instance, [](StyleNode* style) {
    return style && (style->flags & style_flag::kDeleted) ? GetBaseStyle(style) : style;
  });
  // Child editors that share the sheet must let go of the style before it is freed too.
  // Footnote windows join here once they exist.
  BroadcastToTextFrames(window, instance, QDM_UPDATESTYLEREFERENCES, 0, 0);
  BroadcastToHeaderFooters(window, instance, QDM_UPDATESTYLEREFERENCES, 0, 0);
}

void ResetStyleReferences(CEditorInstance* instance) {
  if (!instance->style_sheet) return;
  auto* sheet = static_cast<StyleSheet*>(GlobalLock(instance->style_sheet));
  if (!sheet) return;
  StyleNode* root = sheet->paragraph_root;
  ForEachStyleReference(instance, [root](StyleNode*) { return root; });
  GlobalUnlock(instance->style_sheet);
}

void RepointStyleReferences(CEditorInstance* instance, const StyleNode* from, StyleNode* to) {
  ForEachStyleReference(instance, [from, to](StyleNode* style) { return style == from ? to : style; });
}

}  // namespace qd
