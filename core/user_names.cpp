/*
 * Keeps an instance's list of user names and answers who the current user is. SetUserNames builds
 * a new pool from the caller's names, and FreeUserNames drops it. The readers prefer the list of
 * the top control, reached by locking that window's instance, and fall back to the instance's own
 * list. Lookups of the current name copy the text into a CWideString, so callers get a string of
 * their own.
 */
#include "core/user_names.h"

#include <cassert>
#include <new>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/instance_access.h"
#include "core/save_string_pool.h"
#include "core/wide_string.h"
#include "core/wide_text.h"
#include "layout/update_area.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

const SaveStringPool* UserNameList(const CEditorInstance* instance) {
  return static_cast<const SaveStringPool*>(instance->user_names);
}

const WCHAR* FirstUserName(const SaveStringPool* list) {
  if (!list || list->count == 0) return nullptr;
  return list->entries[0].text;
}

// The current user's name as an owned copy, so that no pointer outlives the instance lock.
bool ReadCurrentUserName(const CEditorInstance* instance, CWideString& name) {
  const WCHAR* first = FirstUserName(UserNameList(instance));
  if (!first) return false;
  // A failed copy also answers false, so callers treat it like an empty list.
  return name.AssignText(first);
}

// The top control's lock is taken only when it is another window: the caller holds ours.
bool ReadTopControlUserName(HWND top_control, const CEditorInstance* own, CWideString& name) {
  LockedInstance top(top_control);
  // When the top control's instance cannot be locked, the own list is used. The lock lasts until
  // the copy is made.
  const CEditorInstance* source = top ? top.get() : own;
  return ReadCurrentUserName(source, name);
}

}  // namespace

int32_t GetUserNameEntry(const SaveStringPool* list, int index, CWideString& name) {
  if (!list || index < 0 || index >= list->count) ThrowError(kErrorUserNameIndex);
  const PoolEntry& entry = list->entries[index];
  // A failed copy leaves the old text in name; it is dropped so that no earlier name is paired
  // with this entry's count.
  if (!name.AssignText(entry.text)) name.Destroy();
  return entry.reference_count;
}

int GetCurrentUserName(HWND window, CWideString& name) {
  name.Destroy();
  LockedInstance own(window);
  if (!own) return 0;
  HWND top_control = own->top_control_window;
  bool found = top_control && top_control != window ? ReadTopControlUserName(top_control, own.get(), name)
                                                     : ReadCurrentUserName(own.get(), name);
  return found ? 1 : 0;
}

void FreeUserNames(CEditorInstance* instance) {
  auto* list = static_cast<SaveStringPool*>(instance->user_names);
  if (list == nullptr) return;
  FreeStringPool(list);
  delete list;
  instance->user_names = nullptr;
}

int SetUserNames(HWND window, CEditorInstance* instance, WPARAM count, const WCHAR* names) {
  // The old list is freed before names is read, so names must not point into it.
  FreeUserNames(instance);
  // A count of 0 passes even with null names and leaves an empty list, not a null one.
  if (count > 0 && names == nullptr) return 0;
  auto* list = new (std::nothrow) SaveStringPool();
  if (list == nullptr) return 0;
  instance->user_names = list;
  const WCHAR* name = names;
  for (WPARAM i = 0; i < count; ++i) {
    if (AddPoolString(list, name) == 0) {
      FreeUserNames(instance);
      return 0;
    }
    // Steps over the name and its terminator: for Ann the length is 3, so the next name starts 4
    // characters on.
    name += GetWideTextLength(name) + 1;
  }
  if (GetFocus() == window) {
    HideCaret(window);
    ShowCaret(window);
  }
  (void)RedrawControl(window, nullptr, instance);
  return 1;
}

bool IsCurrentUserName(const CEditorInstance* instance, const WCHAR* name) {
  assert(instance);
  CWideString current;
  HWND top_control = instance->top_control_window;
  bool listed = top_control ? ReadTopControlUserName(top_control, instance, current)
                            : ReadCurrentUserName(instance, current);
  if (!listed) return !name || *name == 0;
  return name && CompareWideText(current.Buffer(), name) == 0;
}

bool ReadCurrentUserNameOf(const CEditorInstance* instance, CWideString& name) {
  HWND top_control = instance->top_control_window;
  return top_control ? ReadTopControlUserName(top_control, instance, name) : ReadCurrentUserName(instance, name);
}

bool IsListedUserName(const CEditorInstance* instance, const WCHAR* name) {
  // Unlike in IsCurrentUserName, a null name is refused even when the list is empty.
  if (name == nullptr) return false;
  const SaveStringPool* list = UserNameList(instance);
  if (HWND top_control = instance->top_control_window) {
    LockedInstance top(top_control);
    if (top) list = UserNameList(top.get());
  }
  if (list == nullptr) return false;
  for (uint16_t i = 0; i < list->count; ++i) {
    if (CompareWideText(list->entries[i].text, name) == 0) return true;
  }
  return false;
}

}  // namespace qd
