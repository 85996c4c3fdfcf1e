// Going to range fields and following target links (see field_link.h).
#include "fields/field_link.h"

#include <string>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "edit/selection_positions.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "fields/text_field_access.h"
#include "layout/document_extent.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"

namespace qd {

namespace {

constexpr ErrorCode kErrorGoToIndex = 0xA04C;
constexpr int kTargetKind = 3;
constexpr uint8_t kTargetLinkType = 2;
constexpr WPARAM kScrollFollowedLink = 4;

}  // namespace

LRESULT GoToRangeField(RangeFieldList* list, HWND window, CEditorInstance* instance, const RangeFieldInfo& info,
                       WPARAM scroll) {
  if (info.index > static_cast<DWORD>(list->count)) ThrowError(kErrorGoToIndex);
  const int index = IdentifyRangeField(*list, info);
  if (index == 0) return 0;
  const int32_t start = list->entries[index - 1].start;
  ReleaseCapture();
  (void)SetSelectionRange(window, instance, start, start);
  (void)ScrollCaretIntoView(window, instance, nullptr, 0, static_cast<uint32_t>(scroll));
  return 1;
}

bool FollowFieldLink(HWND window, CEditorInstance* instance, uint16_t field_id) {
  RangeFieldList* targets = instance->range_fields[kTargetKind];
  FieldTypeData data{};
  data.request_flags = kTypeDataStoredBlock;
  if (targets == nullptr || GetFieldTypeData(instance, field_id, &data) == 0 || data.field_type != kTargetLinkType ||
      data.data == nullptr || data.data_size < sizeof(WCHAR)) {
    return false;
  }
  // The stored name need not end in a zero: it is read within its size.
  const auto* stored = static_cast<const WCHAR*>(GlobalLock(data.data));
  if (stored == nullptr) return false;
  std::u16string name(stored, stored + data.data_size / sizeof(WCHAR));
  GlobalUnlock(data.data);
  name.resize(std::char_traits<char16_t>::length(name.c_str()));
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

}  // namespace qd
