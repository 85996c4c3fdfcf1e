// Helpers every dialog uses: the dialog message (a message box, or QDM_SHOWMESSAGE to the
// host when hosted) that puts the user into the faulty field, two combo box helpers, and the
// placement of a modeless dialog beside its owner.
#pragma once

#include <string>

#include "qdwin/windows.h"

namespace qd {

struct DialogHeader;

// A string of the dialog's language and module (the module's own strings, or the host's).
std::u16string LoadDialogText(UINT id, const DialogHeader* header);
// Adds the strings first to first + count - 1 to a combo box of the dialog.
void AddDialogStrings(HWND dialog, int combo, UINT first, int count, const DialogHeader* header);

// Shows the text for the dialog (its user-slot record decides: nothing without one) and
// selects and focuses the field when one is given (0: none).
void ShowDialogMessage(HWND dialog, const WCHAR* text, int field, bool to_parent);
void ShowDialogMessageById(HWND dialog, UINT string_id, int field, const void* record, bool to_parent);
// The text with the measure appended ("1.25 cm.") when the value is not 0.
void ShowDialogMessageWithMeasure(HWND dialog, UINT string_id, int field, const void* record, int twips, int unit,
                                  bool to_parent);
// Deletes every entry equal to the one before it.
void RemoveAdjacentDuplicates(HWND combo);
// Empties the combo box and adds the block's zero-terminated strings up to the empty one,
// never reading past the block.
void FillComboFromList(HWND dialog, int combo, HGLOBAL list);
void PlaceDialogBesideOwner(HWND dialog, HWND owner);

}  // namespace qd
