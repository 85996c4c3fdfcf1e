#include "format/style_sheet.h"

#include <cstring>
#include <new>

#include "core/editor_instance.h"
#include "core/localized_strings.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourRightToLeft = 0x100000;
constexpr uint32_t kAutomaticTextColor = 0x40000000;
constexpr uint32_t kBackgroundBeneath = 0x50000000;
constexpr UINT kCharacterRootNameId = 108;
constexpr uint16_t kCharacterRootKind = 2;

void SetName(StyleNode* node, const CEditorInstance* instance, uint16_t kind) {
  if (kind == kCharacterRootKind && LoadInstanceString(instance, kCharacterRootNameId, node->name, kStyleNameLength) > 0) {
    return;
  }
  static constexpr WCHAR kNormal[] = u"[Normal]";
  std::memcpy(node->name, kNormal, sizeof(kNormal));
}

}  // namespace

StyleNode* CreateDefaultStyle(const CEditorInstance* instance, const LOGFONTW& font, uint16_t kind) {
  auto* node = new (std::nothrow) StyleNode{};
  if (!node) return nullptr;
  node->kind = kind;
  node->font = font;
  node->text_color = kAutomaticTextColor;
  node->background_color = kBackgroundBeneath;
  node->language = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF);
  node->scaling = 100;
  InitDefaultParagraphFormat(&node->paragraph, (instance->behaviour_options & kBehaviourRightToLeft) != 0);
  SetName(node, instance, kind);
  return node;
}

void FreeStyleTree(StyleNode* style) {
  if (!style) return;
  StyleNode* child = style->first_child;
  while (child) {
    StyleNode* next = child->next_sibling;
    child->parent = nullptr;
    FreeStyleTree(child);
    child = next;
  }
  delete style;
}

void FreeStyleSheet(HWND owner, CEditorInstance* instance) {
  HGLOBAL handle = instance->style_sheet;
  if (!handle) return;
  auto* sheet = static_cast<StyleSheet*>(GlobalLock(handle));
  if (!sheet) return;
  // A nested window that borrows its parent's sheet must not free it.
  const bool owned = sheet->owner == owner || sheet->owner == nullptr;
  if (owned) {
    FreeStyleTree(sheet->paragraph_root);
    FreeStyleTree(sheet->character_root);
    sheet->paragraph_root = nullptr;
    sheet->character_root = nullptr;
  }
  GlobalUnlock(handle);
  if (owned) GlobalFree(handle);
  instance->style_sheet = nullptr;
}

}  // namespace qd
