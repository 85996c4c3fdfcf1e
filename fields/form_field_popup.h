// The one in-place pop-up of the process: the list of a drop-down form field (a subclassed
// owner-drawn COMBOBOX, control id 32788) or the calendar of a date field (id 32789), placed
// over the field. In hosted display with host modes 2 to 4 no window is made: the owner is
// sent QDN_PLACEHOSTEDPOPUP with the rectangle where the host shows its own, and an empty
// rectangle when it is to go.
//
// State: the owner (the editor window whose field it serves) and the pop-up window, both
// none while closed. Opening in another window takes the pop-up from its owner.
#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kDropDownPopupId = 32788;
constexpr int kCalendarPopupId = 32789;

// 0 or the error (0xA78A / 0xA789 no such field, 0xA78C / 0xA788 no window made).
uint16_t OpenFieldPopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id, uint8_t type);
// Closes the pop-up when the window holds it; type is the field's (15 or 17 tell the host).
void CloseFieldPopup(HWND window, CEditorInstance* instance, uint8_t type);
// Places the window's pop-up over the field again (its text or place changed).
void PlaceFieldPopup(HWND window, CEditorInstance* instance, uint16_t field_id);
// After a zoom change: the window's pop-up closes and opens again at the new scale and place.
void ReopenFieldPopup(HWND window, CEditorInstance* instance, HDC dc);
// After scrolling: in host mode 3 with hosted display the host gets the pop-up's new place
// (a real pop-up window moves with the window's children).
void PlaceFieldPopupAfterScroll(HWND window, CEditorInstance* instance, HDC dc);
// Whether the window holds the pop-up; the pop-up window, null when none.
bool HoldsFieldPopup(HWND window);
HWND GetFieldPopupWindow();
HWND GetFieldPopupOwner();
// A choice in the drop-down list (CBN_SELENDOK from the pop-up): sets the field's text. True
// when the command was the pop-up's.
bool ApplyDropDownChoice(HWND window, uint16_t control_id, uint16_t code, HWND from);
// QDM_GETFORMFIELDPOPUPINFO: 1 when the window holds the pop-up of its current drop-down or
// date field; the record gets its id, whether it may be typed over and, on request, its font.
LRESULT GetFormFieldPopupInfo(HWND window, CEditorInstance* instance, FormFieldPopupInfo* info);

}  // namespace qd
