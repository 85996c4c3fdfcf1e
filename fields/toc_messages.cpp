// The table-of-contents messages: inserting a table (from a settings record or the dialog),
// editing the settings of the table at the caret, and rebuilding a table by its id.
#include <cstring>
#include <string>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/focus_change.h"
#include "core/localized_strings.h"
#include "core/message_box.h"
#include "core/message_families.h"
#include "core/message_road.h"
#include "core/notifications.h"
#include "dialogs/open_dialog.h"
#include "dialogs/toc_dialog.h"
#include "edit/edit_positions.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "fields/toc_build.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

// Both kinds index instance->range_fields: the tables themselves, and the targets among which
// RemoveTocTargets finds those that belong to a table.
constexpr int kTocKind = 4;
constexpr int kTargetKind = 3;
constexpr uint16_t kNoEntriesMessage = 223;
constexpr uint16_t kNoEntriesCaption = 224;
constexpr uint16_t kDefaultTitleString = 222;

RangeFieldList* TocList(const CEditorInstance* instance) { return instance->range_fields[kTocKind]; }

// Gives the id of the table holding the caret, and 0 when there is no table list, no caret block
// or no table there. The found index counts from 1, hence the -1 on the way into entries.
uint16_t TocAtCaret(const CEditorInstance* instance) {
  const RangeFieldList* list = TocList(instance);
  if (list == nullptr || instance->caret.block == nullptr) return 0;
  const int32_t caret = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  const int index = FindRangeFieldAtPos(*list, caret);
  return index != 0 ? list->entries[index - 1].id : 0;
}

// The dialog keeps no focus notices while it runs; the focus then returns where it was.
LRESULT RunTocDialog(HWND window, CEditorInstance* instance, bool hosted, TocDialogValues* values) {
  FillDialogHeader(window, instance, hosted, 0, &values->header);
  const HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourFocusRedirected;
  const LRESULT answer = OpenDialog(instance, QDDLG_TOCINSERT, 0, values);
  instance->behaviour_options &= ~kBehaviourFocusRedirected;
  // The old focus window may have been destroyed or hidden while the dialog ran, so it is tested
  // before it gets the focus back. A hosted dialog leaves the focus alone.
  if (!hosted && focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  return answer;
}

// The built-in English title stands in when the string cannot be loaded, so a new table is offered
// with a title either way.
std::u16string DefaultTitle(const CEditorInstance* instance) {
  WCHAR text[256] = {};
  if (LoadInstanceString(instance, kDefaultTitleString, text, 256) > 0) return text;
  return u"Table of Contents";
}

// With no settings record the request comes from the dialog, otherwise straight from the record.
// Both ways then meet in BuildAndInsertToc. Message boxes and undo data belong to the dialog way
// only; a caller with a record gets the result code and, on success, the new id in its record.
LRESULT InsertToc(HWND window, CEditorInstance* instance, WPARAM wparam, TocSettings* settings) {
  TocRequest request;
  bool from_dialog = false;
  if (settings == nullptr) {
    // The high word of wparam asks for a hosted dialog: 0x00010000 does, 0 does not.
    const bool hosted = ((wparam >> 16) & 0xFFFF) == 1;
    TocDialogValues values{};
    values.first_level = 1;
    values.last_level = 2;
    values.leader = 1;
    values.options = 6;
    values.title = SysAllocString(DefaultTitle(instance).c_str());
    const LRESULT answer = RunTocDialog(window, instance, hosted, &values);
    // The dialog may have replaced the string, so the pointer is read again after it ran. The
    // string is this function's to free on both the confirmed and the unconfirmed path.
    const WCHAR* title = values.title;
    // A hosted run ends here whatever the answer, and the dialog's own result goes back to the
    // caller without a table being built.
    if (hosted || answer != kDialogConfirmed) {
      if (title != nullptr) SysFreeString(values.title);
      if (hosted) return answer;
      return answer == kDialogCancelled ? kTocNoHeadings : kTocNothing;
    }
    request.first_level = values.first_level;
    request.last_level = values.last_level;
    request.leader = values.leader;
    // Only the three low option bits go into a request; UpdateToc and EditTocSettings mask the
    // same way, so a table keeps its options over a rebuild.
    request.options = static_cast<uint16_t>(values.options & 7);
    request.entry_flags = 1;
    request.percent = 60;
    request.colour = 0;
    // The request takes its own copy of the text, which has to happen before the BSTR is freed on
    // the next line.
    if (title != nullptr) request.title = title;
    if (title != nullptr) SysFreeString(values.title);
    from_dialog = true;
  } else {
    request = TocRequestFromSettings(*settings);
  }
  uint16_t id = 0;
  const LRESULT result = BuildAndInsertToc(window, instance, request, &id);
  if (result == kTocNoHeadings && from_dialog) {
    ShowMessageById(window, kNoEntriesMessage, instance, 0, kNoEntriesCaption, nullptr);
  }
  if (result == kTocBuilt && from_dialog) {
    // The dialog's choice, so that a redo builds the same table without asking.
    TocSettings chosen{};
    chosen.size = sizeof(TocSettings);
    chosen.first_level = static_cast<WORD>(request.first_level);
    chosen.last_level = static_cast<WORD>(request.last_level);
    chosen.leader = static_cast<BYTE>(request.leader);
    chosen.options = request.options;
    chosen.entry_flags = request.entry_flags;
    chosen.color = request.colour;
    chosen.percent = request.percent;
    // This pointer leads into request.title, so the record is good only while request lives and
    // its title stays unchanged. An empty title is passed as null.
    chosen.title = request.title.empty() ? nullptr : const_cast<WCHAR*>(request.title.c_str());
    AttachUndoData(window, QDM_INSERTTOC, 0, &chosen, instance);
  }
  if (result == kTocBuilt && settings != nullptr) settings->id = id;
  return result;
}

// Removes the targets of table t; 1 when one went.
int RemoveTocTargets(CEditorInstance* instance, uint16_t table) {
  RangeFieldList* targets = instance->range_fields[kTargetKind];
  if (targets == nullptr) return 0;
  int removed = 0;
  // Walks from the last entry to the first, so removing entry i does not shift the ones still to
  // be looked at.
  for (int i = targets->count; i >= 1; --i) {
    const WCHAR* name = targets->entries[i - 1].second;
    // Accepted names are TOC, an optional underscore, then decimal digits up to the end of the
    // string. The number divided by 65536 is the table's id: TOC_327681 gives 5, so it belongs to
    // table 5, and the remainder 1 plays no part here.
    if (name == nullptr || name[0] != u'T' || name[1] != u'O' || name[2] != u'C') continue;
    const WCHAR* digits = name + 3;
    if (*digits == u'_') ++digits;
    int64_t number = 0;
    bool any = false;
    // The bound stops the number from growing past what int64_t holds. A name with digits left
    // over at that point fails the end-of-string test below and is kept.
    for (; *digits >= u'0' && *digits <= u'9' && number < 0x7FFFFFFF; ++digits) {
      number = number * 10 + (*digits - u'0');
      any = true;
    }
    if (!any || *digits != 0 || number / 65536 != table) continue;
    ThrowIfError(RemoveRangeFieldEntry(targets, nullptr, i));
    instance->behaviour_options |= kBehaviourRangeFieldsRemoved;
    removed = 1;
  }
  return removed;
}

}  // namespace

// Rebuilds a table from what its own list entry says: the settings are read out, the field and its
// targets are removed, and a new table is built from the request. The user value, name and title
// are then put back on the new entry. It queues no content-changed notice, so callers that need
// one queue it themselves.
LRESULT UpdateToc(HWND window, CEditorInstance* instance, uint16_t table) {
  RangeFieldList* list = TocList(instance);
  if (list == nullptr || table == 0) return kTocNothing;
  const int index = FindRangeFieldById(*list, table);
  if (index == 0) return kTocNothing;
  const RangeFieldEntry& entry = list->entries[index - 1];
  TocRequest request;
  // The low three bytes of extra hold the first level, the last level and the options. With
  // 0x00060301 the table runs from level 1 to 3 with options 6.
  request.first_level = static_cast<int>(entry.extra & 0xFF);
  request.last_level = static_cast<int>((entry.extra >> 8) & 0xFF);
  request.options = static_cast<uint16_t>((entry.extra >> 16) & 7);
  request.leader = 1;
  request.entry_flags = static_cast<int16_t>(entry.flags & 0xFFFF);
  request.colour = entry.colour;
  request.percent = entry.percentage;
  if (entry.second != nullptr) request.title = entry.second;
  // These copies must be taken before the removal below, because entry refers to a slot of the
  // list that the removal changes.
  const int32_t user_value = entry.user_value;
  const std::u16string name = entry.name != nullptr ? std::u16string(entry.name) : std::u16string();
  RangeFieldList* targets = instance->range_fields[kTargetKind];
  // Remembers which target ids are in use now. The comparison after the rebuild then reports only
  // ids that are really gone, not those the new table took again.
  if (targets != nullptr) SnapshotRangeFieldIds(targets);
  RangeFieldInfo remove{};
  remove.size = sizeof(remove);
  remove.kind = kTocKind;
  remove.id = table;
  (void)SendMessageW(window, QDM_REMOVERANGEFIELD, 1, reinterpret_cast<LPARAM>(&remove));
  (void)RemoveTocTargets(instance, table);
  uint16_t id = 0;
  LRESULT result = kTocNothing;
  // A failed build skips the comparison at the end of this function, so the snapshot is passed to
  // NotifyRangeFieldIdChanges here before the error travels on.
  try {
    result = BuildAndInsertToc(window, instance, request, &id);
  } catch (const ErrorException&) {
    if (targets != nullptr) NotifyRangeFieldIdChanges(targets, instance);
    throw;
  }
  // The old entry's data is carried over only when the new table received the old id. The entry is
  // looked up afresh, since its index may have changed with the removal and the build.
  if (result == kTocBuilt && id == table) {
    const int now = FindRangeFieldById(*list, id);
    if (now != 0) {
      RangeFieldEntry& made = list->entries[now - 1];
      made.user_value = user_value;
      // The strings the build gave the entry are released before new ones are stored. Each new one
      // is allocated with new[] and one extra WCHAR for the terminator, matching the delete[] in
      // EditTocSettings.
      FreeRangeFieldStrings(&made);
      if (!request.title.empty()) {
        made.second = new WCHAR[request.title.size() + 1];
        std::memcpy(made.second, request.title.c_str(), (request.title.size() + 1) * sizeof(WCHAR));
      }
      if (!name.empty()) {
        made.name = new WCHAR[name.size() + 1];
        std::memcpy(made.name, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
      }
    }
  }
  if (targets != nullptr) {
    // Only the deletions are left to tell: every target added queued its own created notice.
    const uint16_t length = targets->id_snapshot_length;
    // The snapshot is a bit map with its length in bytes, where bit i stands for id i + 1. Id 10
    // is i = 9, so it is bit 1 of byte 1.
    for (uint32_t i = 0; targets->id_snapshot != nullptr && i < length * 8u; ++i) {
      const auto tid = static_cast<uint16_t>(i + 1);
      const bool before = (targets->id_snapshot[i / 8] & (1u << (i % 8))) != 0;
      if (before && !IsRangeFieldIdUsed(targets, tid)) QueueNotification(instance, QDN_TARGETDELETED, tid, 0);
    }
    // The snapshot has served its purpose; clearing pointer and length together leaves no stale
    // map on the list.
    delete[] targets->id_snapshot;
    targets->id_snapshot = nullptr;
    targets->id_snapshot_length = 0;
  }
  // Runs for every build result, because the old table was taken out before the build and the view
  // has changed even when no new one came.
  InvalidateRect(window, nullptr, FALSE);
  return result;
}

namespace {

// Fills the dialog from the table's entry, writes confirmed changes back to that entry and lets
// UpdateToc rebuild from it. The entry must therefore be changed before UpdateToc is called.
LRESULT EditTocSettings(HWND window, CEditorInstance* instance, WPARAM wparam, uint16_t table) {
  RangeFieldList* list = TocList(instance);
  const int index = list != nullptr ? FindRangeFieldById(*list, table) : 0;
  if (index == 0) return kTocNothing;
  const bool hosted = ((wparam >> 16) & 0xFFFF) == 1;
  TocDialogValues values{};
  {
    // The reference is confined to this block because it must not outlive the dialog, during which
    // the list can change.
    const RangeFieldEntry& entry = list->entries[index - 1];
    values.first_level = static_cast<uint16_t>(entry.extra & 0xFF);
    values.last_level = static_cast<uint16_t>((entry.extra >> 8) & 0xFF);
    values.leader = 1;
    values.options = static_cast<uint16_t>((entry.extra >> 16) & 7);
    values.title = entry.second != nullptr ? SysAllocString(entry.second) : nullptr;
    values.id = table;
  }
  const LRESULT answer = RunTocDialog(window, instance, hosted, &values);
  // The text is copied and the BSTR freed before the first return, so the hosted, cancelled and
  // confirmed paths all release it.
  std::u16string title;
  const WCHAR* given = values.title;
  if (given != nullptr) title = given;
  if (given != nullptr) SysFreeString(values.title);
  if (hosted) return answer;
  if (answer != kDialogConfirmed) return answer == kDialogCancelled ? kTocNoHeadings : kTocNothing;
  // The table may have gone or moved within the list while the dialog was open, so it is searched
  // for again by id.
  const int now = FindRangeFieldById(*list, table);
  if (now == 0) return kTocNothing;
  RangeFieldEntry& entry = list->entries[now - 1];
  TocRequest changed;
  changed.first_level = values.first_level;
  changed.last_level = values.last_level;
  changed.options = static_cast<uint16_t>(values.options & 7);
  const uint32_t extra = TocExtraValue(changed);
  const std::u16string old_title = entry.second != nullptr ? std::u16string(entry.second) : std::u16string();
  // Confirming without changing levels, options or title leaves the document alone: no rebuild, no
  // notice and no undo data.
  if (extra == entry.extra && old_title == title) return kTocNothing;
  entry.extra = extra;
  delete[] entry.second;
  // An empty title is stored as null, which UpdateToc reads as no title.
  entry.second = nullptr;
  if (!title.empty()) {
    entry.second = new WCHAR[title.size() + 1];
    std::memcpy(entry.second, title.c_str(), (title.size() + 1) * sizeof(WCHAR));
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  const LRESULT result = UpdateToc(window, instance, table);
  if (result == kTocNoHeadings) ShowMessageById(window, kNoEntriesMessage, instance, 0, kNoEntriesCaption, nullptr);
  if (result == kTocBuilt) {
    // Replayed as the range field change that rebuilds the table with these values.
    RangeFieldInfo changed_field{};
    changed_field.size = sizeof(RangeFieldInfo);
    changed_field.color = 0x80000000;
    changed_field.user_value = -1;
    changed_field.kind = static_cast<WORD>(kTocKind);
    changed_field.id = table;
    changed_field.extra = extra;
    changed_field.second = const_cast<WCHAR*>(title.c_str());
    // The 1 goes with a RangeFieldInfo record, whereas InsertToc attaches its TocSettings with 0.
    // The two must not be mixed up, as the record types differ.
    AttachUndoData(window, QDM_INSERTTOC, 1, &changed_field, instance);
  }
  return result;
}

LRESULT TocMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case QDM_INSERTTOC: {
      // Without a record, a caret inside a table means editing that table; elsewhere it means
      // inserting a new one through the dialog.
      if (lparam == 0) {
        const uint16_t at_caret = TocAtCaret(instance);
        if (at_caret != 0) return EditTocSettings(window, instance, wparam, at_caret);
      }
      auto* settings = reinterpret_cast<TocSettings*>(lparam);
      // A record whose size field does not match is turned away before its other fields are read.
      if (settings != nullptr && settings->size != sizeof(TocSettings)) return kTocNothing;
      return InsertToc(window, instance, wparam, settings);
    }
    case QDM_UPDATETOC: {
      const LRESULT result = UpdateToc(window, instance, static_cast<uint16_t>(wparam & 0xFFFF));
      if (result == kTocBuilt) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
      return result;
    }
    default:
      return 0;
  }
}

}  // namespace

// Exceptions end here and do not leave the message handler: an ErrorException is reported with its
// own code, anything else as 0x3055, and the message then answers 0.
LRESULT HandleTocMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  try {
    return TocMessage(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
  } catch (...) {
    ReportError(window, 0x3055);
  }
  return 0;
}

}  // namespace qd
