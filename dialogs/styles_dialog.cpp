// The styles dialog's procedure and its opener. The dialog edits the live tree: New links the
// editor's node below its base marked new, Modify copies it into the style (which keeps a
// backup) and passes the change to the descendants, Delete only marks the style deleted.
#include "dialogs/styles_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/window_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "qd34.h"

namespace qd {
namespace {

// Lists a style tree in a list box and lets the user add, change and delete styles, as a modal run
// or as a window hosted for an owner. OpenStylesDialog allocates one record, which StylesDlg finds
// again through the DWLP_USER slot of the dialog. The style editors work on that same record, so a
// hosted editor is not opened while the other one is alive. An editor leaves its node in produced,
// and Edit passes it on to the tree or frees it. A hosted record is freed by Close or WM_DESTROY,
// whichever comes first, a modal one by the opener.
constexpr UINT kHostTextBase = 800;
const int kHostTextIds[] = {81, 51, 52, 53, 1, 2};

// The hosted styles dialogs by owner window: one per window.
std::vector<std::pair<HWND, HWND>>& HostedDialogs() {
  static std::vector<std::pair<HWND, HWND>> dialogs;
  return dialogs;
}

// Erasing a dialog that is not listed changes nothing, so Close can call this and the WM_DESTROY
// that follows can call it again.
void Forget(HWND dialog) {
  auto& all = HostedDialogs();
  all.erase(std::remove_if(all.begin(), all.end(), [dialog](const auto& p) { return p.second == dialog; }), all.end());
}

// Null before WM_INITDIALOG has stored the record and again once Close has cleared the slot, so
// message handlers must test it.
StylesDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<StylesDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool Hosted(const StylesDialogRecord& r) { return r.values.header.hosted != 0; }

HWND List(HWND dialog) { return GetDlgItem(dialog, kStylesList); }

void EnableEditing(HWND dialog, bool on) {
  EnableWindow(GetDlgItem(dialog, kStylesModify), on ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, kStylesDelete), on ? TRUE : FALSE);
}

// Without exact the first entry that begins with the name is taken. A failed search gives -1, and
// LB_SETCURSEL with -1 clears the selection.
void SelectName(HWND dialog, const WCHAR* name, bool exact) {
  const UINT find = exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING;
  const auto index = SendMessageW(List(dialog), find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  SendMessageW(List(dialog), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void RemoveName(HWND dialog, const WCHAR* name) {
  const auto index = SendMessageW(List(dialog), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  if (index >= 0) SendMessageW(List(dialog), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

// The new entry is searched for by name, so the selection lands on it wherever a sorting list has
// placed it.
void AddName(HWND dialog, const WCHAR* name) {
  SendMessageW(List(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SelectName(dialog, name, true);
}

// A live handle alone proves little, since Windows reuses handles. The window must also still hold
// this record in its DWLP_USER slot, otherwise it counts as gone.
bool IsKept(HWND window, const StylesDialogRecord* r) {
  return window != nullptr && IsWindow(window) &&
         reinterpret_cast<const StylesDialogRecord*>(GetWindowLongPtrW(window, DWLP_USER)) == r;
}

// The handle is cleared in either case, so the next click on the button starts from an empty
// field.
void DestroyKept(HWND* window, const StylesDialogRecord* r) {
  if (IsKept(*window, r)) DestroyWindow(*window);
  *window = nullptr;
}

void Start(HWND dialog, StylesDialogRecord* r) {
  // The record goes into the slot first, because messages that the following calls send to the
  // dialog look it up there.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(r));
  r->styles_window = dialog;
  const DialogHeader& h = r->values.header;
  if (h.language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(h.string_module), dialog, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, true);
  }
  ListStyleNames(List(dialog), r->values.root, 0, false);
  StyleNode* first = r->values.select != nullptr ? r->values.select : r->values.root;
  if (first != nullptr && first->name != nullptr) SelectName(dialog, first->name, false);
  r->selected = first;
  // The root style can be neither modified nor deleted, so both buttons are off while it is
  // selected.
  EnableEditing(dialog, r->selected != nullptr && r->selected != r->values.root);
  if (r->values.xml_mode == 1) {
    ShowWindow(GetDlgItem(dialog, kStylesNew), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kStylesDelete), SW_HIDE);
  }
}

// The list holds only names, so the selected text is read back and looked up in the tree. Any
// failure on the way leaves the previous selection in the record.
void SelectionChanged(HWND dialog, StylesDialogRecord* r) {
  const auto index = SendMessageW(List(dialog), LB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const auto length = SendMessageW(List(dialog), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_GETTEXTLEN does not count the terminator, so a name of exactly kStyleNameLength characters
  // would no longer fit the buffer.
  if (length < 0 || length >= kStyleNameLength) return;
  WCHAR name[kStyleNameLength] = {};
  SendMessageW(List(dialog), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
  StyleNode* style = FindStyleByName(r->values.root, name);
  if (style == nullptr) return;
  r->selected = style;
  EnableEditing(dialog, style != r->values.root);
}

// Linking needs both a node and a base; a node without a base is freed. Both fields are cleared
// afterwards, otherwise Close would free a node that the tree now holds.
void TakeNewStyle(HWND dialog, StylesDialogRecord* r) {
  if (r->produced != nullptr && r->base != nullptr) {
    StyleNode* node = r->produced;
    AddChildStyle(r->base, node, style_flag::kNew);
    AddName(dialog, node->name);
    r->selected = node;
    EnableEditing(dialog, true);
  } else if (r->produced != nullptr) {
    FreeStyleNode(r->produced);
  }
  r->produced = nullptr;
  r->base = nullptr;
}

void TakeModifiedStyle(HWND dialog, StylesDialogRecord* r, StyleNode* target) {
  StyleNode* node = r->produced;
  // The node is taken out of the record before anything else happens, so Close cannot free it a
  // second time.
  r->produced = nullptr;
  r->base = nullptr;
  if (node == nullptr) return;
  // A hosted editor can outlive its target: the user may delete the style while the editor is
  // open. The result is then dropped.
  if (target == nullptr || (target->flags & style_flag::kDeleted) != 0) {
    FreeStyleNode(node);
    return;
  }
  // The entry is removed while the target still carries the name it is listed under. AddName reads
  // the name again after the copy, whether the copy succeeded or not.
  RemoveName(dialog, target->name);
  // This has to be a copy of the formats, because CopyStyleFormats overwrites them and
  // MarkStyleModified needs the state from before.
  const StyleFormat old_format = target->format;
  if (CopyStyleFormats(target, node) == 0) {
    FreeStyleNode(node);
    AddName(dialog, target->name);
    return;
  }
  MarkStyleModified(target, old_format);
  AddName(dialog, target->name);
  r->selected = target;
  EnableEditing(dialog, target != r->values.root);
}

// New (51) and Modify (52): the editor runs modally, or hosted reports its OK with the same
// command; a second click on the same button finds the kept window gone or ends it.
void Edit(HWND dialog, StylesDialogRecord* r, bool creating) {
  HWND* kept = creating ? &r->new_editor : &r->modify_editor;
  HWND* other = creating ? &r->modify_editor : &r->new_editor;
  const DialogHeader& h = r->values.header;
  if (Hosted(*r)) {
    // In hosted mode the same command comes twice. The first time the handle is null, so the
    // editor is created and the method returns; the second time the handle is set, the editor is
    // ended and control falls through to take over whatever it left in produced. If it left
    // nothing, the tree stays as it is.
    if (*kept != nullptr) {
      DestroyKept(kept, r);
    } else {
      // The editors share the record: one at a time.
      if (IsKept(*other, r)) return;
      *other = nullptr;
      if (!creating && (r->selected == nullptr || r->selected == r->values.root)) return;
      r->new_style = creating ? 1 : 0;
      r->modify_target = creating ? nullptr : r->selected;
      // Cleared before the editor starts, so that a node found here later can only come from this
      // run.
      r->produced = nullptr;
      HWND editor = CreateHostedDialog(StyleModifyDlg, kStyleEditorTemplate, h.language, h.string_module, dialog,
                                       static_cast<UINT>(h.resolution), r);
      // The kept handle is still null here, so a failed creation lets the next click try again.
      if (editor == nullptr || !IsWindow(editor)) return;
      *kept = editor;
      SendMessageW(dialog, kHostNestedDialog, 0, reinterpret_cast<LPARAM>(editor));
      return;
    }
  } else {
    if (!creating && (r->selected == nullptr || r->selected == r->values.root)) return;
    r->new_style = creating ? 1 : 0;
    r->modify_target = creating ? nullptr : r->selected;
    r->produced = nullptr;
    // Any result other than 1 counts as cancelled, and a node the editor may already have produced
    // is freed instead of linked.
    if (RunModalDialog(StyleModifyDlg, kStyleEditorTemplate, h.language, h.string_module, dialog, r) != 1) {
      if (r->produced != nullptr) FreeStyleNode(r->produced);
      r->produced = nullptr;
      r->base = nullptr;
      return;
    }
  }
  // Reached after a modal OK or after the second hosted command, with new_style and modify_target
  // still as they were set when the editor opened.
  if (creating) TakeNewStyle(dialog, r);
  else TakeModifiedStyle(dialog, r, r->modify_target);
}

void Delete(HWND dialog, StylesDialogRecord* r) {
  StyleNode* style = r->selected;
  if (style == nullptr || style == r->values.root) return;
  // The base is read while the style is still linked, since it becomes the new selection once the
  // style has left the tree.
  StyleNode* base = GetBaseStyle(style);
  RemoveName(dialog, style->name);
  UnlinkStyle(style, style_flag::kDeleted);
  // A hosted Modify editor may still be open for this style. With no target, TakeModifiedStyle
  // frees its node.
  if (r->modify_target == style) r->modify_target = nullptr;
  r->selected = base;
  if (base != nullptr && base->name != nullptr) SelectName(dialog, base->name, true);
  if (base == nullptr || base == r->values.root) {
    // The focus moves before the buttons go off: a disabled button that keeps the focus would
    // leave the keyboard without a working control.
    SetFocus(GetDlgItem(dialog, kStylesNew));
    EnableEditing(dialog, false);
  }
}

// Must run before the record is freed, because the editors reach it through their own slots.
void DestroyEditors(StylesDialogRecord* r) {
  DestroyKept(&r->new_editor, r);
  DestroyKept(&r->modify_editor, r);
  for (HWND& nested : r->nested) {
    if (nested != nullptr && IsWindow(nested)) DestroyWindow(nested);
    nested = nullptr;
  }
}

void Close(HWND dialog, StylesDialogRecord* r, bool ok) {
  DestroyEditors(r);
  if (r->produced != nullptr) FreeStyleNode(r->produced);
  r->produced = nullptr;
  if (!Hosted(*r)) {
    // With the slot empty, WM_DESTROY finds no record and leaves the cleanup to OpenStylesDialog,
    // which frees the block after the modal run.
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  (void)SettleStyleChanges(r->values.root, settle::kSwap);
  // The owner is copied out, since the record is already freed when the message is sent.
  HWND owner = r->values.header.owner;
  // The entry goes before the owner is told, so a handler that calls DiscardHostedStylesDialog
  // finds no dialog to destroy.
  Forget(dialog);
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  GlobalFree(GlobalHandle(r));
  SendMessageW(owner, QDM_STYLESDIALOG, ok ? 0x30000 : 0x20000, 0);
  // The owner may have destroyed the dialog while handling the message.
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

}  // namespace

void ListStyleNames(HWND control, StyleNode* root, uint16_t kind, bool combo) {
  SendMessageW(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
  // The folded text serves only as the sort key; the control receives the name as the tree spells
  // it.
  struct Listed {
    std::u16string folded;
    const WCHAR* name;
  };
  std::vector<Listed> names;
  for (StyleNode* style = root; style != nullptr; style = NextInPreOrder(root, style)) {
    if ((style->flags & style_flag::kDeleted) != 0 || style->name == nullptr) continue;
    // The filter applies to styles with a parent, so a root is listed whatever its kind. Kind 0
    // turns the filter off.
    if (kind != 0 && style->parent != nullptr && style->format.kind != kind) continue;
    names.push_back({style->name, style->name});
  }
  // A sorting control takes names that come in its own order at its end: a long sheet
  // fills in linear time. Equal names keep the tree's order, as the control would.
  const LONG sorting = combo ? CBS_SORT : LBS_SORT;
  if ((GetWindowLongW(control, GWL_STYLE) & sorting) != 0) {
    for (Listed& n : names) CharUpperBuffW(n.folded.data(), static_cast<DWORD>(n.folded.size()));
    std::stable_sort(names.begin(), names.end(), [](const Listed& a, const Listed& b) { return a.folded < b.folded; });
  }
  for (const Listed& n : names) {
    SendMessageW(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.name));
  }
}

HWND HostedStylesDialogOf(HWND owner) {
  for (const auto& [window, dialog] : HostedDialogs()) {
    if (window == owner && IsWindow(dialog)) return dialog;
  }
  return nullptr;
}

// The WM_DESTROY branch of StylesDlg does the rest: it drops the list entry, ends the editors and
// frees the record. The owner gets no QDM_STYLESDIALOG message.
bool DiscardHostedStylesDialog(HWND owner) {
  HWND dialog = HostedStylesDialogOf(owner);
  if (dialog == nullptr) return false;
  DestroyWindow(dialog);
  return true;
}

LRESULT OpenStylesDialog(CEditorInstance* instance, StylesDialogValues* values) {
  if (values->root == nullptr) return kDialogFailed;
  const DialogHeader& h = values->header;
  if (h.hosted != 0 && HostedStylesDialogOf(h.owner) != nullptr) return kDialogFailed;
  // The zeroed block matters: the editor handles, nested windows and produced node must start out
  // null, as they are tested before they are first set.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(StylesDialogRecord));
  if (block == nullptr) return kDialogFailed;
  auto* r = static_cast<StylesDialogRecord*>(block);
  // The values are copied because a hosted dialog goes on using them after this call has returned.
  r->values = *values;
  r->formatting_device = instance != nullptr ? instance->formatting_device : uint16_t{0};
  if (h.hosted != 0) {
    HWND dialog = CreateHostedDialog(StylesDlg, kStylesTemplate, h.language, h.string_module, h.owner,
                                     static_cast<UINT>(h.resolution), r);
    if (dialog == nullptr || !IsWindow(dialog)) {
      GlobalFree(block);
      return 0;
    }
    HostedDialogs().emplace_back(h.owner, dialog);
    return reinterpret_cast<LRESULT>(dialog);
  }
  const INT_PTR ended = RunModalDialog(StylesDlg, kStylesTemplate, h.language, h.string_module, h.owner, r);
  GlobalFree(block);
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

INT_PTR CALLBACK StylesDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  StylesDialogRecord* r = RecordOf(dialog);
  INT_PTR handled = FALSE;
  // WM_DESTROY is kept from the hosted handling here, so that the branch below surely runs and
  // releases the record.
  if (r != nullptr && message != WM_DESTROY &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(r->values.header.resolution),
                              &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<StylesDialogRecord*>(lparam);
      if (given == nullptr) {
        DestroyWindow(dialog);
        return TRUE;
      }
      Start(dialog, given);
      return TRUE;
    }
    case WM_SETFONT:
      // Windows sends WM_SETFONT to a dialog with a template font before it creates the controls,
      // so the mirroring is done ahead of them.
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_COMMAND: {
      if (r == nullptr) return FALSE;
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      switch (id) {
        case kStylesList:
          if (code == LBN_SELCHANGE) SelectionChanged(dialog, r);
          return TRUE;
        case kStylesNew: Edit(dialog, r, true); return TRUE;
        case kStylesModify: Edit(dialog, r, false); return TRUE;
        case kStylesDelete: Delete(dialog, r); return TRUE;
        case IDOK:
        // Close may have freed the record and destroyed the window, so nothing may touch either
        // after it.
        case IDCANCEL: Close(dialog, r, id == IDOK); return TRUE;
        default: return FALSE;
      }
    }
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      Forget(dialog);
      // Destroyed from outside (its owner went): nothing is settled, the record goes.
      if (r != nullptr) {
        DestroyEditors(r);
        if (r->produced != nullptr) FreeStyleNode(r->produced);
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        // A modal record stays allocated here, because OpenStylesDialog still frees it after the
        // run.
        if (Hosted(*r)) GlobalFree(GlobalHandle(r));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
