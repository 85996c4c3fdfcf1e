// What the message road and window lifetime ask of the fields code beyond the range-field
// lists: form-field change notices, field data teardown, footnote windows, pop-ups and the
// protection checks of input.
//
// Least form: no form field, footnote window or pop-up exists yet; the protection checks
// know only the read-only bit.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Sends the form-field change notices; clears behaviour bits 0x2000000, 0x4000000, 0x8000000.
int FlushFormFieldChanges(HWND window, CEditorInstance* instance);
// Deletes the field data entries marked for deletion.
void PurgeMarkedFieldData(CEditorInstance* instance);
void FreeFieldDataTable(CEditorInstance* instance);

void DestroyFootnoteWindows(HWND window, CEditorInstance* instance);
// The window in which a footnote is being edited, null when none.
HWND GetFootnoteEditWindow(const CEditorInstance* instance);
bool HasPendingFootnoteRenumbering(const CEditorInstance* instance);
void RenumberFootnotes(HWND window, CEditorInstance* instance);

// The nested editor of the fields code under the screen point at this window's level: the
// comment pop-up, else the footnote editing window while a page's footnotes are edited.
HWND NestedFieldWindowFromPoint(HWND window, POINT screen);

void CloseFormFieldPopup();
void DestroyCommentPopup();
HWND GetCommentPopupWindow();
// After the window scrolled or zoomed: its comment pop-up and footnote editing window move
// with the text (their own size and zoom kept).
void PlaceNestedEditors(HWND window, CEditorInstance* instance, HDC dc);
LRESULT HandlePopupOwnerDraw(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void ApplyCalendarDate(HWND window, LPARAM notification);

// 1 when the selection may be edited under the document's protection.
int IsSelectionEditable(const CEditorInstance* instance);
// Request bits: 1 the character after the caret (Delete), 2 the one before it (Backspace),
// 4 a Tab or Space key.
constexpr uint32_t kFormFieldForward = 1;
constexpr uint32_t kFormFieldBackward = 2;
bool CanEditFormFieldAt(const CEditorInstance* instance, uint32_t flags);
bool CanEditCurrentFormField(const CEditorInstance* instance);

}  // namespace qd
