/*
 * Moves a document between editable, read-only and protected, and keeps the password that guards
 * the way back. Each change runs through ChangeProtection, which compares the state before and
 * after and queues notices only for what differs. The password lives in a global block owned by
 * the instance, and two bits of allowed_operations say how it must be checked, so block and bits
 * have to change together. Password dialogs run in the middle of a change, and one hosted by the
 * owner ends the call with 0 and the state as it was.
 */
#include "core/document_protection.h"

#include <cstring>

#include "core/notifications.h"
#include "core/owner_road.h"
#include "core/wide_text.h"
#include "fields/range_field_list.h"
#include "io/password_services.h"
#include "layout/update_area.h"
#include "objects/object_protection.h"
#include "objects/object_window_switching.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint32_t kBehaviourProtected = 0x8;
constexpr uint32_t kBehaviourDialogOpen = 0x100;
// The code here sets one of the two bits while clearing the other, so a document is read-only or
// protected, not both.
constexpr uint32_t kProtectionBits = kBehaviourReadOnly | kBehaviourProtected;
constexpr uint16_t kRegionsInForce = 0x0010;
constexpr uint16_t kCopyAllowed = 0x0004;
constexpr uint16_t kFilterPassword = 0x2000;
constexpr uint16_t kHostPassword = 0x4000;
constexpr int kEditableRegionKind = 1;
constexpr UINT kVerifyPassword = 2093;       // QDN_VERIFYPASSWORD, to the owner
constexpr UINT kNestedDialogWindow = 2124;   // QDN_NESTEDDIALOGWINDOW, to the owner

bool IsReadOnly(const CEditorInstance* i) { return (i->behaviour_options & kBehaviourReadOnly) != 0; }
bool IsProtected(const CEditorInstance* i) { return (i->behaviour_options & kBehaviourProtected) != 0; }

bool CanCopy(const CEditorInstance* i) {
  return !IsReadOnly(i) && (!IsProtected(i) || (i->allowed_operations & kCopyAllowed) != 0);
}
// With regions in force, a protected document is editable only in parts and does not count here.
bool WholeDocumentEditable(const CEditorInstance* i) {
  return !IsReadOnly(i) && (!IsProtected(i) || (i->allowed_operations & kRegionsInForce) == 0);
}

// A global block holding the text, or null.
HGLOBAL GlobalText(const WCHAR* text) {
  // Room for the closing zero as well: "abc" takes (3 + 1) * 2 = 8 bytes.
  const size_t bytes = (static_cast<size_t>(GetWideTextLength(text)) + 1) * sizeof(WCHAR);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return nullptr;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, text, bytes);
    GlobalUnlock(block);
    return block;
  }
  GlobalFree(block);
  return nullptr;
}

// Overwrites the whole block, which can be larger than was asked for, before giving it back, so
// the password does not stay behind in freed memory.
void ZeroAndFree(HGLOBAL block) {
  if (block == nullptr) return;
  if (void* p = GlobalLock(block)) {
    std::memset(p, 0, GlobalSize(block));
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

void DiscardPassword(CEditorInstance* instance) {
  ZeroAndFree(instance->protection_password);
  // Null means "no password" to Lift and MakeReadOnly, and it prevents a second free.
  instance->protection_password = nullptr;
}

// The filter module's stored form when it offers one (bit 0x2000), else the text as given.
void KeepPassword(CEditorInstance* instance, const WCHAR* password) {
  ErrorCode error = kOk;
  HGLOBAL kept = EncryptDocumentPassword(password, &error);
  if (kept != nullptr) {
    // CheckDocumentPassword picks its comparison by this bit. The caller clears it beforehand, so
    // the plain-text branch leaves it off.
    instance->allowed_operations |= kFilterPassword;
  } else {
    kept = GlobalText(password);
  }
  // Takes ownership without freeing an earlier block, so DiscardPassword must have run first.
  instance->protection_password = kept;
}

// Runs a password dialog: no focus notices while it runs, the focus back afterwards. A hosted
// dialog's window goes to the owner and counts as "not yet".
LRESULT RunPasswordDialog(CEditorInstance* instance, int kind, void* values, bool hosted) {
  HWND focus = GetFocus();
  // Only this one bit is saved. Restoring it alone keeps other style changes made while the dialog
  // ran, and leaves notices off if they were off before.
  const uint32_t saved = instance->style_options & kStyleNotificationsOff;
  instance->style_options |= kStyleNotificationsOff;
  instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT result = OpenDialog(instance, kind, 0, values);
  instance->behaviour_options &= ~kBehaviourDialogOpen;
  instance->style_options = (instance->style_options & ~kStyleNotificationsOff) | saved;
  if (hosted) {
    // For a hosted dialog the result is its window, handed to the owner when there is one.
    if (result != 0) (void)NotifyOwner(instance, kNestedDialogWindow, 0, result);
    return 0;
  }
  if (focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  return result;
}

void LoseCaret(HWND window) {
  // The caret belongs to the window with the focus, so without it there is nothing to hide.
  if (GetFocus() == window) HideCaret(window);
}

// The kept password as text for the checks; empty when none.
struct KeptText {
  // Holds the lock for the object's lifetime; get() is valid only that long, and the block must
  // not be freed before the destructor has run.
  explicit KeptText(HGLOBAL block) : block_(block), text_(block ? static_cast<const WCHAR*>(GlobalLock(block)) : nullptr) {}
  ~KeptText() {
    if (text_ != nullptr) GlobalUnlock(block_);
  }
  KeptText(const KeptText&) = delete;
  KeptText& operator=(const KeptText&) = delete;
  const WCHAR* get() const { return text_ ? text_ : u""; }

 private:
  HGLOBAL block_;
  const WCHAR* text_;
};

int Protect(HWND window, CEditorInstance* instance, uint32_t flags, const WCHAR* password, bool hosted) {
  NewPasswordDialogValues values{};
  // A password is asked for only when one is wanted and none, or an empty one, was given.
  // Cancelling returns before anything has changed, so an old password survives.
  if ((flags & kProtectWithPassword) != 0 && (password == nullptr || *password == 0)) {
    FillDialogHeader(window, instance, hosted, 0, &values.header);
    if (RunPasswordDialog(instance, QDDLG_NEWPASSWORD, &values, hosted) != kDialogConfirmed) return 0;
    // Guarantees a closing zero before the array is read as text.
    values.password[kPasswordLength - 1] = 0;
    password = values.password;
  }
  if ((flags & kProtectWithPassword) != 0) {
    DiscardPassword(instance);
    instance->allowed_operations &= static_cast<uint16_t>(~(kFilterPassword | kHostPassword));
    if (password != nullptr && *password != 0) KeepPassword(instance, password);
  }
  // password may point into this array, so it is wiped only after KeepPassword has made its copy.
  std::memset(values.password, 0, sizeof(values.password));
  instance->behaviour_options = (instance->behaviour_options & ~kBehaviourReadOnly) | kBehaviourProtected;
  if ((instance->allowed_operations & kRegionsInForce) != 0) LoseCaret(window);
  return 1;
}

void EndProtection(CEditorInstance* instance) {
  DiscardPassword(instance);
  instance->allowed_operations &= static_cast<uint16_t>(~(kFilterPassword | kHostPassword));
  instance->behaviour_options &= ~kProtectionBits;
}

// Without a kept password, or with force, protection ends at once. A password that was passed in
// decides alone, and a wrong one gives 0 without a dialog; only a null one opens the dialog.
int Lift(HWND window, CEditorInstance* instance, const WCHAR* password, bool force, bool hosted) {
  if (instance->protection_password == nullptr || force) {
    EndProtection(instance);
    return 1;
  }
  if (password != nullptr) {
    int accepted = 0;
    {
      // The inner scope unlocks the block before EndProtection frees it.
      KeptText kept(instance->protection_password);
      accepted = CheckDocumentPassword(window, instance->host_mode, password, kept.get(), instance->allowed_operations);
    }
    if (accepted == 0) return 0;
    EndProtection(instance);
    return 1;
  }
  ConfirmPasswordDialogValues values{};
  FillDialogHeader(window, instance, hosted, 0, &values.header);
  values.permissions = instance->allowed_operations;
  values.host_mode = static_cast<uint16_t>(instance->host_mode);
  {
    KeptText kept(instance->protection_password);
    // The dialog gets a copy of its own, so a hosted one that outlives this call does not depend
    // on the instance's block.
    values.password = GlobalText(kept.get());
  }
  const LRESULT result = RunPasswordDialog(instance, QDDLG_CONFIRMPASSWORD, &values, hosted);
  if (!hosted) ZeroAndFree(values.password);  // a hosted dialog frees its own copy
  if (result != kDialogConfirmed) return 0;
  EndProtection(instance);
  return 1;
}

int MakeReadOnly(HWND window, CEditorInstance* instance) {
  // A protected document with a password must be lifted first; otherwise this switch would be a
  // way past the password.
  if (IsProtected(instance) && instance->protection_password != nullptr) return 0;
  instance->behaviour_options = (instance->behaviour_options & ~kBehaviourProtected) | kBehaviourReadOnly;
  LoseCaret(window);
  return 1;
}

bool ShowsEditableRegions(const CEditorInstance* instance) {
  const RangeFieldList* regions = instance->range_fields[kEditableRegionKind];
  return regions != nullptr && regions->count > 0;
}

}  // namespace

int CheckDocumentPassword(HWND window, int host_mode, const WCHAR* offered, const WCHAR* kept, uint16_t permissions) {
  if (offered == nullptr || kept == nullptr) return 0;
  // The host's own check comes before the filter's, so it wins if both bits are set. It is asked
  // only in host modes 1, 3 and 4, and any answer but 1 refuses.
  if ((permissions & kHostPassword) != 0) {
    if (host_mode != 1 && host_mode != 3 && host_mode != 4) return 0;
    return NotifyOwnerOfWindow(window, kVerifyPassword, reinterpret_cast<WPARAM>(offered),
                               reinterpret_cast<LPARAM>(kept)) == 1
               ? 1
               : 0;
  }
  if ((permissions & kFilterPassword) != 0) return VerifyStoredPassword(offered, kept);
  return CompareWideText(offered, kept) == 0 ? 1 : 0;
}

namespace {

// Runs a change of the protection state and queues what it changed for the host.
template <typename Change>
int ChangeProtection(HWND window, CEditorInstance* instance, Change change) {
  // The three values are taken before the change runs, since the notices come from comparing them
  // with the state afterwards. Lifting protection that forbade copying turns CanCopy from false to
  // true and queues one notice.
  const bool could_copy = CanCopy(instance);
  const bool was_editable = WholeDocumentEditable(instance);
  const uint32_t old_state = instance->behaviour_options & kProtectionBits;
  const int result = change(old_state);
  if (could_copy != CanCopy(instance)) QueueNotification(instance, QDN_CANCOPYCHANGED, 0, 0);
  // Paste, undo and redo depend on the same condition here, so their notices go out together.
  if (was_editable != WholeDocumentEditable(instance)) {
    QueueNotification(instance, QDN_CANPASTECHANGED, 0, 0);
    QueueNotification(instance, QDN_CANUNDOCHANGED, 0, 0);
    QueueNotification(instance, QDN_CANREDOCHANGED, 0, 0);
  }
  const uint32_t new_state = instance->behaviour_options & kProtectionBits;
  if (old_state != new_state) {
    QueueNotification(instance, QDN_PROTECTIONCHANGED, 0, 0);
    // A read-only document's objects take no mouse at all.
    if ((new_state & kBehaviourReadOnly) && !(old_state & kBehaviourReadOnly)) DisableObjectWindows(window);
    // Undoes the disabling when read-only ends, whether the document becomes editable or
    // protected.
    if ((old_state & kBehaviourReadOnly) && !(new_state & kBehaviourReadOnly)) EnableObjectWindows(window);
    // Objects outside editable text stay where they are while the regions are in force.
    if ((new_state & kBehaviourProtected) && (instance->allowed_operations & kRegionsInForce)) {
      (void)LockObjectWindows(window, instance);
    } else if (new_state == 0) {
      (void)UnlockObjectWindows(window, instance);
    }
  }
  return result;
}

}  // namespace

int SetDocumentProtection(HWND window, CEditorInstance* instance, uint32_t flags, const WCHAR* password, bool force,
                          bool hosted) {
  return ChangeProtection(window, instance, [&](uint32_t old_state) {
    // The flags are tried in the order read-only, protect, lift, and a state already in force is
    // passed over. A read-only document given both the read-only and the lift flag is therefore
    // lifted. The first branch taken decides the answer; 0 means no branch applied.
    if ((flags & kProtectReadOnly) != 0 && !IsReadOnly(instance)) return MakeReadOnly(window, instance);
    if ((flags & kProtect) != 0 && !IsProtected(instance)) return Protect(window, instance, flags, password, hosted);
    if ((flags & kProtectLift) != 0 && old_state != 0) {
      const int lifted = Lift(window, instance, password, force, hosted);
      // Headers and footers that a load protected along with the document end with it.
      if (lifted == 1) BroadcastToHeaderFooters(window, instance, QDM_SETPROTECTION, kProtectLift, 0);
      return lifted;
    }
    return 0;
  });
}

// For a password already in its stored form: it is copied as it is, and allowed_operations is left
// alone. The caller must have set the bits that tell CheckDocumentPassword how to compare it.
int ProtectWithStoredPassword(HWND window, CEditorInstance* instance, const WCHAR* stored) {
  return ChangeProtection(window, instance, [&](uint32_t) {
    DiscardPassword(instance);
    if (stored != nullptr && *stored != 0) instance->protection_password = GlobalText(stored);
    instance->behaviour_options = (instance->behaviour_options & ~kBehaviourReadOnly) | kBehaviourProtected;
    if ((instance->allowed_operations & kRegionsInForce) != 0) LoseCaret(window);
    return 1;
  });
}

LRESULT HandleSetProtection(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const auto flags = static_cast<uint32_t>(wparam & 0xFFFF);
  const bool hosted = ((wparam >> 16) & 0xFFFF) == 1;
  // The message cannot force a lift: a kept password has to be matched or confirmed in the dialog.
  const int result =
      SetDocumentProtection(window, instance, flags, reinterpret_cast<const WCHAR*>(lparam), false, hosted);
  // The redraw is needed only when the state changed and the document has editable regions to
  // show.
  if (result == 1 && ShowsEditableRegions(instance)) (void)RedrawControl(window, nullptr, instance);
  return result;
}

}  // namespace qd
