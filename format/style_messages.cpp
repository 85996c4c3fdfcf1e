// The style messages: listing, counting, describing, creating, modifying and deleting styles.
//
// Every edit works in two phases on the tree: it marks nodes new, deleted or modified, then
// the commit road settles them and decides the notifications. Outside a hosted styles dialog
// no node keeps a pending flag after a message. Runs and paragraphs that point at a
// modified style follow it (ReapplyModifiedStyles) before the change is committed.
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "dialogs/open_dialog.h"
#include "dialogs/styles_dialog.h"
#include "format/list_change.h"
#include "format/paragraph_format_ops.h"
#include "format/list_attributes.h"
#include "format/style_application.h"
#include "format/style_description_ops.h"
#include "format/style_references.h"
#include "format/style_sheet.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "undo/undo_data.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

// Callers state these sizes in their records. They are compared for equality, so a longer record
// is refused just like a shorter one.
constexpr uint16_t kDescriptionSize = 206;
constexpr uint16_t kListAttributesSize = 166;
constexpr uint16_t kXmlListedFlags = 0x24;

const WCHAR* NameArg(WPARAM value) { return reinterpret_cast<const WCHAR*>(value); }
const WCHAR* NameArg(LPARAM value) { return reinterpret_cast<const WCHAR*>(value); }
bool IsEmpty(const WCHAR* name) { return name == nullptr || name[0] == 0; }
bool XmlBound(const CEditorInstance* instance) { return IsXmlDocumentBound(instance); }

// What the handlers need for one message. The sheet belongs to the SheetLock in
// HandleStyleMessage, so a StyleCall must not be kept beyond that message.
struct StyleCall {
  HWND window;
  CEditorInstance* instance;
  StyleSheet* sheet;
};

// Settling comes first because its result bits choose the notifications. If both bits are set, the
// content change is still queued only once from here. Callers that have to bring text up to
// modified styles must do so before this, since ReapplyModifiedStyles works from the nodes'
// modified flag and backup.
void CommitRoad(const StyleCall& call) {
  const uint32_t bits = SettleSheetChanges(call.sheet, settle::kCommit);
  if (bits & kSheetChanged) QueueNotification(call.instance, QDN_STYLESHEETCHANGED, 0, 0);
  if (bits & kStyleModified) QueueNotification(call.instance, QDN_STYLEMODIFIED, 0, 0);
  if (bits & (kSheetChanged | kStyleModified)) QueueNotification(call.instance, QDN_CONTENTCHANGED, 0, 0);
}

// Translates a style kind into its bit in a caller's mask. An unknown kind gives 0 and therefore
// matches no mask.
uint16_t KindBit(uint16_t kind) {
  switch (kind) {
    case style_kind::kCharacter: return 1;
    case style_kind::kParagraph: return 2;
    case style_kind::kThird: return 4;
    default: return 0;
  }
}

// Either xml flag is enough to count as xml. Options 0x2 list paragraph styles without these
// flags, 0x102 those with and without, 0x202 only those with; 0x200 wins when both option bits are
// set. Without a kind bit nothing is listed.
bool Listed(const StyleNode& style, WPARAM options) {
  if (style.flags & (style_flag::kDeleted | style_flag::kLoaded)) return false;
  if ((KindBit(style.format.kind) & options) == 0) return false;
  const bool xml = (style.format.xml_flags & kXmlListedFlags) != 0;
  if (options & 0x200) return xml;
  return !xml || (options & 0x100) != 0;
}

// The xml flags are not consulted here, so the count can be higher than the number of names
// GetStyleNames gives for the same kind bits.
LRESULT CountStyleMessage(const StyleCall& call, WPARAM kinds) {
  LRESULT count = 0;
  StyleNode* tree = call.sheet->paragraph_root;
  for (StyleNode* n = tree; n; n = NextInPreOrder(tree, n)) {
    if ((n->flags & (style_flag::kDeleted | style_flag::kLoaded)) == 0 && (KindBit(n->format.kind) & kinds)) ++count;
  }
  return count;
}

void AppendName(std::vector<WCHAR>* names, const WCHAR* name) {
  for (const WCHAR* c = name; *c; ++c) names->push_back(*c);
  names->push_back(0);
}

// Names are packed one after the other, each with its zero, and one more zero closes the list: AB
// and C become A B 0 C 0 0, six characters. The fixed global block passes to the sender, which has
// to free it; 0 means that the allocation failed.
LRESULT GetStyleNames(const StyleCall& call, WPARAM options) {
  std::vector<WCHAR> names;
  StyleNode* tree = call.sheet->paragraph_root;
  for (StyleNode* n = tree; n; n = NextInPreOrder(tree, n)) {
    if (Listed(*n, options)) AppendName(&names, n->name);
  }
  // Bit 8 adds the character tree. Only deleted styles are left out there; the kind and xml
  // options have no effect on this part.
  if (options & 8) {
    StyleNode* characters = call.sheet->character_root;
    for (StyleNode* n = characters; n; n = NextInPreOrder(characters, n)) {
      if ((n->flags & style_flag::kDeleted) == 0) AppendName(&names, n->name);
    }
  }
  names.push_back(0);
  if (names.size() < 2) names.push_back(0);  // an empty list still ends with two zeros
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, names.size() * sizeof(WCHAR));
  if (!block) return 0;
  std::memcpy(block, names.data(), names.size() * sizeof(WCHAR));
  return reinterpret_cast<LRESULT>(block);
}

LRESULT GetCurrentStyleName(const StyleCall& call, WPARAM capacity, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  const StyleNode* current = call.sheet->current_style;
  size_t length = 0;
  if (current) while (current->name[length]) ++length;
  // The length leaves out the final zero, so a name of 5 characters needs a capacity of 6. A name
  // that does not fit is not cut short: the buffer gets an empty string and the answer is 0.
  if (current && out && length < capacity) {
    std::memcpy(out, current->name, (length + 1) * sizeof(WCHAR));
    return current->format.kind;
  }
  if (out && capacity > 0) out[0] = 0;
  return 0;
}

LRESULT GetStyleMessage(const StyleCall& call, WPARAM name, LPARAM lparam) {
  auto* description = reinterpret_cast<StyleDescription*>(lparam);
  StyleNode* style = FindStyleByName(call.sheet->paragraph_root, NameArg(name));
  if (!style) ThrowError(QDERR_STYLE_NOT_FOUND);
  // Check the record before writing into it: a short record must not be overrun.
  if (!description || description->size != kDescriptionSize) ThrowError(QDERR_STYLE_BAD_DESCRIPTION);
  // The list record is optional: a null pointer passes, but one that is given must state its own
  // size.
  if (description->list_attributes && description->list_attributes->size != kListAttributesSize) {
    ThrowError(QDERR_STYLE_BAD_DESCRIPTION);
  }
  ThrowIfError(GetStyleDescription(*style, description));
  return 1;
}

// Returns the caller's own record, not a copy, so the reference is good only while the message is
// being handled.
const StyleDescription& CheckedDescription(LPARAM lparam) {
  const auto* description = reinterpret_cast<const StyleDescription*>(lparam);
  if (!description || description->size != kDescriptionSize) ThrowError(QDERR_STYLE_BAD_RECORD);
  return *description;
}

// Null stands for three cases: an XML document is bound, no name was given, or the name is
// unknown. A misspelt following style therefore does not fail the edit; ModifyPending then keeps
// the one the target has.
StyleNode* FollowingStyle(const StyleCall& call, const StyleDescription& d) {
  if (XmlBound(call.instance) || IsEmpty(d.following_style)) return nullptr;
  return FindStyleByName(call.sheet->paragraph_root, d.following_style);
}

// The edits mark nodes and leave them pending; the callers settle them.
void CreatePending(const StyleCall& call, const WCHAR* parent_name, const StyleDescription& d) {
  if (XmlBound(call.instance)) ThrowError(QDERR_STYLE_XML_MODE);
  if (d.size != kDescriptionSize) ThrowError(QDERR_STYLE_BAD_RECORD);
  StyleNode* root = call.sheet->paragraph_root;
  // An empty parent name means the paragraph root; a null one does not get this treatment.
  StyleNode* parent = parent_name && parent_name[0] == 0 ? root : FindStyleByName(root, parent_name);
  // A character style's parent lives in the character tree.
  if (!parent && parent_name && parent_name[0] != 0) parent = FindStyleByName(call.sheet->character_root, parent_name);
  if (!parent) ThrowError(QDERR_STYLE_NOT_FOUND);
  if (IsEmpty(d.name)) ThrowError(QDERR_STYLE_NO_NAME);
  StyleNode* following = FollowingStyle(call, d);
  // The new style starts from its parent's format, and a kind of 0 keeps the parent's kind. The
  // description goes into this local copy and the node is linked last, so an error on the way
  // leaves the tree as it was.
  StyleFormat copy = parent->format;
  if (d.kind != 0) copy.kind = d.kind;
  bool changed = false;
  ThrowIfError(ApplyStyleDescription(call.instance, d, &copy, &changed));
  StyleNode* node = CreateStyleNode(copy, d.name, following);
  if (!node) ThrowError(QDERR_STYLE_FONT_FAILED);
  AddChildStyle(parent, node, style_flag::kNew);
}

// False when the description changes nothing and names neither a following style nor a name.
bool ModifyPending(const StyleCall& call, const WCHAR* target_name, const StyleDescription& d) {
  if (d.size != kDescriptionSize) ThrowError(QDERR_STYLE_BAD_RECORD);
  StyleNode* target = FindStyleByName(call.sheet->paragraph_root, target_name);
  if (!target) ThrowError(QDERR_STYLE_NOT_FOUND);
  StyleNode* following = FollowingStyle(call, d);
  const WCHAR* new_name = XmlBound(call.instance) || IsEmpty(d.name) ? nullptr : d.name;
  // Changes go into a copy first, so a description that fails to apply leaves the target
  // untouched.
  StyleFormat copy = target->format;
  bool changed = false;
  ThrowIfError(ApplyStyleDescription(call.instance, d, &copy, &changed));
  // Without a usable following style the target keeps its own. A description that names an
  // existing one gets past this test even when the format is unchanged.
  if (!following) {
    if (!changed && !new_name) return false;
    following = target->following;
  }
  StyleNode* node = CreateStyleNode(copy, new_name ? new_name : target->name, following);
  if (!node) ThrowError(QDERR_STYLE_FONT_FAILED);
  // Has to be taken before CopyStyleFormats overwrites the target. Reapplying later works out what
  // changed in a style from its old and new formats.
  const StyleFormat old_format = target->format;
  if (!CopyStyleFormats(target, node)) {
    FreeStyleNode(node);
    ThrowError(QDERR_STYLE_FONT_FAILED);
  }
  MarkStyleModified(target, old_format);
  return true;
}

LRESULT CreateStyleMessage(const StyleCall& call, WPARAM parent_name, LPARAM lparam) {
  // CreatePending makes this test too, for replayed records, but CheckedDescription is evaluated
  // before that call. Testing here lets the XML error win over a bad record.
  if (XmlBound(call.instance)) ThrowError(QDERR_STYLE_XML_MODE);
  CreatePending(call, NameArg(parent_name), CheckedDescription(lparam));
  CommitRoad(call);
  QueueNotification(call.instance, QDN_CONTENTCHANGED, 0, 0);
  return 1;
}

LRESULT ModifyStyleMessage(const StyleCall& call, WPARAM target_name, LPARAM lparam) {
  if (!ModifyPending(call, NameArg(target_name), CheckedDescription(lparam))) return 0;
  // Reapplying needs the modified flag and the backup, so it runs before the commit. Its error is
  // thrown only after the commit: the style change then stands and no pending flags are left
  // behind, although the sender is told of the failure.
  const ErrorCode error = ReapplyModifiedStyles(call.window, call.instance, call.sheet);
  CommitRoad(call);
  ThrowIfError(error);
  return 1;
}

// One style operation record: u32 size, u32 operation, the name, then for 1 and 4 a description.
struct StyleOperation {
  // Length of the whole record in bytes, these first two fields included. The replay loop adds it
  // to reach the next record.
  uint32_t size;
  // 1 creates a style, 2 deletes one and 4 modifies one; other values are refused.
  uint32_t operation;
  // For 1 this is the name of the parent, for 2 and 4 that of the style itself. The new style's
  // name is in the description.
  const WCHAR* name;
  StyleDescription description;
};

// Reads the record at bytes; every length is checked against the record's own size.
StyleOperation ReadOperation(const uint8_t* bytes) {
  // Copied byte by byte because records are only required to have an even size, so a later one
  // need not start at a multiple of 4.
  StyleOperation op{};
  std::memcpy(&op.size, bytes, 4);
  std::memcpy(&op.operation, bytes + 4, 4);
  constexpr uint32_t kHead = 8;
  // The smallest record is 10 bytes: the two numbers and the zero of an empty name.
  if (op.size < kHead + sizeof(WCHAR) || op.size % 2 != 0) ThrowError(QDERR_STYLE_BAD_RECORD);
  op.name = reinterpret_cast<const WCHAR*>(bytes + kHead);
  uint32_t name_bytes = 0;
  // The count includes the final zero: for AB it ends at 6, so a description starts at byte 14.
  // The bound is tested before each read, which turns a name without a zero into an error instead
  // of a read into the next record.
  for (WCHAR c = 1; c != 0; name_bytes += sizeof(WCHAR)) {
    if (kHead + name_bytes + sizeof(WCHAR) > op.size) ThrowError(QDERR_STYLE_BAD_RECORD);
    std::memcpy(&c, bytes + kHead + name_bytes, sizeof(WCHAR));
  }
  if (op.operation == 1 || op.operation == 4) {
    if (kHead + name_bytes + sizeof(StyleDescription) > op.size) ThrowError(QDERR_STYLE_BAD_RECORD);
    // Only the record itself is copied. Pointers inside it, such as its name, still lead to the
    // caller's memory.
    std::memcpy(&op.description, bytes + kHead + name_bytes, sizeof(StyleDescription));
  } else if (op.operation != 2) {
    ThrowError(QDERR_STYLE_BAD_RECORD);
  }
  return op;
}

// ReadOperation lets only 1, 2 and 4 through, so the default case is 4. A modification that
// changes nothing is not an error during a replay, hence the ignored result.
void ReplayOperation(const StyleCall& call, const StyleOperation& op) {
  switch (op.operation) {
    case 1: CreatePending(call, op.name, op.description); break;
    case 2: UnlinkStyle(FindStyleByName(call.sheet->paragraph_root, op.name), style_flag::kDeleted); break;
    default: (void)ModifyPending(call, op.name, op.description); break;
  }
}

// A failed replay reverts what it had replayed and reports, so nothing stays half-applied.
LRESULT RestoreStylesMessage(const StyleCall& call, WPARAM count, LPARAM lparam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lparam);
  // A null pointer is accepted with a count of 0; the call then replays nothing but still
  // reapplies and commits.
  if (!bytes && count > 0) ThrowError(QDERR_STYLE_BAD_RECORD);
  try {
    for (WPARAM i = 0; i < count; ++i) {
      const StyleOperation op = ReadOperation(bytes);
      // The name pointer stays valid: it points into the caller's records.
      ReplayOperation(call, op);
      bytes += op.size;
    }
  } catch (const ErrorException&) {
    (void)SettleSheetChanges(call.sheet, settle::kRevert);
    throw;
  }
  UpdateStyleReferences(call.window, call.instance);
  const ErrorCode error = ReapplyModifiedStyles(call.window, call.instance, call.sheet);
  CommitRoad(call);
  ThrowIfError(error);
  return 1;
}

LRESULT DeleteStyleMessage(const StyleCall& call, LPARAM name) {
  if (XmlBound(call.instance)) ThrowError(QDERR_STYLE_XML_MODE);
  StyleNode* style = FindStyleByName(call.sheet->paragraph_root, NameArg(name));
  if (!style) ThrowError(QDERR_STYLE_NOT_FOUND);
  // This only marks the deletion as pending. The references are updated before CommitRoad settles
  // it.
  UnlinkStyle(style, style_flag::kDeleted);
  UpdateStyleReferences(call.window, call.instance);
  CommitRoad(call);
  QueueNotification(call.instance, QDN_CONTENTCHANGED, 0, 0);
  return 1;
}

// Only QDM_APPLYPARASTYLE insists on a paragraph style. For the general message, wparam 1 and 2
// pick the two roots without looking at the name; other values search the paragraph tree and then
// the character tree, so the paragraph tree wins when both have the name.
StyleNode* StyleToApply(const StyleCall& call, UINT message, WPARAM wparam, LPARAM lparam) {
  StyleNode* tree = call.sheet->paragraph_root;
  if (message == QDM_APPLYPARASTYLE) {
    StyleNode* style = FindStyleByName(tree, NameArg(lparam));
    if (!style) ThrowError(QDERR_PARASTYLE_NOT_FOUND);
    if (style->format.kind != style_kind::kParagraph) ThrowError(QDERR_NOT_A_PARASTYLE);
    return style;
  }
  if (wparam == 1) return tree;
  if (wparam == 2) return call.sheet->character_root;
  StyleNode* style = FindStyleByName(tree, NameArg(lparam));
  if (!style) style = FindStyleByName(call.sheet->character_root, NameArg(lparam));
  if (!style) ThrowError(QDERR_STYLE_NOT_FOUND);
  return style;
}

LRESULT ApplyStyleMessage(const StyleCall& call, UINT message, WPARAM wparam, LPARAM lparam) {
  StyleNode* style = StyleToApply(call, message, wparam, lparam);
  // Null can only come from the two root shortcuts, when the sheet has no such tree; a failed name
  // search throws instead.
  if (!style) return 0;
  // For QDM_APPLYPARASTYLE a nonzero wparam is a paragraph number. It is limited to 0x7FFFFFFF
  // because 0x80000000 would become negative in the cast below.
  const bool by_number = message == QDM_APPLYPARASTYLE && wparam != 0;
  if (by_number && wparam > 0x7FFFFFFF) ThrowError(kApplyStyleBadParagraph);
  ErrorCode error = kOk;
  const int applied =
      ApplyStyle(call.window, call.instance, style, by_number ? static_cast<int32_t>(wparam) : 0, &error);
  ThrowIfError(error);
  return applied;
}

// Text made before it pointed at a style counts as the paragraph root's.
LRESULT GetParagraphStyleName(const StyleCall& call, WPARAM number) {
  if (number < 1 || number > 0x7FFFFFFF) return 0;
  auto index = static_cast<int32_t>(number);
  // The index goes in as the number the sender gave and comes back as the position within the
  // block found, so it is checked again before it is used there.
  CTextBlock* block = FindBlockOfParagraph(call.instance, &index);
  if (!block || index < 1 || index > block->paragraph_count()) return 0;
  StyleNode* style = block->Paragraph(static_cast<uint32_t>(index)).style;
  if (!style) style = call.sheet->paragraph_root;
  // The sender owns this string and frees it with SysFreeString. A 0 can also mean that the
  // allocation failed.
  return reinterpret_cast<LRESULT>(SysAllocString(style->name));
}

// The styles dialog is not built: opening fails, so its pending edits are reverted; closing
// a hosted dialog swaps and then commits (3) or reverts.
constexpr uint32_t kBehaviourDialogOpen = 0x100;

// After an OK: the text follows the changed styles, the undo step is kept, the change commits.
LRESULT CommitStylesDialog(const StyleCall& call) {
  UpdateStyleReferences(call.window, call.instance);
  const ErrorCode error = ReapplyModifiedStyles(call.window, call.instance, call.sheet);
  // The undo data is attached while the edits are still pending, before CommitRoad settles them.
  AttachUndoData(call.window, QDM_STYLESDIALOG, 0, nullptr, call.instance);
  CommitRoad(call);
  ThrowIfError(error);
  return 2;
}

LRESULT RunStylesDialog(const StyleCall& call, bool hosted) {
  // One hosted styles dialog per window: it edits this tree.
  if (HostedStylesDialogOf(call.window) != nullptr) return 0;
  StylesDialogValues values{};
  FillDialogHeader(call.window, call.instance, hosted, 0, &values.header);
  values.header.resolution = call.instance->resolution_override;
  values.unit = call.instance->dialog_unit != 0 ? call.instance->dialog_unit : GetModuleState().measurement_system;
  values.root = call.sheet->paragraph_root;
  values.select = call.sheet->current_style != nullptr ? call.sheet->current_style : call.sheet->paragraph_root;
  ThrowIfError(GetTextAreaRect(call.instance, &values.text_area, true));
  const ListAttributes current = WindowListDefaults(call.instance);
  values.current_level = &current;
  values.xml_mode = XmlBound(call.instance) ? 1 : 2;
  values.host_flag = call.instance->host_mode == 1 || call.instance->host_mode == 4 ? 1 : 0;
  values.language_options = call.instance->language_callback != nullptr ? 1 : 0;
  HWND focus = GetFocus();
  call.instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT result = OpenDialog(call.instance, QDDLG_STYLES, 0, &values);
  call.instance->behaviour_options &= ~kBehaviourDialogOpen;
  // A hosted dialog's edits stay pending on the tree; a later QDM_STYLESDIALOG with mode 2 or 3
  // settles them. Only the other kind is settled right here.
  if (hosted) return result;
  // The window that had the focus may have been destroyed or hidden while the dialog was up.
  if (focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  if (result == kDialogConfirmed) return CommitStylesDialog(call);
  (void)SettleSheetChanges(call.sheet, settle::kRevert);
  return result;
}

LRESULT StylesDialogMessage(const StyleCall& call, WPARAM wparam) {
  if (!call.sheet->paragraph_root) return 0;
  // The high word of wparam chooses the step: 0 opens the dialog and 1 opens it hosted, while
  // higher values end a hosted one. For example, 0x30000 gives 3, the commit.
  const WPARAM mode = (wparam >> 16) & 0xFFFF;
  if (mode < 2) return RunStylesDialog(call, mode == 1);
  (void)SettleSheetChanges(call.sheet, settle::kSwap);
  if (mode == 3) return CommitStylesDialog(call);
  (void)SettleSheetChanges(call.sheet, settle::kRevert);
  // Mode 2 and values above 3 both revert; only the answer tells them apart.
  return mode == 2 ? 1 : 0;
}

// Messages that commit or revert the tree end an open hosted styles dialog first, as Cancel.
bool SettlesTheTree(UINT message) {
  // A new message that commits or reverts has to be added here, or it would settle the unconfirmed
  // edits of an open dialog along with its own. QDM_STYLESDIALOG stays out because it settles
  // those edits itself.
  switch (message) {
    case QDM_UPDATESTYLEREFERENCES:
    case QDM_APPLYSTYLE:
    case QDM_APPLYPARASTYLE:
    case QDM_MODIFYSTYLE:
    case QDM_DELETESTYLE:
    case QDM_CREATESTYLE:
    case QDM_RESTORESTYLES:
    case QDM_REAPPLYSTYLES:
      return true;
    default:
      return false;
  }
}

LRESULT Dispatch(const StyleCall& call, UINT message, WPARAM wparam, LPARAM lparam) {
  // The list is tested first, so messages that only read, such as QDM_GETSTYLENAMES, leave an open
  // dialog alone and see the tree with its pending edits.
  if (SettlesTheTree(message) && DiscardHostedStylesDialog(call.window)) {
    (void)SettleSheetChanges(call.sheet, settle::kRevert);
  }
  switch (message) {
    case QDM_STYLESDIALOG: return StylesDialogMessage(call, wparam);
    case QDM_GETSTYLECOUNT: return CountStyleMessage(call, wparam);
    case QDM_UPDATESTYLEREFERENCES: UpdateStyleReferences(call.window, call.instance); return 0;
    case QDM_GETSTYLENAMES: return GetStyleNames(call, wparam);
    case QDM_GETCURRENTSTYLENAME: return GetCurrentStyleName(call, wparam, lparam);
    case QDM_APPLYSTYLE:
    case QDM_APPLYPARASTYLE: return ApplyStyleMessage(call, message, wparam, lparam);
    case QDM_GETSTYLE: return GetStyleMessage(call, wparam, lparam);
    case QDM_MODIFYSTYLE: return ModifyStyleMessage(call, wparam, lparam);
    case QDM_STYLEEXISTS: return FindStyleByName(call.sheet->paragraph_root, NameArg(lparam)) ? 1 : 0;
    case QDM_DELETESTYLE: return DeleteStyleMessage(call, lparam);
    case QDM_CREATESTYLE: return CreateStyleMessage(call, wparam, lparam);
    case QDM_RESTORESTYLES: return RestoreStylesMessage(call, wparam, lparam);
    case QDM_GETPARASTYLENAME: return GetParagraphStyleName(call, wparam);
    // ReapplyModifiedStyles sends this to child editors that share the sheet. It must not commit:
    // the sending editor is still working with the pending changes, and its own handler settles
    // them afterwards.
    case QDM_REAPPLYSTYLES: ThrowIfError(ReapplyModifiedStyles(call.window, call.instance, call.sheet)); return 0;
    default: return 0;
  }
}

}  // namespace

// Handlers report failure by throwing ErrorException; here it becomes a ReportError call and the
// answer 0. Since 0 is also a regular answer, for instance of a modification that changes nothing,
// it does not prove an error by itself. Without a sheet to lock, the answer is 0 and nothing is
// reported.
LRESULT HandleStyleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  SheetLock lock(instance->style_sheet);
  if (!lock.get()) return 0;
  ErrorCode error = kOk;
  LRESULT answer = 0;
  try {
    answer = Dispatch(StyleCall{window, instance, lock.get()}, message, wparam, lparam);
  } catch (const ErrorException& e) {
    error = e.code;
    answer = 0;
  }
  if (error != kOk) ReportError(window, error);
  return answer;
}

}  // namespace qd
