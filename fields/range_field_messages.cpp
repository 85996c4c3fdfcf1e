// HandleRangeFieldMessage: adding, changing, reading, finding, visiting and removing range
// fields. The list comes from the info's kind, or from wParam for the counting and display
// messages. Failures are reported here; the answer then says failure.
#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/user_names.h"
#include "core/wide_string.h"
#include "core/wide_text.h"
#include "edit/deleting.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "edit/selection_bits.h"
#include "fields/comment_popup.h"
#include "fields/field_link.h"
#include "core/hosted_mode.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_index.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "fields/range_field_shift.h"
#include "fields/toc_build.h"
#include "fields/tracked_changes.h"
#include "layout/document_extent.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"
#include "render/char_range_invalidation.h"

namespace qd {
namespace {

constexpr ErrorCode kErrorGet = 0x3045;
constexpr ErrorCode kErrorRemove = 0x3047;
constexpr ErrorCode kErrorGetRemoved = 0x3048;
constexpr ErrorCode kErrorSetIndex = 0xA049;
constexpr ErrorCode kErrorSetNoMatch = 0xA04A;
constexpr ErrorCode kErrorSet = 0x304B;
constexpr ErrorCode kErrorGoTo = 0x304D;
constexpr int kRegionKind = 1;
constexpr int kTargetKind = 3;
constexpr int kTocKind = 4;
constexpr int kCommentKind = 5;
constexpr int kFootnoteKind = 6;
// The three low display bits plus 0x0400, with which GetRangeFieldDisplayFlags answers from the
// list's default instead of the entry.
constexpr uint32_t kFlagDisplayMask = 0x0407;
constexpr uint32_t kFlagStateMask = 0x0030;
constexpr uint32_t kFlagAutoColour = 0x0008;
constexpr uint32_t kFlagReply = 0x0200;
constexpr uint32_t kStyleShowTargets = 0x100000;

int32_t CaretPos(const CEditorInstance* instance) {
  return PositionInDocument(instance, instance->caret.block, instance->caret.offset);
}

bool Empty(const WCHAR* text) { return text == nullptr || *text == 0; }

// Fills only a null field, so a string the caller passed in, perhaps as the search key, stays as
// it is. The copy is a BSTR that passes to the caller; an entry without text leaves the field
// null.
void FillString(WCHAR** field, const WCHAR* text) {
  if (*field == nullptr && !Empty(text)) *field = SysAllocString(text);
}

// Reads only the entry's flags and positions, so RemoveRangeField can pass a copy of an entry that
// has already left the list.
void Repaint(HWND window, CEditorInstance* instance, const RangeFieldList& list, const RangeFieldEntry& entry) {
  const uint16_t display = GetRangeFieldDisplayFlags(list, entry);
  const bool target = RangeKind(list) == kTargetKind && (instance->style_options & kStyleShowTargets) != 0;
  if ((display & 0x3) != 0 || target) InvalidateCharRange(window, instance, nullptr, entry.start, entry.end);
}

// A zero-terminated id list in fixed memory the caller frees; null when there are none.
LRESULT IdList(const std::vector<uint16_t>& ids) {
  if (ids.empty()) return 0;
  // GPTR zeroes the block, so the extra element is the terminator: three ids take 8 bytes, of
  // which 6 are copied. A failed allocation answers 0, just as an empty list does.
  HGLOBAL block = GlobalAlloc(GPTR, (ids.size() + 1) * sizeof(uint16_t));
  if (block == nullptr) return 0;
  std::memcpy(block, ids.data(), ids.size() * sizeof(uint16_t));
  return reinterpret_cast<LRESULT>(block);
}

// Takes a 1-based index and walks back over the run of replies to the entry they follow. With a
// comment at 1 and replies at 2 and 3, index 3 steps to 2, then to 1, and gives the id of entry 1;
// so a reply to a reply also reports the comment at the top. An entry that is no reply gives 0.
uint16_t ParentId(const RangeFieldList& list, int index) {
  if ((list.entries[index - 1].flags & kFlagReply) == 0) return 0;
  int i = index - 1;
  while (i >= 1 && (list.entries[i - 1].flags & kFlagReply) != 0) --i;
  return i >= 1 ? list.entries[i - 1].id : 0;
}

LRESULT GetRangeFieldInfo(RangeFieldList* list, CEditorInstance* instance, RangeFieldInfo* info) {
  // The index is checked even when an id is given: one beyond the count ends the request before
  // IdentifyRangeField can use the id.
  if (list->count == 0 || info->index > list->count) return 0;
  const int index = IdentifyRangeField(*list, *info);
  if (index == 0) return 0;
  const int kind = RangeKind(*list);
  const RangeFieldEntry& entry = list->entries[index - 1];
  info->start = entry.start;
  info->length = entry.end - entry.start;
  info->flags = static_cast<SHORT>(entry.flags);
  uint8_t percentage = 0;
  info->color = GetRangeFieldColor(entry, &percentage, DefaultRangeFieldColor(kind), DefaultRangeFieldPercentage(kind));
  info->percent = percentage;
  // The current user's own changes and comments report this colour whatever the entry holds; the
  // percentage computed above stays.
  if ((kind == kTrackedChangeKind || kind == kCommentKind) && !Empty(entry.name) &&
      IsCurrentUserName(instance, entry.name)) {
    info->color = 0x0000FF;
  }
  info->user_value = entry.user_value;
  info->index = static_cast<DWORD>(index);
  int innermost = 0;
  int outermost = 0;
  info->nesting_level = static_cast<WORD>(GetRangeFieldNesting(*list, index, &innermost, &outermost));
  info->innermost = innermost;
  info->outermost = outermost;
  info->id = entry.id;
  if ((info->request_flags & 4) == 0) {
    WCHAR* name = info->name;
    FillString(&name, entry.name);
    info->name = name;
  }
  info->time_low = entry.time_low;
  info->time_high = entry.time_high;
  info->extra = entry.extra;
  info->parent_id = ParentId(*list, index);
  if ((info->request_flags & 1) != 0) {
    WCHAR* second = info->second;
    FillString(&second, entry.second);
    info->second = second;
  }
  return 1;
}

// Looks only among the entries removed during the current message, and only by id. Such an entry
// has no place in the list any more, so positions, index and nesting are answered as 0.
LRESULT GetRemovedRangeField(const RangeFieldList* list, RangeFieldInfo* info) {
  if (info->id == 0) return 0;
  const RangeFieldEntry* entry = FindRemovedRangeField(list, info->id);
  if (entry == nullptr) return 0;
  const int kind = RangeKind(*list);
  info->start = 0;
  info->length = 0;
  info->flags = static_cast<SHORT>(entry->flags);
  uint8_t percentage = 0;
  info->color = GetRangeFieldColor(*entry, &percentage, DefaultRangeFieldColor(kind), DefaultRangeFieldPercentage(kind));
  info->percent = percentage;
  info->user_value = entry->user_value;
  WCHAR* name = info->name;
  FillString(&name, entry->name);
  info->name = name;
  info->index = 0;
  info->nesting_level = 0;
  info->innermost = 0;
  info->outermost = 0;
  info->time_low = entry->time_low;
  info->time_high = entry->time_high;
  info->extra = entry->extra;
  if ((info->request_flags & 1) != 0) {
    WCHAR* second = info->second;
    FillString(&second, entry->second);
    info->second = second;
  }
  return 1;
}

// The copy is made before the old string is freed, so a failed allocation throws with the field
// intact, and the text may even be the field's own string. Empty text stores null.
bool ReplaceText(WCHAR** field, const WCHAR* text) {
  WCHAR* copy = nullptr;
  if (!Empty(text)) {
    copy = CWideString::CloneText(text);
    if (copy == nullptr) ThrowError(kErrorSet);
  }
  delete[] *field;
  *field = copy;
  return true;
}

bool SameText(const WCHAR* a, const WCHAR* b) {
  if (Empty(a) || Empty(b)) return Empty(a) == Empty(b);
  return CompareWideText(a, b) == 0;
}

LRESULT SetRangeField(RangeFieldList* list, HWND window, CEditorInstance* instance, const RangeFieldInfo& info) {
  // Without an id a valid index is required, so IdentifyRangeField never gets as far as the user
  // value or the strings: here those are new values, not search keys.
  if (info.id == 0 && (info.index < 1 || info.index > list->count)) ThrowError(kErrorSetIndex);
  const int index = IdentifyRangeField(*list, info);
  if (index == 0) ThrowError(kErrorSetNoMatch);
  const int kind = RangeKind(*list);
  RangeFieldEntry& entry = list->entries[index - 1];
  // What the merge compares may change.
  LoseRangeFieldOrder(list);
  const uint32_t flags = static_cast<uint16_t>(info.flags);
  bool repaint = false;
  // Each group of bits is replaced as a whole, and a group that is zero in the request is left
  // alone. Flags 0x0011 on an entry with 0x0022 give 0x0021 here and 0x0011 after the state step;
  // flags 0x0010 would have kept the display bit 0x02.
  if ((flags & kFlagDisplayMask) != 0 && (entry.flags & kFlagDisplayMask) != (flags & kFlagDisplayMask)) {
    entry.flags = (entry.flags & ~kFlagDisplayMask) | (flags & kFlagDisplayMask);
    repaint = true;
  }
  if ((flags & kFlagStateMask) != 0 && (entry.flags & kFlagStateMask) != (flags & kFlagStateMask)) {
    if (kind == kTrackedChangeKind) QueueNotification(instance, QDN_TRACKEDCHANGESTATECHANGED, entry.id, 0);
    if (kind == kCommentKind) QueueNotification(instance, QDN_COMMENTSTATECHANGED, entry.id, 0);
    entry.flags = (entry.flags & ~kFlagStateMask) | (flags & kFlagStateMask);
    repaint = true;
  }
  // True when bit 0x40 or 0x80 is set; the two are then replaced together, without a repaint.
  if ((flags & 0xFF) >= 0x40) entry.flags = (entry.flags & ~0xC0u) | (flags & 0xC0u);
  // Values that mean "leave as stored" are -1 here, 0x80000000 for the colour, 0xFFFFFFFF for
  // extra and a null pointer for the strings. An empty string clears the text.
  if (info.user_value != -1) entry.user_value = info.user_value;
  if (info.color != 0x80000000) {
    repaint = repaint || entry.colour != info.color || entry.percentage != info.percent;
    entry.colour = info.color;
    entry.percentage = info.percent;
    if (kind == kRegionKind || kind == kTrackedChangeKind || kind == kCommentKind) {
      const bool defaults =
          info.color == DefaultRangeFieldColor(kind) && info.percent == DefaultRangeFieldPercentage(kind);
      // Passing exactly the kind's default colour and percentage returns the entry to automatic
      // colouring, where GetRangeFieldColor works from the name; any other pair clears the bit so
      // that the stored colour counts.
      entry.flags = defaults ? entry.flags | kFlagAutoColour : entry.flags & ~kFlagAutoColour;
    }
  }
  const WCHAR* name = info.name;
  if (name != nullptr) (void)ReplaceText(&entry.name, name);
  if (info.extra != 0xFFFFFFFF) entry.extra = info.extra;
  const WCHAR* second = info.second;
  // Equal text is skipped, so a comment's text notice is queued only for a real change.
  if (second != nullptr && !SameText(second, entry.second)) {
    (void)ReplaceText(&entry.second, second);
    if (kind == kCommentKind) QueueNotification(instance, QDN_COMMENTTEXTCHANGED, entry.id, 0);
  }
  if (repaint) Repaint(window, instance, *list, entry);
  return 1;
}

// Removes the entry at the index and every entry of the list lying within its range.
void RemoveWithInner(RangeFieldList* list, CEditorInstance* instance, int index) {
  // Copied first, because after the removal this index may belong to another entry.
  const int32_t start = list->entries[index - 1].start;
  const int32_t end = list->entries[index - 1].end;
  const uint16_t id = list->entries[index - 1].id;
  ThrowIfError(RemoveRangeFieldEntry(list, instance, index));
  (void)id;
  // Runs from the end so that a removal does not shift the entries still to be visited. An entry
  // with exactly the same range counts as inner and goes too.
  for (int i = list->count; i >= 1; --i) {
    const RangeFieldEntry& inner = list->entries[i - 1];
    if (inner.start >= start && inner.end <= end) ThrowIfError(RemoveRangeFieldEntry(list, instance, i));
  }
}

LRESULT RemoveRangeField(RangeFieldList* list, HWND window, CEditorInstance* instance, WPARAM mode,
                         const RangeFieldInfo& info) {
  const int index = IdentifyRangeField(*list, info);
  // Nothing matched, which still answers 1: the entry is already absent.
  if (index == 0) return 1;
  // A copy, since removals rearrange the array. Its string pointers still belong to the list, so
  // only the id, flags and positions are used afterwards.
  const RangeFieldEntry entry = list->entries[index - 1];
  const uint32_t behaviour = RangeBehaviour(*list);
  // Mode bit 1 deletes the text as well. The owned targets are collected while the range still
  // holds its text, the entries go next, then the text is selected and deleted, and last the
  // fields this emptied are removed.
  if ((mode & 1) != 0) {
    const std::vector<OwnedTarget> owned = CollectOwnedTargets(instance, entry.start, entry.end);
    ThrowIfError(RemoveRangeFieldsInSpan(list, instance, entry.start, entry.end, false));
    // The span removal may have left the entry itself and moved it, so it is looked up again by
    // id.
    if (const int left = FindRangeFieldById(*list, entry.id)) ThrowIfError(RemoveRangeFieldEntry(list, instance, left));
    (void)SetSelectionNoRedraw(instance, entry.start, entry.end - entry.start);
    const uint32_t answer = DeleteSelectedText(window, nullptr, instance, 0);
    if ((answer >> 16) != 0) ThrowError(static_cast<ErrorCode>(answer >> 16));
    RemoveEmptiedFields(window, instance, owned);
    return 1;
  }
  // In a position-only list mode bits 2 and 4 make no difference; just this entry goes.
  if ((behaviour & kRangePositionOnly) != 0) {
    ThrowIfError(RemoveRangeFieldEntry(list, instance, index));
  } else if ((mode & 4) != 0) {
    SelectionPositions selection{};
    GetSelectionPositions(instance, &selection);
    // Caret and anchor come in either order; the cut needs the smaller position first.
    const int32_t s = selection.caret < selection.anchor ? selection.caret : selection.anchor;
    const int32_t e = selection.caret < selection.anchor ? selection.anchor : selection.caret;
    ThrowIfError(CutRangeFieldSpan(list, instance, index, s, e));
  } else if ((mode & 2) == 0) {
    // Without bit 2 everything within the range goes too; with it, inner entries stay and only a
    // comment's replies follow it.
    RemoveWithInner(list, instance, index);
  } else {
    if ((behaviour & kRangeReplies) != 0) {
      // The index is 1-based, so entries[index] is the entry right behind. Each removal moves the
      // next reply into that place, so the same index + 1 is removed until an entry that is no
      // reply, or the end, is reached. The replies go first because removing the comment would
      // shift them.
      while (index < list->count && (list->entries[index].flags & kFlagReply) != 0) {
        ThrowIfError(RemoveRangeFieldEntry(list, instance, index + 1));
      }
    }
    ThrowIfError(RemoveRangeFieldEntry(list, instance, index));
  }
  Repaint(window, instance, *list, entry);
  return 1;
}

LRESULT GetRangeFieldAt(RangeFieldList* list, HWND window, CEditorInstance* instance, int kind, LPARAM mode) {
  const int32_t caret = CaretPos(instance);
  switch (kind) {
    case 0:
      return FindRangeFieldIdAtPos(*list, caret, static_cast<int>(mode));
    case kRegionKind:
    case kTargetKind:
      // These kinds answer with a memory block of ids that the caller has to free, while the other
      // kinds answer with a single id.
      return IdList(ListRangeFieldIdsAtPos(*list, caret));
    case kTrackedChangeKind:
    case kCommentKind: {
      SelectionPositions selection{};
      GetSelectionPositions(instance, &selection);
      // Caret 30 and anchor 20 give start 20 and length 10, the same as the reverse selection.
      const int32_t s = selection.caret < selection.anchor ? selection.caret : selection.anchor;
      const int32_t length = selection.caret < selection.anchor ? selection.anchor - s : selection.caret - s;
      return FindRangeFieldInSpan(*list, s, length, static_cast<int>(mode));
    }
    case kTocKind:
      return FindRangeFieldIdAtPos(*list, caret, 0);
    case kFootnoteKind: {
      const uint16_t id = FindRangeFieldIdAtPos(*list, caret, static_cast<int>(mode));
      // When this list has no footnote in the wanted direction, a window with this control id
      // sends a notification for the next or previous one; the answer is still 0.
      if (id == 0 && mode >= 1 && GetDlgCtrlID(window) == 32793) {
        SendNotification(window, mode == 1 ? QDN_FOOTNOTENEXT : QDN_FOOTNOTEPREVIOUS, 0, 0);
      }
      return id;
    }
    default:
      return 0;
  }
}

LRESULT GetNestedRangeFieldIds(const RangeFieldList* list, const RangeFieldInfo& info, WPARAM flags) {
  if (list->count == 0 || info.index > list->count) return 0;
  const int index = IdentifyRangeField(*list, info);
  if (index == 0) return 0;
  const RangeFieldEntry& entry = list->entries[index - 1];
  std::vector<uint16_t> ids;
  // Replies directly follow their comment, so the run behind it is the whole answer; a reply has
  // none of its own.
  if ((flags & 0x200) != 0) {
    if ((entry.flags & kFlagReply) != 0) return 0;
    for (int i = index; i < list->count && (list->entries[i].flags & kFlagReply) != 0; ++i) {
      ids.push_back(list->entries[i].id);
    }
  } else {
    // Relies on start order to stop early. For an entry 10 to 50 followed by 15 to 20, 40 to 60
    // and 55 to 70, the first is listed, the second is passed over because it ends outside, and
    // the third ends the loop. Entries placed before this one are not looked at.
    for (int i = index; i < list->count && list->entries[i].start <= entry.end; ++i) {
      if (list->entries[i].start >= entry.start && list->entries[i].end <= entry.end) ids.push_back(list->entries[i].id);
    }
  }
  return IdList(ids);
}

// Status << 16 | 1 when the pop-up opened.
LRESULT EditComment(HWND window, CEditorInstance* instance, RangeFieldList* list, WPARAM wparam, LPARAM lparam) {
  if (instance->behaviour_options & selection_bits::kBehaviourReadOnlyControl) return 0;
  // An open pop-up keeps the focus: a second request then answers 0.
  if (OpenCommentPopupWindow() != nullptr) return 0;
  if (GetFocus() != window && !IsFocusedWindow(window, instance)) SetFocus(window);
  const auto id = static_cast<uint16_t>(wparam & 0xFFFF);
  const auto flags = static_cast<uint16_t>((wparam >> 16) & 0xFFFF);
  // With neither an id, flags nor a range, the selection has to supply the range. An empty one
  // answers kRangeEmpty in the high word and 0, not opened, in the low word.
  if (wparam == 0 && lparam == 0) {
    const bool empty = instance->caret.block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
    if (empty) return static_cast<LRESULT>(kRangeEmpty << 16);
  }
  int32_t range[2] = {0, 0};
  if (lparam != 0) std::memcpy(range, reinterpret_cast<const void*>(lparam), sizeof(range));
  ErrorCode status = kOk;
  const int opened = OpenCommentPopup(window, instance, list, id, flags, lparam != 0 ? range : nullptr, &status);
  return (static_cast<LRESULT>(status) << 16) | opened;
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  auto* info = reinterpret_cast<RangeFieldInfo*>(lparam);
  int kind = 0;
  // These messages do not take their kind from an info, and for some of them lParam is a plain
  // number, so info must not be read before this switch has sorted them out.
  switch (message) {
    case QDM_GETRANGEFIELDCOUNT:
    case QDM_GETRANGEFIELDAT:
    case QDM_GETRANGEFIELDDISPLAY:
    case QDM_SETRANGEFIELDDISPLAY:
      kind = static_cast<int>(wparam & 0xFFFF);
      break;
    case QDM_ACCEPTCHANGE:
      kind = kTrackedChangeKind;
      break;
    case QDM_EDITCOMMENT:
      kind = kCommentKind;
      break;
    default:
      if (info == nullptr) return 0;
      kind = info->kind;
  }
  if (kind < 0 || kind > 6 || instance->range_fields[kind] == nullptr) return 0;
  RangeFieldList* list = instance->range_fields[kind];
  switch (message) {
    case QDM_ADDRANGEFIELD: {
      // Entries of these kinds cannot be added through this message; it answers 0 without an
      // error.
      if (kind == kTrackedChangeKind || kind == kTocKind || kind == kFootnoteKind) return 0;
      ErrorCode error = kOk;
      const uint32_t answer = AddRangeField(list, window, instance, info, true, &error);
      if (error != kOk) ThrowError(error);
      if (kind == kTargetKind && (answer >> 16) == kRangeAdded) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
      return answer;
    }
    case QDM_REMOVERANGEFIELD: {
      // RemoveRangeField answers 1 even when nothing matched, so the count tells whether a target
      // really went.
      const int count_before = list->count;
      const LRESULT done = RemoveRangeField(list, window, instance, wparam, *info);
      if (kind == kTargetKind && list->count != count_before) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
      return done;
    }
    case QDM_SETRANGEFIELD: {
      if (kind != kTocKind) return SetRangeField(list, window, instance, *info);
      // A table whose levels, options or title change is rebuilt.
      const int index = IdentifyRangeField(*list, *info);
      const uint32_t extra = index != 0 ? list->entries[index - 1].extra : 0;
      // A copy, because SetRangeField frees the old string when the title changes. The entry is
      // then found again by id, and the table is rebuilt only if extra or the title differs, since
      // other changes do not affect its content.
      const std::u16string title =
          index != 0 && list->entries[index - 1].second != nullptr ? list->entries[index - 1].second : u"";
      const LRESULT set = SetRangeField(list, window, instance, *info);
      const int now = FindRangeFieldById(*list, index != 0 ? list->entries[index - 1].id : 0);
      if (set == 1 && now != 0) {
        const RangeFieldEntry& entry = list->entries[now - 1];
        const std::u16string changed = entry.second != nullptr ? entry.second : u"";
        if (entry.extra != extra || changed != title) (void)UpdateToc(window, instance, entry.id);
      }
      return set;
    }
    case QDM_GETRANGEFIELDCOUNT:
      return list->count;
    case QDM_GETRANGEFIELD:
      return GetRangeFieldInfo(list, instance, info);
    case QDM_GOTORANGEFIELD:
      return GoToRangeField(list, window, instance, *info, wparam);
    case QDM_GETRANGEFIELDAT:
      return GetRangeFieldAt(list, window, instance, kind, lparam);
    case QDM_GETREMOVEDRANGEFIELD:
      return GetRemovedRangeField(list, info);
    case QDM_ACCEPTCHANGE: {
      // The kind was fixed without reading info, so a null pointer gets this far and is reported
      // as an error.
      if (info == nullptr) ThrowError(0xA053);
      const int done = AcceptTrackedChange(window, instance, *info, wparam == 1);
      if (done == 1) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
      return done;
    }
    case QDM_GETNESTEDRANGEFIELDS:
      return GetNestedRangeFieldIds(list, *info, wparam);
    case QDM_EDITCOMMENT:
      return EditComment(window, instance, list, wparam, lparam);
    case QDM_GETRANGEFIELDDISPLAY:
      return list->default_display;
    case QDM_SETRANGEFIELDDISPLAY:
      if ((lparam & 7) == 0) return 0;
      // Only the low three bits are replaced, and zero was refused above. The whole window is
      // invalidated because any entry that follows the list's default may now look different.
      list->default_display = static_cast<uint16_t>((list->default_display & ~7u) | (lparam & 7));
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    default:
      return 0;
  }
}

// Used for exceptions that carry no code of their own, such as a failed allocation in a vector.
ErrorCode FailureCode(UINT message) {
  switch (message) {
    case QDM_ADDRANGEFIELD: return kErrorRangeAdd;
    case QDM_REMOVERANGEFIELD: return kErrorRemove;
    case QDM_SETRANGEFIELD: return kErrorSet;
    case QDM_GOTORANGEFIELD: return kErrorGoTo;
    case QDM_GETREMOVEDRANGEFIELD: return kErrorGetRemoved;
    case QDM_ACCEPTCHANGE: return 0x3055;
    default: return kErrorGet;
  }
}

}  // namespace

// Catches everything, so that no exception unwinds into the window procedure's caller. Nothing is
// rolled back: if SetRangeField throws while copying a string, the flags and colour it had already
// stored remain.
LRESULT HandleRangeFieldMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  try {
    return Dispatch(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
  } catch (...) {
    ReportError(window, FailureCode(message));
  }
  return 0;
}

}  // namespace qd
