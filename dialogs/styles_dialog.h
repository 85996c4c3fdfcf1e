// The styles dialog (template 7) and the style editor it opens (template 8). The styles
// dialog lists the style tree and creates, modifies and deletes styles as pending changes of
// the tree, which its opener commits after OK and reverts after Cancel. The editor edits a
// copy of one style's formats (through the nested font, paragraph, tabs, numbering and
// language dialogs) and leaves a new node for the styles dialog to link or copy in.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "format/list_attributes.h"
#include "format/style_sheet.h"
#include "qdwin/windows.h"

namespace qd {

enum StylesControl : int {
  kStylesList = 91,
  kStylesNew = 51,
  kStylesModify = 52,
  kStylesDelete = 53,
};

enum StyleEditorControl : int {
  kStyleName = 21,
  kStyleBase = 11,
  kStyleFollowing = 12,
  kStyleType = 13,
  kStyleFollowingLabel = 71,
  kStyleFont = 51,
  kStyleParagraph = 52,
  kStyleTabs = 53,
  kStyleNumbering = 54,
  kStyleLanguage = 55,
};

inline constexpr UINT kStylesTemplate = 7;
inline constexpr UINT kStyleEditorTemplate = 8;
inline constexpr int kStyleEditorNested = 5;  // font, paragraph, tabs, numbering, language

// The value record of kind 23.
struct StylesDialogValues {
  DialogHeader header;
  int32_t unit;  // for the nested paragraph, tabs and numbering dialogs
  StyleNode* root;
  StyleNode* select;  // none: the root
  RECT text_area;     // twips
  const ListAttributes* current_level;
  int32_t xml_mode;   // 1 while an XML document is bound, 2 otherwise
  int32_t host_flag;  // 1 when the host mode is 1 or 4
  int32_t language_options;
};

// The dialog's record, shared by the styles dialog and its editors.
struct StylesDialogRecord {
  StylesDialogValues values;
  uint16_t formatting_device;
  StyleNode* selected;  // the style the list shows selected
  StyleNode* produced;  // the editor's node after OK
  StyleNode* base;      // the base chosen for a new style
  StyleFormat block;    // the formats being edited
  int32_t new_style;    // 1 while the editor creates a style
  HWND styles_window;
  int32_t following_own;  // the following style is the style itself
  WCHAR own_name[kStyleNameLength];
  HWND new_editor;
  HWND modify_editor;
  StyleNode* modify_target;  // the style a hosted Modify editor was opened for
  HWND nested[kStyleEditorNested];
  int32_t editor_ready;  // the editor finished its set-up
};

INT_PTR CALLBACK StylesDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK StyleModifyDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// OpenDialog's kind 23: 2, 1 or 0 modal, the window hosted; nothing is copied back.
LRESULT OpenStylesDialog(CEditorInstance* instance, StylesDialogValues* values);
// The hosted styles dialog open for the owner window, or null.
HWND HostedStylesDialogOf(HWND owner);
// Destroys the owner's hosted styles dialog (it points into the tree) without settling its
// changes, for a message that is about to commit or revert the tree; true when one was open.
bool DiscardHostedStylesDialog(HWND owner);

// The listing rule of both dialogs: pre-order, deleted styles left out, kind filter (0 all;
// roots always listed).
void ListStyleNames(HWND control, StyleNode* root, uint16_t kind, bool combo);

}  // namespace qd
