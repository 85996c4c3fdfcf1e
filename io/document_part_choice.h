// The part of a workbook an import takes: the workbook module names the parts, and when it
// names more than one the user chooses in the document part dialog. Without a choice (the
// first part chosen, a cancel, or a dialog that cannot open) the module takes its default.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

#pragma pack(push, 1)
// The value record of the document part dialog: the names and the 0-based choice.
struct DocumentPartDialogValues {
  DialogHeader header;
  const WCHAR* names;  // zero-terminated names, an empty one last
  uint16_t selected;   // in and out
};
#pragma pack(pop)

// The names in a list of zero-terminated names ended by an empty one; 0 for none.
int CountNameList(const WCHAR* names);
// The name at the 0-based index; the closing empty name when the index is too large.
const WCHAR* GetNameListEntry(const WCHAR* names, int index);
// Lets the user choose among the names (the focus is given back afterwards); the 0-based
// index chosen, 0 without a choice.
int ChooseDocumentPart(HWND window, CEditorInstance* instance, const WCHAR* names);

}  // namespace qd
