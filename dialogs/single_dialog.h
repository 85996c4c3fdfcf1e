// What the single-page dialogs share: the record in the user slot, the host's texts for
// language 20000, the owner-drawn section titles and small control helpers.
#pragma once

#include <string>

#include "dialogs/open_dialog.h"
#include "qdwin/windows.h"

namespace qd {

template <typename Record>
Record* DialogRecord(HWND dialog) {
  return reinterpret_cast<Record*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Stores the record in the user slot and, for language 20000, lays the host's texts over
// the caption and the controls (the control at position i takes base + i).
void StartSingleDialog(HWND dialog, const DialogHeader* header, const int* ids, int count, UINT base);
// WM_DRAWITEM of a title static from `first` to `last` with the draw-entire action: the
// title and its rule at the creation resolution, the record's, else the window's. True
// when drawn.
bool DrawDialogTitle(HWND dialog, LPARAM lparam, int first, int last, UINT record_resolution);
// The messages every single-page dialog answers alike, ahead of its own: the hosted
// dialog's messages (not WM_DESTROY), WM_SETFONT mirroring the owner, and the title statics
// 240 and 241. True with *answer when answered.
bool AnswerCommonDialogMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, const DialogHeader* header,
                               INT_PTR* answer);
void EnableDialogItem(HWND dialog, int id, bool on);
bool IsDialogItemEnabled(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
// The control's text, at most `limit` characters.
std::u16string DialogItemText(HWND dialog, int id, int limit);
// The text of a combo box entry (empty when it cannot be read); false when the
// length could not be read.
bool ComboEntryText(HWND combo, int index, std::u16string* text);

}  // namespace qd
