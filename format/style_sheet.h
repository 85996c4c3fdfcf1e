// StyleSheet and StyleNode: the per-window tree of named styles and its pending changes.
//
// Every style except the character root lies below the paragraph root "[Normal]"; children
// keep their order of insertion. An edit marks nodes new (1), deleted (2, still linked) or
// modified (4, the backup holds the old state) and SettleStyleChanges then commits, reverts
// or swaps them; between operations no node carries 1, 2 or 4. The sheet is a movable
// zero-filled block holding only pointers to nodes; only its owner window frees it. The
// current style is never left pointing at a freed node (SettleSheetChanges repairs it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/style_format.h"
#include "qdwin/kernel.h"

namespace qd {

struct CEditorInstance;

constexpr int kStyleNameLength = 80;

namespace style_flag {
inline constexpr uint32_t kNew = 1;
inline constexpr uint32_t kDeleted = 2;
inline constexpr uint32_t kModified = 4;
inline constexpr uint32_t kLoaded = 8;
}  // namespace style_flag

namespace settle {
inline constexpr int kRevert = 1;
inline constexpr int kCommit = 3;
inline constexpr int kSwap = 4;
}  // namespace settle

// The answer bits of a commit.
inline constexpr uint32_t kSheetChanged = 1;
inline constexpr uint32_t kStyleModified = 8;

struct StyleNode {
  StyleNode* parent;
  StyleNode* first_child;
  StyleNode* last_child;
  StyleNode* next_sibling;
  StyleNode* previous_sibling;
  StyleNode* backup;  // format, name and following style before the pending change
  uint16_t format_offset;  // places the packed format's font on a 4-byte boundary
  StyleFormat format;
  uint32_t flags;
  WCHAR* name;  // owned, zero-terminated
  StyleNode* following;
  uint32_t following_index;  // 1-based loaded record index while flag 8 is set
  int32_t number;
};

static_assert(offsetof(StyleNode, format) % 4 == 2, "the format's font (at 14) lies 4-aligned");

struct StyleSheet {
  StyleNode* paragraph_root;
  StyleNode* character_root;
  StyleNode* current_style;
  uint32_t flags;  // 1 numbered for saving
  HWND owner;
};

// Keeps a window's sheet locked for one scope; get() is null when there is no sheet.
class SheetLock {
 public:
  explicit SheetLock(HGLOBAL handle)
      : handle_(handle), sheet_(handle ? static_cast<StyleSheet*>(GlobalLock(handle)) : nullptr) {}
  ~SheetLock() {
    if (sheet_ != nullptr) GlobalUnlock(handle_);
  }
  SheetLock(const SheetLock&) = delete;
  SheetLock& operator=(const SheetLock&) = delete;
  StyleSheet* get() const { return sheet_; }

 private:
  HGLOBAL handle_;
  StyleSheet* sheet_;
};

// A default style of the kind from the font; null when memory is short.
StyleNode* CreateDefaultStyle(const CEditorInstance* instance, const LOGFONTW& font, uint16_t kind);
// A detached node with a copy of the format and name; null when memory is short.
StyleNode* CreateStyleNode(const StyleFormat& format, const WCHAR* name, StyleNode* following);
void AddChildStyle(StyleNode* parent, StyleNode* node, uint32_t flags);
// Pre-order, exact comparison; deleted styles never match but their descendants are searched.
StyleNode* FindStyleByName(StyleNode* tree, const WCHAR* name);
StyleNode* GetBaseStyle(StyleNode* style);
StyleNode* GetLiveStyle(StyleNode* style);
StyleNode* GetRootStyle(StyleNode* style);
// Flag 2 marks a non-root deleted; 0 removes the style for good (children move to its parent).
void UnlinkStyle(StyleNode* style, uint32_t flag);
// Moves source's format, name and following style into node (backup first); 0 when no memory.
[[nodiscard]] int CopyStyleFormats(StyleNode* node, StyleNode* source);
// Passes the change from old_format to the style's format on to its descendants.
void MarkStyleModified(StyleNode* style, const StyleFormat& old_format);
uint32_t SettleStyleChanges(StyleNode* tree, int operation);
// Settles the paragraph tree and keeps the current style on a node that survives.
uint32_t SettleSheetChanges(StyleSheet* sheet, int operation);
// The next node in pre-order below tree, or null after the last.
StyleNode* NextInPreOrder(const StyleNode* tree, const StyleNode* node);
// Frees the node with its descendants, backups and names.
void FreeStyleNode(StyleNode* node);
void FreeStyleTree(StyleNode* style);
// Frees both trees and the sheet when the window owns it; the instance's handle goes null.
void FreeStyleSheet(HWND owner, CEditorInstance* instance);
// Replaces the character root by one named in the window's current language, from the old
// root's font, when the window owns the sheet; the old root stays when memory is short.
void RebuildDefaultStyle(HWND window, CEditorInstance* instance);

}  // namespace qd
