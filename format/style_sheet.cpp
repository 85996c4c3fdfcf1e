/*
 * Creates a default style from a font, frees a window's style sheet with both trees, and swaps the
 * character root for a fresh one. The sheet lives in a global memory block, so its fields are
 * touched only between lock and unlock. The owner stored in it decides whether a window may free
 * or replace nodes; a window that merely borrows the sheet just drops its handle.
 */
#include "format/style_sheet.h"

#include <cstring>
#include <new>

#include "core/editor_instance.h"
#include "core/localized_strings.h"
#include "format/style_references.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourRightToLeft = 0x100000;
constexpr uint32_t kAutomaticTextColor = 0x40000000;
constexpr uint32_t kBackgroundBeneath = 0x50000000;
constexpr UINT kCharacterRootNameId = 108;

// Falls back to "[Normal]" for other kinds and when the string cannot be loaded. The buffer must
// hold kStyleNameLength units.
void DefaultName(const CEditorInstance* instance, uint16_t kind, WCHAR* name) {
  if (kind == style_kind::kCharacter &&
      LoadInstanceString(instance, kCharacterRootNameId, name, kStyleNameLength) > 0) {
    return;
  }
  static constexpr WCHAR kNormal[] = u"[Normal]";
  std::memcpy(name, kNormal, sizeof(kNormal));
}

}  // namespace

StyleNode* CreateDefaultStyle(const CEditorInstance* instance, const LOGFONTW& font, uint16_t kind) {
  StyleFormat format{};
  format.kind = kind;
  std::memcpy(&format.font, &font, sizeof(font));
  format.text_color = kAutomaticTextColor;
  format.background_color = kBackgroundBeneath;
  // The low word of a keyboard layout handle is its language identifier.
  format.language = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF);
  format.scaling = 100;
  InitDefaultParagraphFormat(&format.paragraph, (instance->behaviour_options & kBehaviourRightToLeft) != 0);
  WCHAR name[kStyleNameLength] = {};
  DefaultName(instance, kind, name);
  return CreateStyleNode(format, name, nullptr);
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
    sheet->current_style = nullptr;
  }
  GlobalUnlock(handle);
  if (owned) GlobalFree(handle);
  // Cleared for a borrowed sheet too, whose block stays alive for its owner.
  instance->style_sheet = nullptr;
}

void RebuildDefaultStyle(HWND window, CEditorInstance* instance) {
  HGLOBAL handle = instance->style_sheet;
  auto* sheet = handle ? static_cast<StyleSheet*>(GlobalLock(handle)) : nullptr;
  if (!sheet) return;
  StyleNode* old_root = sheet->character_root;
  if (sheet->owner == window && old_root) {
    LOGFONTW font;
    std::memcpy(&font, &old_root->format.font, sizeof(font));
    if (StyleNode* root = CreateDefaultStyle(instance, font, style_kind::kCharacter)) {
      // The text and the current style must move to the new root before the old one is freed, or
      // they would point at freed memory.
      RepointStyleReferences(instance, old_root, root);
      if (sheet->current_style == old_root) sheet->current_style = root;
      sheet->character_root = root;
      FreeStyleTree(old_root);
    }
  }
  GlobalUnlock(handle);
}

}  // namespace qd
