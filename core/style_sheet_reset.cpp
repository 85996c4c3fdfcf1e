/*
 * Replaces the paragraph style tree with one fresh default style that keeps the old root's font,
 * and does nothing if the sheet is absent, empty or owned by another window.
 */
#include "core/style_sheet_reset.h"

#include "core/notifications.h"
#include "format/style_sheet.h"
#include "qd34.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr uint32_t kDeliverAtOnce = 1;

}  // namespace

ErrorCode ResetStyleSheet(HWND window, CEditorInstance* instance) {
  SheetLock lock(instance->style_sheet);
  StyleSheet* sheet = lock.get();
  if (sheet == nullptr || sheet->owner != window || sheet->paragraph_root == nullptr) return kOk;
  const LOGFONTW font = sheet->paragraph_root->format.font;
  StyleNode* fresh = CreateDefaultStyle(instance, font, style_kind::kParagraph);
  // The new style exists before the old tree is freed, so a failure leaves the sheet untouched.
  if (fresh == nullptr) return kErrorResetStyleSheet;
  QueueNotification(instance, QDN_STYLESHEETCHANGED, 0, kDeliverAtOnce);
  FreeStyleTree(sheet->paragraph_root);
  sheet->paragraph_root = fresh;
  // It may point into the freed tree.
  sheet->current_style = nullptr;
  return kOk;
}

}  // namespace qd
