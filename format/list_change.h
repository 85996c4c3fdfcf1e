// Changing the lists of paragraphs: the list change (code 1911) over one format, the walk
// over the selection that interns the results, propagation along a list, the window's
// remembered defaults, and the level change by Tab and Backspace.
//
// What stays true: formats change only as interned copies swapped into their entries; every
// text field copied from a record is cut to its width and terminated.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/list_attributes.h"
#include "format/list_paragraphs.h"
#include "format/paragraph_format.h"

namespace qd {

constexpr uint32_t kListChangeCode = 1911;
constexpr uint32_t kListLevelCode = 1355;
constexpr uint32_t kListPropagateCode = 1368;
constexpr int kListKindOutline = 8;
constexpr ErrorCode kErrorListChangeRecord = 0x1481;
constexpr ErrorCode kErrorPropagateFormat = 0xA442;

// The window's remembered list settings, or the standard ones when it has none yet.
ListAttributes WindowListDefaults(const CEditorInstance* instance);
// Terminates every text field of a record inside its width.
void TerminateListFields(ListAttributes* record);
// 1 when numbering must be redone: not both non-numbered and a numbering value differs.
int ListFormatsDiffer(const ParagraphFormat& old_format, const ParagraphFormat& new_format);
// Applies kind and record to one format (code 1911); 0 unchanged, 1 changed, 2 renumber.
int ApplyListValue(const ListAttributes& defaults, int kind, const ListAttributes& record, const RECT& area,
                   ParagraphFormat* format);
// Applies to every selected paragraph; error in the high word, 2 changed or 1 in the low.
uint32_t ApplyListChange(CEditorInstance* instance, int kind, const ListAttributes& record, const RECT& area);
// The window's defaults take the record's set values (kinds 2 and 4).
void UpdateDefaultListFormat(CEditorInstance* instance, int kind, const ListAttributes& record);
// The list's first paragraph for a level and type, walking back from `from`; false when
// `from` itself is not in such a list.
bool FindListStart(ListParagraph from, int level, int type, ListParagraph* start);
// Carries a numbered change to the rest of the list the selection starts in.
[[nodiscard]] ErrorCode PropagateListFormat(CEditorInstance* instance, int kind, const ListAttributes& record,
                                            const RECT& area);
// Tab (9) or Backspace (8) at the start of a list paragraph: 2 when handled, else 0.
int ChangeListLevelByKey(HWND window, const WCHAR* typed, uint32_t modifiers, CEditorInstance* instance);

}  // namespace qd
