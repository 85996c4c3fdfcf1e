/*
 * Builds a pop-up menu for a set of context bits, shows it and runs the chosen command.
 * ShowContextMenu gathers the permissions and bits into one MenuState, lets at most one builder
 * fill the menu, and tracks it until the user chooses. The builders also read the last request's
 * ContextMenuRecord, so that must be filled before the menu is shown. Captions and pictures are
 * resources numbered from the command id, so a new command needs matching resources. Pictures are
 * collected while items are added and deleted after the menu is destroyed.
 */
#include "edit/context_menus.h"

#include <vector>

#include "core/editor_instance.h"
#include "core/localized_strings.h"
#include "core/module_state.h"
#include "edit/context_commands.h"
#include "edit/popup_records.h"
#include "exchange/paste_codes.h"
#include "fields/edit_permissions.h"
#include "objects/object_attributes.h"
#include "qd34.h"
#include "qdwin/controls.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

namespace mc = menu_command;

constexpr uint32_t kBehaviourRightToLeft = 0x100000;
constexpr int kControlIdImage = 0x8000;
constexpr int kControlIdSignature = 0x8018;
constexpr uint16_t kHostModeOne = 1;

// What every item of one menu is decided on.
struct MenuState {
  std::vector<HBITMAP>* pictures;  // deleted once the menu has closed
  HWND window;
  CEditorInstance* instance;
  uint32_t bits;
  uint32_t permissions;
  bool editable;
  bool copy;
  // True when the point is not on the selection, even if text is selected elsewhere.
  bool empty_selection;
};

bool Has(uint32_t word, uint32_t bit) { return (word & bit) != 0; }

// The item's picture for the check-mark height, with its white turned into the menu colour;
// null when the module has none.
HBITMAP LoadItemPicture(UINT id) {
  const int cx = GetSystemMetrics(SM_CXMENUCHECK);
  const int cy = GetSystemMetrics(SM_CYMENUCHECK);
  // Three picture sizes are kept at fixed distances from the command id. A check mark 20 pixels
  // high uses the id itself, 24 uses id + 1000 and 32 uses id + 2000.
  const UINT resource = cy < 24 ? id : cy < 32 ? id + 1000 : id + 2000;
  // Check marks of at most 14 by 14 pixels get the picture scaled to their size. Otherwise 0 is
  // passed, which makes LoadImageW keep the size of the resource.
  const bool fit = cx <= 14 && cy <= 14;
  auto* picture = static_cast<HBITMAP>(LoadImageW(GetModuleInstance(), MAKEINTRESOURCEW(resource), IMAGE_BITMAP,
                                                  fit ? cx : 0, fit ? cy : 0, LR_CREATEDIBSECTION));
  if (picture == nullptr) return nullptr;
  BITMAP bm{};
  GetObjectW(picture, sizeof bm, &bm);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  const COLORREF menu_colour = GetSysColor(COLOR_MENU);
  for (int y = 0; y < bm.bmHeight; ++y) {
    for (int x = 0; x < bm.bmWidth; ++x) {
      // Just pure white is replaced; a nearly white pixel, as in a smoothed edge, keeps its
      // colour.
      if (GetPixel(dc, x, y) == RGB(255, 255, 255)) SetPixel(dc, x, y, menu_colour);
    }
  }
  // A bitmap can be selected into one device context at a time, so it has to be taken out before
  // the menu draws it or it is deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  return picture;
}

void SetPicture(const MenuState& s, HMENU menu, UINT id) {
  HBITMAP picture = LoadItemPicture(id);
  if (picture == nullptr) return;
  // A menu does not own its item bitmaps and DestroyMenu leaves them alone, so they are remembered
  // here for deletion.
  s.pictures->push_back(picture);
  // Applies to the last item of the menu, so this must be called directly after the item is added.
  // The position is used because an id may occur twice: kBringToFront names a submenu and also an
  // item inside it.
  SetMenuItemBitmaps(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), MF_BYPOSITION, picture, nullptr);
}

void AddItem(const MenuState& s, HMENU menu, UINT id, bool enabled) {
  // The buffer starts zeroed, so the item is still added, with an empty caption, if no string is
  // loaded.
  WCHAR text[80] = {};
  (void)LoadInstanceString(s.instance, id + 300, text, 80);
  AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text);
  if (enabled) SetPicture(s, menu, id);
}

// A submenu item: the submenu holds its items (it may stay empty), the menu owns it.
void AddSubmenu(const MenuState& s, HMENU menu, UINT id, HMENU submenu, bool enabled) {
  WCHAR text[80] = {};
  (void)LoadInstanceString(s.instance, id + 300, text, 80);
  MENUITEMINFOW info{sizeof(MENUITEMINFOW)};
  // The id is set along with the submenu, which AppendMenuW cannot do, since it takes the submenu
  // handle in place of the id.
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_STATE;
  info.wID = id;
  info.hSubMenu = submenu;
  info.fState = enabled ? MFS_ENABLED : MFS_GRAYED;
  info.dwTypeData = text;
  InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
  if (enabled) SetPicture(s, menu, id);
}

void AddSeparator(HMENU menu) { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

bool HasCode(const std::vector<uint32_t>& codes, uint32_t code) {
  for (uint32_t c : codes) {
    if (c == code) return true;
  }
  return false;
}

void AddPasteMenu(const MenuState& s, HMENU menu) {
  uint32_t list[10] = {};
  // At most ten codes are taken from the clipboard list; the items below are enabled by which
  // codes occur, not by their order.
  const uint32_t n = ListPasteCodes(s.window, s.instance, list, 10);
  const std::vector<uint32_t> codes(list, list + n);
  const bool any = !codes.empty();
  HMENU paste = CreatePopupMenu();
  // When nothing can be pasted the submenu gets no items and its entry below is greyed. With plain
  // Unicode text as the sole code, an editable selection gets all the items of its host mode but
  // just the unformatted one is enabled.
  if (any && (s.editable || Has(s.permissions, kPermissionFormFilling))) {
    AddItem(s, paste, mc::kPasteFormatted,
            (HasCode(codes, kPasteNative) || HasCode(codes, kPasteRtf) || HasCode(codes, kPasteHtml)) && s.editable);
    AddItem(s, paste, mc::kPasteUnformatted,
            HasCode(codes, kPasteUnicodeText) && (s.editable || Has(s.permissions, kPermissionFormFilling)));
    AddItem(s, paste, mc::kPasteImage,
            (HasCode(codes, kPasteImage) || HasCode(codes, kPasteImageObject)) && s.editable);
    AddItem(s, paste, mc::kPasteTextFrame, HasCode(codes, kPasteNativeObject) && s.editable);
    if (s.instance->host_mode == kHostModeOne) {
      AddItem(s, paste, mc::kPasteChart, HasCode(codes, kPasteChart) && s.editable);
      AddItem(s, paste, mc::kPasteBarcode, HasCode(codes, kPasteBarcode) && s.editable);
      AddItem(s, paste, mc::kPasteDrawing, HasCode(codes, kPasteDrawing) && s.editable);
    }
  }
  AddSubmenu(s, menu, mc::kPaste, paste, any && s.editable && Has(s.permissions, kPermissionFormFilling));
  AddSeparator(menu);
}

void AddTableItems(const MenuState& s, HMENU menu) {
  const bool tables = Has(s.permissions, kPermissionTables);
  AddSeparator(menu);
  // Away from the selection there are no marked cells to merge, so the menu offers to select some;
  // on the selection it offers the merge.
  if (s.empty_selection) {
    HMENU select = CreatePopupMenu();
    // Selecting changes no text, so these items do not depend on the permissions.
    for (UINT id : {mc::kSelectTable, mc::kSelectRow, mc::kSelectColumn, mc::kSelectCell}) AddItem(s, select, id, true);
    AddSubmenu(s, menu, mc::kSelect, select, true);
  } else {
    AddItem(s, menu, mc::kMergeCells, s.editable && tables);
  }
  if (s.editable) {
    HMENU remove = CreatePopupMenu();
    for (UINT id : {mc::kDeleteTable, mc::kDeleteRow, mc::kDeleteColumn, mc::kDeleteCell}) AddItem(s, remove, id, tables);
    // The submenu opens even without the table permission; its items are then grey.
    AddSubmenu(s, menu, mc::kDelete, remove, true);
  }
  AddItem(s, menu, mc::kFormatTable, tables);
}

void AddInsertMenu(const MenuState& s, HMENU menu, bool header_footer_window, bool top_window) {
  const ContextMenuRecord& record = LastContextMenu();
  HMENU insert = CreatePopupMenu();
  if (header_footer_window) {
    AddItem(s, insert, mc::kPageNumber, true);
    AddSeparator(insert);
  }
  AddItem(s, insert, mc::kInsertTable, true);
  // Rows and columns can be added just where the request found table cells; inserting a new table
  // does not need them.
  if (Has(s.bits, QDCTX_TABLECELLS)) {
    const bool tables = Has(s.permissions, kPermissionTables);
    for (UINT id : {mc::kColumnLeft, mc::kColumnRight, mc::kRowAbove, mc::kRowBelow}) AddItem(s, insert, id, tables);
    AddSeparator(insert);
  }
  AddItem(s, insert, mc::kInsertImage, true);
  AddItem(s, insert, mc::kInsertTextFrame, true);
  // Offered in the top window alone, and not where the request already found a table of contents
  // or a text field, so that one is not put inside another. The footnote item follows the same
  // idea with its own bit.
  if (!Has(s.bits, QDCTX_TOC) && record.field_id == 0 && top_window) AddItem(s, insert, mc::kInsertToc, true);
  if (!Has(s.bits, QDCTX_FOOTNOTE) && top_window) AddItem(s, insert, mc::kFootnote, true);
  AddSubmenu(s, menu, mc::kInsert, insert, true);
}

void AddCommentItems(const MenuState& s, HMENU menu) {
  AddItem(s, menu, mc::kEditComment, true);
  AddItem(s, menu, mc::kReplyToComment, true);
  AddItem(s, menu, mc::kDeleteComment, true);
}

void BuildTextMenu(const MenuState& s, HMENU menu) {
  // Copying needs the permission and a point on the selection, so a click beside selected text
  // greys both Cut and Copy.
  const bool copy = s.copy && !s.empty_selection;
  AddItem(s, menu, mc::kCut, copy && (s.editable || Has(s.permissions, kPermissionFormFilling)));
  AddItem(s, menu, mc::kCopy, copy);
  AddPasteMenu(s, menu);
  // A tracked change gets a short menu: the early return leaves out the formatting, table and
  // insert items.
  if (Has(s.bits, QDCTX_TRACKEDCHANGE)) {
    AddItem(s, menu, mc::kAcceptChange, s.editable);
    AddItem(s, menu, mc::kRejectChange, s.editable);
    // An existing comment is edited, answered or deleted; without one the change itself can be
    // commented.
    if (Has(s.bits, QDCTX_COMMENT)) AddCommentItems(s, menu);
    else AddItem(s, menu, mc::kCommentChange, s.editable);
    return;
  }
  AddItem(s, menu, mc::kCharacter, Has(s.permissions, kPermissionCharacter));
  AddItem(s, menu, mc::kParagraph, Has(s.permissions, kPermissionParagraph));
  AddItem(s, menu, mc::kBullets, Has(s.permissions, kPermissionParagraph));
  AddItem(s, menu, mc::kStyles, Has(s.permissions, kPermissionStyles));
  if (Has(s.bits, QDCTX_TABLECELLS)) AddTableItems(s, menu);
  if (Has(s.bits, QDCTX_TOC) && s.editable) {
    AddSeparator(menu);
    for (UINT id : {mc::kChangeToc, mc::kUpdateToc, mc::kDeleteToc}) AddItem(s, menu, id, true);
  }
  if (Has(s.bits, QDCTX_FOOTNOTE) && s.editable) {
    AddSeparator(menu);
    AddItem(s, menu, mc::kEditFootnote, true);
    AddItem(s, menu, mc::kDeleteFootnote, true);
  }
  if (Has(s.bits, QDCTX_COMMENT)) {
    AddSeparator(menu);
    AddCommentItems(s, menu);
  }
  if (Has(s.bits, QDCTX_FORMFIELD) && s.editable) {
    AddSeparator(menu);
    AddItem(s, menu, mc::kFormFieldProperties, true);
  }
  // The kind decides the extra insert items: 4, a header or footer window, adds the page number,
  // and 1, the top window, allows the table of contents and the footnote. A text frame or the
  // footnote editor gets neither.
  const uint16_t kind = LastContextMenu().window_kind;
  if (s.empty_selection) {
    if (s.editable) {
      AddSeparator(menu);
      AddInsertMenu(s, menu, kind == 4, kind == 1);
    }
  } else if (!Has(s.bits, QDCTX_COMMENT)) {
    AddSeparator(menu);
    HMENU insert = CreatePopupMenu();
    AddItem(s, insert, mc::kComment, true);
    AddSubmenu(s, menu, mc::kInsert, insert, s.editable);
  }
}

void BuildObjectMenu(const MenuState& s, HMENU menu) {
  ObjectInsertRequest object{};
  // Without attributes the menu stays empty, and ShowContextMenu does not show an empty menu.
  if (GetObjectAttributes(nullptr, s.instance, 0, &object) == 0) return;
  AddItem(s, menu, mc::kCut, s.copy && s.editable);
  AddItem(s, menu, mc::kCopy, s.copy);
  AddSeparator(menu);
  const int control_id = GetDlgCtrlID(s.instance->selected_object_window);
  if (control_id == kControlIdImage) AddItem(s, menu, mc::kChangeImage, s.editable);
  if (control_id == kControlIdSignature) {
    // The lowest bit chooses between two sets of items, so Insert never stands beside Change and
    // Delete.
    if ((object.object_bits & 1) == 0) {
      AddItem(s, menu, mc::kChangeSignature, s.editable);
      AddItem(s, menu, mc::kDeleteSignature, s.editable);
    } else {
      AddItem(s, menu, mc::kInsertSignature, s.editable);
    }
  }
  // Mode 0 is the in-line placement, as the wrapping choice below shows; such an object gets no
  // front and back submenus.
  if (object.insertion_mode != 0) {
    HMENU front = CreatePopupMenu();
    HMENU back = CreatePopupMenu();
    if (s.editable) {
      for (UINT id : {mc::kBringToFront, mc::kBringForward, mc::kBringInFrontOfText}) AddItem(s, front, id, true);
      for (UINT id : {mc::kSendToBack, mc::kSendBackward, mc::kSendBehindText}) AddItem(s, back, id, true);
    }
    // The submenu has the id of its own first item and so shares its caption and picture. Choosing
    // it just opens it; the id comes back as a command from the inner item alone.
    AddSubmenu(s, menu, mc::kBringToFront, front, true);
    AddSubmenu(s, menu, mc::kSendToBack, back, true);
    AddSeparator(menu);
  }
  // Kind 8 is the footnote editor, where no text wrapping is offered.
  if (LastContextMenu().window_kind != 8) {
    HMENU wrapping = CreatePopupMenu();
    if (s.editable) {
      // Modes 0, 2 and 3 name the wrapping directly. For any other mode the sign of z_order
      // decides: mode 1 with z_order -2 is behind the text, with z_order 0 in front of it.
      UINT current = mc::kInFrontOfText;
      if (object.insertion_mode == 0) current = mc::kInLine;
      else if (object.insertion_mode == 2) current = mc::kTopAndBottom;
      else if (object.insertion_mode == 3) current = mc::kSquare;
      else if (object.z_order < 0) current = mc::kBehindText;
      for (UINT id : {mc::kInLine, mc::kTopAndBottom, mc::kSquare, mc::kBehindText, mc::kInFrontOfText}) {
        AddItem(s, wrapping, id, true);
      }
      // Marks one item and clears the others in the id range, so the five wrapping ids must lie
      // between kInLine and kInFrontOfText, and the items must already be in the menu.
      CheckMenuRadioItem(wrapping, mc::kInLine, mc::kInFrontOfText, current, MF_BYCOMMAND);
    }
    AddSubmenu(s, menu, mc::kTextWrapping, wrapping, true);
  }
  AddItem(s, menu, mc::kFormat, s.editable);
}

// A header or footer zone comes with the bit for an existing window or the one for a missing
// window, so the menu offers either Edit and Delete or Insert. The zone's page items follow in
// both cases.
void BuildHeaderFooterMenu(const MenuState& s, HMENU menu) {
  if (Has(s.bits, QDCTX_HEADER)) AddItem(s, menu, mc::kEditHeader, s.editable);
  if (Has(s.bits, QDCTX_NOHEADER)) AddItem(s, menu, mc::kInsertHeader, s.editable);
  if (Has(s.bits, QDCTX_FOOTER)) AddItem(s, menu, mc::kEditFooter, s.editable);
  if (Has(s.bits, QDCTX_NOFOOTER)) AddItem(s, menu, mc::kInsertFooter, s.editable);
  AddItem(s, menu, mc::kFormatHeadersFooters, s.editable);
  if (Has(s.bits, QDCTX_HEADER)) AddItem(s, menu, mc::kDeleteHeader, s.editable);
  if (Has(s.bits, QDCTX_FOOTER)) AddItem(s, menu, mc::kDeleteFooter, s.editable);
  AddSeparator(menu);
  AddItem(s, menu, mc::kPageMargins, s.editable);
  AddItem(s, menu, mc::kPageFrames, s.editable);
}

void BuildPageNumberMenu(const MenuState& s, HMENU menu) {
  AddItem(s, menu, mc::kFormatPageNumber, s.editable);
  AddItem(s, menu, mc::kDeletePageNumber, s.editable);
}

}  // namespace

void ShowContextMenu(HWND window, CEditorInstance* instance, uint32_t bits, POINT screen) {
  std::vector<HBITMAP> pictures;
  MenuState s{};
  s.pictures = &pictures;
  s.window = window;
  s.instance = instance;
  s.bits = bits;
  // Read once, so that all items of the menu are decided on the same permissions.
  s.permissions = GetSelectionPermissions(instance);
  s.editable = !Has(s.permissions, kPermissionNotEditable);
  s.copy = Has(s.permissions, kPermissionCopy);
  s.empty_selection = !Has(bits, QDCTX_ONSELECTION);
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  // The order matters: a page number field in the text also carries a selection bit, so it must be
  // tested before the text menu. Bits that fit no branch leave the menu empty.
  if (Has(bits, QDCTX_OBJECT)) BuildObjectMenu(s, menu);
  else if (Has(bits, QDCTX_PAGENUMBERFIELD)) BuildPageNumberMenu(s, menu);
  else if (!Has(bits, QDCTX_ONSELECTION | QDCTX_OUTSIDESELECTION)) {
    if (Has(bits, QDCTX_HEADER | QDCTX_FOOTER | QDCTX_HEADERFOOTERZONE)) BuildHeaderFooterMenu(s, menu);
  } else {
    BuildTextMenu(s, menu);
  }
  if (GetMenuItemCount(menu) > 0) {
    // With these flags the chosen id is returned and no WM_COMMAND is sent, so the command runs
    // once, from here. The result is 0 when the user closes the menu without a choice.
    UINT flags = TPM_RETURNCMD | TPM_NONOTIFY;
    if (instance->behaviour_options & kBehaviourRightToLeft) flags |= TPM_LAYOUTRTL | TPM_RIGHTALIGN;
    const UINT id = static_cast<UINT>(TrackPopupMenu(menu, flags, screen.x, screen.y, 0, window, nullptr));
    // Messages are dispatched while the menu is open, so the window may have been destroyed by the
    // time a choice comes back.
    if (id >= 1 && id <= menu_command::kLast && IsWindow(window)) ExecuteContextCommand(window, instance, id);
  }
  // This also destroys the submenus attached to the menu. The pictures go afterwards, when no menu
  // refers to them any more.
  DestroyMenu(menu);
  for (HBITMAP picture : pictures) DeleteObject(picture);
}

}  // namespace qd
