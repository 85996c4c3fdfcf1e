// The user-name helpers over a window's user-name list (a SaveStringPool set with
// QDM_SETUSERNAMES): its first entry names the current user, and the list of the window's
// TopControlWindow is the one that counts.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct SaveStringPool;
class CWideString;

inline constexpr uint16_t kErrorUserNameIndex = 15953;  // 0x3E51

// The entry's name into name and its 32-bit value (the reference count) as the answer; an
// index at or past the count throws kErrorUserNameIndex (a null list counts as empty).
int32_t GetUserNameEntry(const SaveStringPool* list, int index, CWideString& name);
// The first name of the top control's list (the window's own when it has no other top
// control); 0 when the list is empty, 1 otherwise.
int GetCurrentUserName(HWND window, CWideString& name);
// With an empty list: true for a null or empty name. Otherwise true when the name equals the
// first name of the list.
bool IsCurrentUserName(const CEditorInstance* instance, const WCHAR* name);
// The current user's name from an instance (its top control's list, else its own); false
// when the list is empty.
bool ReadCurrentUserNameOf(const CEditorInstance* instance, CWideString& name);
// Whether the name is any entry of the top control's user-name list (exact comparison).
bool IsListedUserName(const CEditorInstance* instance, const WCHAR* name);

// Replaces the window's list by the count consecutive zero-terminated names (equal names share
// one entry); the caret and the control are redrawn. 1, or 0 when the names are missing or
// memory runs out (the window then has no list).
int SetUserNames(HWND window, CEditorInstance* instance, WPARAM count, const WCHAR* names);
// Frees the window's list.
void FreeUserNames(CEditorInstance* instance);

}  // namespace qd
