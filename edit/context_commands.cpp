/*
 * Carries out a command chosen from a context menu, mostly by sending the control its own window
 * messages, so that a menu choice is handled like the same request from elsewhere.
 * ExecuteContextCommand maps the command id to a message and takes the section and the field,
 * comment, footnote or change ids from the record of the last context menu, which must therefore
 * be filled before the call. Commands that need more than one message or a filled request record
 * have helpers; some of these read the menu record again themselves. InsertImageFromFile can also
 * be called from outside and gets its file name from the host or from the system's file dialog.
 */
#include "edit/context_commands.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/focus_change.h"
#include "core/notifications.h"
#include "core/owner_road.h"
#include "core/record_initializers.h"
#include "edit/context_menus.h"
#include "edit/popup_records.h"
#include "exchange/paste_codes.h"
#include "fields/text_field_access.h"
#include "objects/image_module.h"
#include "objects/object_attributes.h"
#include "objects/object_list.h"
#include "qd34.h"
#include "qdwin/commdlg.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "qdwin/user.h"
#include "layout/update_area.h"
#include "render/header_footer_placement.h"

namespace qd {
namespace {

namespace mc = menu_command;

// Counts the terminating null, so the longest accepted name has 259 characters.
constexpr int kFileNameCapacity = 260;
constexpr uint32_t kFlagCharacterNoWrap = 0x400;
constexpr uint32_t kFlagReportInsertion = 0x2000;
constexpr uint32_t kFlagHeaderFooterObject = 0x20000;
constexpr uint32_t kFlagSignature = 0x80000;
constexpr uint16_t kHostModeOne = 1;
constexpr uint16_t kHostModeFour = 4;
constexpr uint16_t kWindowKindHeaderFooter = 4;

// SendMessageW returns only after the message has been handled. The helpers depend on this,
// because they pass pointers to records on their own stack, which a posted message would outlive.
LRESULT Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return SendMessageW(window, message, wparam, lparam);
}

template <typename T>
LPARAM Ptr(T* record) {
  return reinterpret_cast<LPARAM>(record);
}

// Packs the menu point as mouse messages do, 16 bits for each coordinate. A negative x of -5
// travels as 0xFFFB, so a reader must take the halves as signed.
LPARAM PointParam(const ContextMenuRecord& r) {
  return static_cast<LPARAM>(MAKELPARAM(static_cast<WORD>(r.x), static_cast<WORD>(r.y)));
}

bool InHeaderFooterWindow(const ContextMenuRecord& r) { return r.window_kind == kWindowKindHeaderFooter; }

// The wrapping and order commands on the selected object.
void SetObjectPlacement(HWND window, CEditorInstance* instance, UINT id) {
  // Reads the object's present attributes first: its flags are carried over, and its insertion
  // mode decides about the extra flag below. Without a selected object, or when the attributes
  // can't be read, nothing is sent.
  ObjectInsertRequest current{};
  if (instance->selected_object_window == nullptr || GetObjectIdFromWindow(instance->selected_object_window) == 0 ||
      GetObjectAttributes(nullptr, instance, 0, &current) == 0) {
    return;
  }
  // Fields that the command does not set keep what InitObjectInsertRecord put there, so the
  // wrapping commands leave the z order alone and the order commands the insertion mode.
  ObjectInsertRequest request{};
  InitObjectInsertRecord(&request);
  request.flags = current.flags;
  // Only the behind-text and in-front-of-text commands set both the mode and the z order. The z
  // orders used are the ends of the signed 32-bit range: the lowest value and the highest stand
  // for behind and in front of the text, and the values next to them for the relative moves.
  switch (id) {
    case mc::kInLine: request.insertion_mode = 0; break;
    case mc::kTopAndBottom: request.insertion_mode = 2; break;
    case mc::kSquare: request.insertion_mode = 3; break;
    case mc::kBehindText:
      request.insertion_mode = 1;
      request.z_order = static_cast<INT>(0x80000000u);
      break;
    case mc::kInFrontOfText:
      request.insertion_mode = 1;
      request.z_order = 0x7FFFFFFF;
      break;
    case mc::kBringToFront: request.z_order = 0x7FFFFFFE; break;
    case mc::kBringForward: request.z_order = 0x7FFFFFFD; break;
    case mc::kBringInFrontOfText: request.z_order = 0x7FFFFFFF; break;
    case mc::kSendToBack: request.z_order = static_cast<INT>(0x80000001u); break;
    case mc::kSendBackward: request.z_order = static_cast<INT>(0x80000002u); break;
    case mc::kSendBehindText: request.z_order = static_cast<INT>(0x80000000u); break;
    default: return;
  }
  // An object that is in line now (mode 0) gets the extra flag with every command except the
  // in-line one. Changing it to square sends mode 3 plus 0x400; an object already in mode 3 keeps
  // its flags as they are. Objects in a header or footer window are left out.
  if (id != mc::kInLine && current.insertion_mode == 0 && !InHeaderFooterWindow(LastContextMenu())) {
    request.flags |= kFlagCharacterNoWrap;
  }
  Send(window, QDM_SETOBJECTATTRIBUTESEX, 0, Ptr(&request));
}

// A new object starts from a zeroed record instead of InitObjectInsertRecord, which the helpers
// here use for changes to an existing one.
void InsertTextFrame(HWND window) {
  ObjectInsertRequest request{};
  request.text_position = -1;
  request.width = request.height = 2880;
  request.flags = kFlagReportInsertion;
  // In a header or footer the frame gets mode 1 and the lowest z order, the same pair that the
  // behind-text command sets.
  if (InHeaderFooterWindow(LastContextMenu())) {
    request.insertion_mode = 1;
    request.flags |= kFlagHeaderFooterObject;
    request.z_order = static_cast<INT>(0x80000000u);
  }
  Send(window, QDM_INSERTOBJECTEX, QDOBJ_TEXTFRAME, Ptr(&request));
}

// Adds the header or footer and, if that succeeded, opens it for editing at the point where the
// menu was called up. A menu record without a section does nothing.
void AddHeaderOrFooter(HWND window, CEditorInstance* instance, bool header) {
  const ContextMenuRecord& r = LastContextMenu();
  if (r.section <= 0) return;
  LRESULT result = 0;
  // With a single section the kind goes in the upper word and wparam is 0: 0x10000 is 1 shifted by
  // 16 bits, 0x40000 is 4 shifted likewise. With more sections, wparam names the section and the
  // kind is the plain 1 or 4.
  if (Send(window, QDM_GETSECTIONCOUNT, 0, 0) == 1) {
    result = Send(window, QDM_ADDHEADERFOOTER, 0, header ? 0x10000 : 0x40000);
  } else {
    result = Send(window, QDM_ADDHEADERFOOTER, static_cast<WPARAM>(r.section), header ? 1 : 4);
  }
  if (result == 2) (void)ActivateHeaderFooter(window, instance, WM_CONTEXTMENU, PointParam(r), 0);
}

// The field is inserted first and typed second, because the second message needs the field number
// that the first returns. Notifications are held over both, and the earlier hold state is handed
// back at the end.
void InsertPageNumber(HWND window, CEditorInstance* instance) {
  const uint32_t held = HoldNotifications(instance, 1, 0);
  const auto field = static_cast<WPARAM>(Send(window, QDM_INSERTFIELD, 0x100, 0));
  FieldTypeData data{};
  data.field_type = QDFT_PAGENUMBER;
  data.type_value = 0x30001;
  Send(window, QDM_SETFIELDTYPEDATA, field, Ptr(&data));
  (void)HoldNotifications(instance, 0, held);
}

// The table, row, column or cell around the caret.
void SelectTablePart(HWND window, UINT id) {
  // The message fills the first two elements with the row and column of the cell. Copying them
  // makes a range of one cell, and zeros widen it: from row 2, column 3, the cell is 2,3,2,3, the
  // row 2,0,2,0, the column 0,3,0,3 and the table four zeros.
  INT cell[4] = {};
  const auto table = static_cast<WPARAM>(Send(window, QDM_GETSELECTEDCELL, 2, Ptr(cell)));
  cell[2] = cell[0];
  cell[3] = cell[1];
  if (id == mc::kSelectTable || id == mc::kSelectRow) cell[1] = cell[3] = 0;
  if (id == mc::kSelectTable || id == mc::kSelectColumn) cell[0] = cell[2] = 0;
  Send(window, QDM_SELECTTABLECELLS, table, Ptr(cell));
}

// Selects the whole table, then deletes the selected rows. The lparam of 0 in the first message
// asks for the table number without the cell.
void DeleteTable(HWND window, CEditorInstance* instance) {
  const auto table = static_cast<WPARAM>(Send(window, QDM_GETSELECTEDCELL, 2, 0));
  const uint32_t bits = kStyleNotificationsOff | kStyleNoDisplay;
  const uint32_t before = instance->style_options & bits;
  // Both style bits are on only while the selection is made, so this intermediate step is neither
  // announced nor displayed.
  instance->style_options |= bits;
  INT whole[4] = {};
  Send(window, QDM_SELECTTABLECELLS, table, Ptr(whole));
  // Puts back just these two bits as they were; one that was set before stays set. This comes
  // before the deletion, which thus runs under the control's usual style.
  instance->style_options = (instance->style_options & ~bits) | before;
  Send(window, QDM_DELETETABLEROWS, 0, 0);
}

void InsertFootnote(HWND window) {
  const LRESULT result = Send(window, QDM_INSERTFOOTNOTE, 0, 0);
  // The new footnote's number is in the upper word: a result of 0x00050002 gives 5. Zero means
  // there is no footnote to open for editing.
  const auto id = static_cast<WPARAM>((result >> 16) & 0xFFFF);
  if (id != 0) Send(window, QDM_EDITFOOTNOTE, id, 0);
}

// Sends a change of attributes to the selected object, with object_bits as the one field set
// beyond the initialized record; the object is not removed by a deletion message.
void DeleteSignature(HWND window, CEditorInstance* instance) {
  if (instance->selected_object_window == nullptr) return;
  ObjectInsertRequest request{};
  InitObjectInsertRecord(&request);
  request.object_bits = 1;
  Send(window, QDM_SETOBJECTATTRIBUTESEX, 0, Ptr(&request));
}

// Removes or accepts the range field of this kind and id; every info built here is zeroed with
// its size field 105.
void SendRangeField(HWND window, UINT message, WPARAM wparam, WORD kind, WORD id) {
  RangeFieldInfo info{};
  info.size = sizeof(RangeFieldInfo);
  info.kind = kind;
  info.id = id;
  Send(window, message, wparam, Ptr(&info));
}

// A host's file name that does not fit the buffer is refused, not cut.
bool AskHostForImage(CEditorInstance* instance, const WCHAR* filters, WCHAR* name, INT* filter_index) {
  // The host answers through this record, so its results can be read as soon as NotifyOwner
  // returns.
  ImageFileNameRequest request{};
  request.size = sizeof(request);
  request.filters = filters;
  const LRESULT answer = NotifyOwner(instance, QDN_GETIMAGEFILENAME, 0, Ptr(&request));
  bool chosen = false;
  if (answer != 0 && request.file_name != nullptr) {
    const size_t n = SysStringLen(request.file_name);
    // The length excludes the terminating null: 259 characters still fit with it, 260 are refused.
    if (n > 0 && n < static_cast<size_t>(kFileNameCapacity)) {
      std::memcpy(name, request.file_name, n * sizeof(WCHAR));
      name[n] = 0;
      *filter_index = request.filter_index;
      chosen = true;
    }
  }
  // The string belongs to the control once the host has set it. It is freed on every outcome, also
  // when the host answered 0 or the name was too long.
  if (request.file_name != nullptr) SysFreeString(request.file_name);
  return chosen;
}

}  // namespace

// Gets a file name, then either inserts a new image or gives the selected object the new file. The
// redirected-focus bit is set for the whole time and its earlier value comes back at the end.
void InsertImageFromFile(HWND window, CEditorInstance* instance, bool signature) {
  const uint32_t redirected = instance->behaviour_options & kBehaviourFocusRedirected;
  instance->behaviour_options |= kBehaviourFocusRedirected;
  WCHAR name[kFileNameCapacity] = {};
  INT filter_index = 1;
  bool chosen = false;
  // In host modes 1 and 4 the host is asked for the name; otherwise the system's file dialog
  // opens.
  if (instance->host_mode == kHostModeOne || instance->host_mode == kHostModeFour) {
    HGLOBAL filters = GetImageFilterString(2);
    const auto* list = filters != nullptr ? static_cast<const WCHAR*>(GlobalLock(filters)) : nullptr;
    chosen = AskHostForImage(instance, list, name, &filter_index);
    // The filter list points into the locked memory, so unlocking and freeing must wait until the
    // host has answered.
    if (filters != nullptr) {
      GlobalUnlock(filters);
      GlobalFree(filters);
    }
  } else {
    HGLOBAL filters = GetImageFilterString(0);
    const auto* list = filters != nullptr ? static_cast<const WCHAR*>(GlobalLock(filters)) : nullptr;
    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = window;
    request.lpstrFilter = list;
    request.nFilterIndex = 1;
    // The dialog takes the buffer's content as its initial file name, so the buffer has to start
    // out zeroed. The filter index counts from 1 and returns as the filter the user picked.
    request.lpstrFile = name;
    request.nMaxFile = kFileNameCapacity;
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    chosen = GetOpenFileNameW(&request) != FALSE && name[0] != 0;
    if (chosen) filter_index = static_cast<INT>(request.nFilterIndex);
    if (filters != nullptr) {
      GlobalUnlock(filters);
      GlobalFree(filters);
    }
  }
  // The host or the dialog runs other code in the meantime, and the window may have been destroyed
  // by it. The instance is then not touched again, neither here nor when the bit is restored.
  if (chosen && IsWindow(window)) {
    ObjectInsertRequest request{};
    // The selection decides, not the command: with an object selected, even the insert command
    // changes that object. The signature argument has an effect only in that second case.
    if (instance->selected_object_window == nullptr) {
      request.version = 3405;
      request.insertion_mode = 0;
      request.text_position = -1;
      request.horizontal_scale = request.vertical_scale = 100;
      request.flags = kFlagReportInsertion;
      request.data = name;
      request.data_format = static_cast<DWORD>(filter_index);
      Send(window, QDM_INSERTOBJECTEX, QDOBJ_IMAGE, Ptr(&request));
    } else {
      InitObjectInsertRecord(&request);
      request.data = name;
      request.data_format = static_cast<DWORD>(filter_index);
      if (signature) request.flags |= kFlagSignature;
      Send(window, QDM_SETOBJECTATTRIBUTESEX, 0, Ptr(&request));
    }
  }
  // Clears the bit and then adds the saved one, so a bit that was already set on entry stays set
  // and changes to other bits made meanwhile are kept.
  if (IsWindow(window)) instance->behaviour_options = (instance->behaviour_options & ~kBehaviourFocusRedirected) | redirected;
}

void ExecuteContextCommand(HWND window, CEditorInstance* instance, UINT id) {
  // A copy, so the ids tested in a case are still the ones sent, even if the stored record changes
  // while a message or dialog runs.
  const ContextMenuRecord r = LastContextMenu();
  const auto section = static_cast<LPARAM>(r.section);
  switch (id) {
    case mc::kCut: Send(window, WM_CUT, 0, 0); break;
    case mc::kCopy: Send(window, WM_COPY, 0, 0); break;
    case mc::kCharacter: Send(window, QDM_FONTDIALOG, 255, 0); break;
    case mc::kParagraph: Send(window, QDM_PARAGRAPHDIALOG, 255, 0); break;
    case mc::kBullets: Send(window, QDM_LISTDIALOG, 0, 0); break;
    case mc::kStyles: Send(window, QDM_STYLESDIALOG, 0, 0); break;
    case mc::kInsertTable: Send(window, QDM_INSERTTABLEDIALOG, 256, 0); break;
    case mc::kInsertImage:
    case mc::kChangeImage: InsertImageFromFile(window, instance, false); break;
    case mc::kInsertTextFrame: InsertTextFrame(window); break;
    case mc::kInLine: case mc::kTopAndBottom: case mc::kSquare: case mc::kBehindText: case mc::kInFrontOfText:
    case mc::kBringToFront: case mc::kBringForward: case mc::kBringInFrontOfText:
    case mc::kSendToBack: case mc::kSendBackward: case mc::kSendBehindText:
      SetObjectPlacement(window, instance, id);
      break;
    case mc::kFormat: Send(window, QDM_OBJECTATTRIBUTESDIALOG, 0, 0x00FF0000); break;
    case mc::kFormatTable: Send(window, QDM_TABLEATTRDIALOG, 255, 0); break;
    case mc::kPasteFormatted: {
      // Takes the first available of native, RTF and HTML. HTML is the fallback and is sent
      // unchecked; the paste tests the code again and changes nothing if it is not available.
      WPARAM code = kPasteHtml;
      if (IsPasteCodeAvailable(window, instance, kPasteNative) != 0) code = kPasteNative;
      else if (IsPasteCodeAvailable(window, instance, kPasteRtf) != 0) code = kPasteRtf;
      Send(window, QDM_PASTEFORMAT, code, 0);
      break;
    }
    case mc::kPasteUnformatted: Send(window, QDM_PASTEFORMAT, kPasteUnicodeText, 0); break;
    case mc::kPasteImage:
      // Prefers the image as an object and otherwise asks for the plain image.
      Send(window, QDM_PASTEFORMAT,
           IsPasteCodeAvailable(window, instance, kPasteImageObject) != 0 ? kPasteImageObject : kPasteImage, 0);
      break;
    case mc::kPasteTextFrame: Send(window, QDM_PASTEFORMAT, kPasteNativeObject, 0); break;
    case mc::kPasteChart: Send(window, QDM_PASTEFORMAT, kPasteChart, 0); break;
    case mc::kPasteBarcode: Send(window, QDM_PASTEFORMAT, kPasteBarcode, 0); break;
    case mc::kPasteDrawing: Send(window, QDM_PASTEFORMAT, kPasteDrawing, 0); break;
    case mc::kPageMargins: Send(window, QDM_PAGESETUPDIALOG, 0, section); break;
    case mc::kEditHeader:
    case mc::kEditFooter: (void)ActivateHeaderFooter(window, instance, WM_CONTEXTMENU, PointParam(r), 0); break;
    case mc::kInsertHeader: AddHeaderOrFooter(window, instance, true); break;
    case mc::kInsertFooter: AddHeaderOrFooter(window, instance, false); break;
    case mc::kFormatPageNumber:
      // A zero id in the menu record means that there was no such element at the menu point. This
      // case and the similar ones below then do nothing.
      if (r.field_id != 0) Send(window, QDM_PAGENUMBERFIELDDIALOG, r.field_id, 0);
      break;
    case mc::kDeletePageNumber:
      if (r.field_id != 0) Send(window, QDM_DELETEFIELD, r.field_id, 1);
      break;
    case mc::kPageNumber: InsertPageNumber(window, instance); break;
    case mc::kPageFrames: Send(window, QDM_PAGESETUPDIALOG, 3, section); break;
    case mc::kFormatHeadersFooters: Send(window, QDM_PAGESETUPDIALOG, 1, section); break;
    case mc::kDeleteHeader:
      // The masks cover more than the kind used for adding: 3 includes the 1 of a header, 12
      // includes the 4 of a footer.
      if (r.section > 0) Send(window, QDM_REMOVEHEADERFOOTER, static_cast<WPARAM>(r.section), 3);
      break;
    case mc::kDeleteFooter:
      if (r.section > 0) Send(window, QDM_REMOVEHEADERFOOTER, static_cast<WPARAM>(r.section), 12);
      break;
    // For columns and rows alike, 1 inserts before the current one and 2 after it.
    case mc::kColumnLeft: Send(window, QDM_INSERTTABLECOLUMN, 1, 0); break;
    case mc::kColumnRight: Send(window, QDM_INSERTTABLECOLUMN, 2, 0); break;
    case mc::kRowAbove: Send(window, QDM_INSERTTABLEROWS, 1, 1); break;
    case mc::kRowBelow: Send(window, QDM_INSERTTABLEROWS, 2, 1); break;
    case mc::kSelectTable: case mc::kSelectRow: case mc::kSelectColumn: case mc::kSelectCell:
      SelectTablePart(window, id);
      break;
    case mc::kMergeCells: Send(window, QDM_MERGETABLECELLS, 0, 0); break;
    case mc::kDeleteTable: DeleteTable(window, instance); break;
    // The same message as at the end of DeleteTable, but on the present selection, without
    // selecting the table first.
    case mc::kDeleteRow: Send(window, QDM_DELETETABLEROWS, 0, 0); break;
    case mc::kDeleteColumn: Send(window, QDM_DELETETABLECELLS, 0, 0); break;
    case mc::kDeleteCell: Send(window, QDM_DELETETABLECELLS, 1, 0); break;
    case mc::kEditDrawing: Send(window, QDM_ACTIVATEOBJECT, 0, 1); break;
    case mc::kChangeToc:
      // Changing and inserting send the same message under opposite conditions: changing needs a
      // table of contents at the menu point, inserting needs neither that nor a field there.
      if (r.toc_id != 0) Send(window, QDM_INSERTTOC, 0, 0);
      break;
    case mc::kUpdateToc:
      if (r.toc_id != 0) Send(window, QDM_UPDATETOC, r.toc_id, 0);
      break;
    case mc::kInsertToc:
      if (r.field_id == 0 && r.toc_id == 0) Send(window, QDM_INSERTTOC, 0, 0);
      break;
    case mc::kComment:
      if (r.comment_id == 0) Send(window, QDM_EDITCOMMENT, 0, 0);
      break;
    case mc::kEditComment:
      if (r.comment_id != 0) Send(window, QDM_EDITCOMMENT, r.comment_id, 0);
      break;
    case mc::kReplyToComment:
      // A reply is marked by a bit above the comment number: comment 7 is sent as 0x2000007.
      if (r.comment_id != 0) Send(window, QDM_EDITCOMMENT, r.comment_id | 0x2000000u, 0);
      break;
    case mc::kInsertSignature:
    case mc::kChangeSignature: InsertImageFromFile(window, instance, true); break;
    case mc::kDeleteSignature: DeleteSignature(window, instance); break;
    case mc::kFormFieldProperties:
      if (r.field_id != 0) Send(window, QDM_FORMFIELDDIALOG, r.field_id, 0);
      break;
    case mc::kFootnote: InsertFootnote(window); break;
    case mc::kEditFootnote:
      if (r.footnote_id != 0) Send(window, QDM_EDITFOOTNOTE, r.footnote_id, 0);
      break;
    case mc::kDeleteToc:
      if (r.toc_id != 0) SendRangeField(window, QDM_REMOVERANGEFIELD, 1, QDRF_TOCFIELD, r.toc_id);
      break;
    case mc::kAcceptChange:
    case mc::kRejectChange:
      if (r.change_id != 0) {
        // Both commands use one message; wparam 1 accepts the change and 0 rejects it.
        SendRangeField(window, QDM_ACCEPTCHANGE, id == mc::kAcceptChange ? 1 : 0, QDRF_TRACKEDCHANGE, r.change_id);
      }
      break;
    case mc::kDeleteComment:
      // Comments are removed with wparam 2, tables of contents and footnotes with 1.
      if (r.comment_id != 0) SendRangeField(window, QDM_REMOVERANGEFIELD, 2, QDRF_COMMENT, r.comment_id);
      break;
    case mc::kDeleteFootnote:
      if (r.footnote_id != 0) SendRangeField(window, QDM_REMOVERANGEFIELD, 1, QDRF_FOOTNOTE, r.footnote_id);
      break;
    // Commenting a change (68) sends the change's position range to the comment editor, which
    // comes with the comment pop-up; until then it sends nothing.
    default: break;
  }
}

}  // namespace qd
