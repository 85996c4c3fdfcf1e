// Going to range fields and following target links (see field_link.h).
#include "fields/field_link.h"

#include <string>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_road.h"
#include "edit/selection_positions.h"
#include "fields/caret_field.h"
#include "fields/field_insert.h"
#include "fields/field_lookup.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "fields/text_field_access.h"
#include "layout/document_extent.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"

namespace qd {

namespace {

constexpr ErrorCode kErrorGoToIndex = 0xA04C;
// The two numbers index different things: 3 picks the target list in instance->range_fields, while
// 2 is the type of the text field that links to it.
constexpr int kTargetKind = 3;
constexpr uint8_t kTargetLinkType = 2;
constexpr WPARAM kScrollFollowedLink = 4;
constexpr uint8_t kExtraOwnsTarget = 0x08;
constexpr uint32_t kDeleteFieldNotify = 2;

// The name a target link's type data holds; empty for other fields.
std::u16string TargetNameOf(const CEditorInstance* instance, uint16_t field_id) {
  // The request flags must be set before the call. With the stored block asked for, the handle is
  // only locked and unlocked here, never freed, and the name is copied out.
  FieldTypeData data{};
  data.request_flags = kTypeDataStoredBlock;
  if (GetFieldTypeData(instance, field_id, &data) == 0 || data.field_type != kTargetLinkType || data.data == nullptr) {
    return {};
  }
  // The stored name need not end in a zero: it is read within its size.
  const auto* stored = static_cast<const WCHAR*>(GlobalLock(data.data));
  if (stored == nullptr) return {};
  // data_size counts bytes. A 12-byte block holding abc, a zero and two more characters first
  // gives six characters; the resize below then cuts the name to three.
  std::u16string name(stored, stored + data.data_size / sizeof(WCHAR));
  GlobalUnlock(data.data);
  name.resize(std::char_traits<char16_t>::length(name.c_str()));
  return name;
}

}  // namespace

LRESULT GoToRangeField(RangeFieldList* list, HWND window, CEditorInstance* instance, const RangeFieldInfo& info,
                       WPARAM scroll) {
  // Index 0 passes this test, so an info that identifies its entry by string, as FollowFieldLink
  // builds it, reaches IdentifyRangeField. The index that comes back counts from 1, hence the
  // minus one on entries.
  if (info.index > static_cast<DWORD>(list->count)) ThrowError(kErrorGoToIndex);
  const int index = IdentifyRangeField(*list, info);
  if (index == 0) return 0;
  const int32_t start = list->entries[index - 1].start;
  ReleaseCapture();
  (void)SetSelectionRange(window, instance, start, start);
  (void)ScrollCaretIntoView(window, instance, nullptr, 0, static_cast<uint32_t>(scroll));
  return 1;
}

// An instance without targets, a field of another type and a link without a name all give false
// before any lookup. An ErrorException from the jump becomes false too; other exceptions pass
// through.
bool FollowFieldLink(HWND window, CEditorInstance* instance, uint16_t field_id) {
  RangeFieldList* targets = instance->range_fields[kTargetKind];
  std::u16string name = targets != nullptr ? TargetNameOf(instance, field_id) : std::u16string();
  if (name.empty()) return false;
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.second = name.data();
  try {
    return GoToRangeField(targets, window, instance, info, kScrollFollowedLink) == 1;
  } catch (const ErrorException&) {
    return false;
  }
}

// Call this before the text is deleted and hand the result to RemoveEmptiedFields afterwards: the
// name comes from the field's type data and is copied here so that it outlives the field.
std::vector<OwnedTarget> CollectOwnedTargets(const CEditorInstance* instance, int32_t from, int32_t to) {
  std::vector<OwnedTarget> owned;
  HGLOBAL list = CollectFieldsInRange(instance, 0, from, to);
  if (list == nullptr) return owned;
  const auto* values = static_cast<const uint32_t*>(GlobalLock(list));
  // A zero value ends the list. The low word is the id and bits 16 to 23 are the type, so
  // 0x00020007 is field 7 of type 2.
  for (const uint32_t* v = values; v != nullptr && *v != 0; ++v) {
    const auto id = static_cast<uint16_t>(*v & 0xFFFF);
    FieldLocator where{};
    if (((*v >> 16) & 0xFF) != kTargetLinkType || !FindField(instance, id, &where, nullptr) ||
        (where.extra & kExtraOwnsTarget) == 0) {
      continue;
    }
    std::u16string name = TargetNameOf(instance, id);
    if (!name.empty()) owned.push_back({id, std::move(name)});
  }
  if (values != nullptr) GlobalUnlock(list);
  GlobalFree(list);
  return owned;
}

void RemoveEmptiedFields(HWND window, CEditorInstance* instance, const std::vector<OwnedTarget>& owned) {
  uint8_t flags = 0;
  uint8_t extra = 0;
  uint8_t type = 0;
  const uint16_t field = GetCaretFieldId(instance, &flags, &extra, &type);
  if (field != 0 && GetFieldLength(instance, field) == 0) (void)DeleteField(window, instance, field, kDeleteFieldNotify, 0);
  RangeFieldList* targets = instance->range_fields[kTargetKind];
  if (targets == nullptr) return;
  for (const OwnedTarget& link : owned) {
    // A length of -1 means the link is gone already and only its target is left to remove; 0 means
    // an empty link, deleted before its target; a positive length keeps both.
    const int32_t length = GetFieldLength(instance, link.field_id);
    if (length == 0) (void)DeleteField(window, instance, link.field_id, kDeleteFieldNotify, 0);
    if (length > 0) continue;
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.second = const_cast<WCHAR*>(link.name.c_str());
    // Looked up by name for each link, so an index from before an earlier removal is never reused.
    const int index = IdentifyRangeField(*targets, info);
    if (index == 0) continue;
    // While the ids are snapshot (a table of contents being rebuilt) the snapshot tells the
    // deletions; otherwise the removal does.
    const bool snapshot = targets->id_snapshot != nullptr;
    ThrowIfError(RemoveRangeFieldEntry(targets, snapshot ? nullptr : instance, index));
    if (snapshot) instance->behaviour_options |= kBehaviourRangeFieldsRemoved;
  }
}

}  // namespace qd
