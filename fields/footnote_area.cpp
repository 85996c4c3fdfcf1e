// Footnote area and editing window (least form, see footnote_area.h).
#include "fields/footnote_area.h"

#include "core/editor_instance.h"
#include "fields/range_field_list.h"

namespace qd {
namespace {
constexpr int kFootnoteListKind = 6;
}  // namespace

RangeFieldList* GetFootnoteList(const CEditorInstance* instance) {
  return instance != nullptr ? instance->range_fields[kFootnoteListKind] : nullptr;
}

bool FootnoteListHasEntries(const CEditorInstance* instance) {
  const RangeFieldList* list = GetFootnoteList(instance);
  return list != nullptr && list->count > 0;
}

int CloseFootnoteEditor(RangeFieldList* /*list*/, HWND /*window*/, HDC /*dc*/, CEditorInstance* /*instance*/) {
  return 0;
}

bool OpenFootnoteEditor(HWND /*window*/, CEditorInstance* /*instance*/, uint16_t /*id*/, const POINT* /*point*/,
                        bool /*caret_at_start*/) {
  return false;
}

void PaintFootnoteArea(RangeFieldList* /*list*/, HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/,
                       const RECT& /*area*/, int32_t /*first*/, int32_t /*last*/,
                       const QDPAGERENDERREQUEST* /*request*/) {}

}  // namespace qd
