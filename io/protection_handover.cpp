/*
 * Keeps a document's protection through native loads and saves with three objects whose
 * constructors and destructors bracket the operation. LoadSettings is made before the read, so
 * that the stored data is asked for; after a success HandOver takes that data out of the settings
 * and applies it, and the destructor frees what was not taken. PreviousProtection must be made
 * before the load changes the instance, since it copies the state that Restore puts back.
 * SaveSettings lends the instance's locked password to the settings: Wanted is checked first, then
 * Carry, and the object must outlive the writing.
 */
#include "io/protection_handover.h"

#include <cstring>

#include "core/document_protection.h"
#include "core/editor_instance.h"
#include "core/record_initializers.h"
#include "core/stored_protection.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

constexpr uint32_t kSettingsStoredPassword = 0x10000000;
constexpr uint32_t kBehaviourProtected = 0x8;
constexpr WPARAM kProtectFlag = 0x0008;
constexpr ErrorCode kErrorCarryPassword = 4822;  // the writer's "other" failure

void ZeroAndFree(HGLOBAL block) {
  if (void* p = GlobalLock(block)) {
    std::memset(p, 0, GlobalSize(block));
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

// Gives a full copy or null. Each step runs only when the one before succeeded, so a non-null from
// means both blocks are locked; otherwise a copy already allocated is freed again.
HGLOBAL CopyBlock(HGLOBAL block) {
  if (block == nullptr) return nullptr;
  const SIZE_T size = GlobalSize(block);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  void* to = copy != nullptr ? GlobalLock(copy) : nullptr;
  const void* from = to != nullptr ? GlobalLock(block) : nullptr;
  if (from != nullptr) {
    std::memcpy(to, from, size);
    GlobalUnlock(block);
  }
  if (to != nullptr) GlobalUnlock(copy);
  if (from == nullptr && copy != nullptr) {
    GlobalFree(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace

SaveSettings::SaveSettings(CEditorInstance* instance, DocumentSettings* caller) : instance_(instance) {
  if (caller != nullptr) {
    settings_ = caller;
  } else {
    InitFilterSettings(&fallback_);
    settings_ = &fallback_;
  }
}

SaveSettings::~SaveSettings() {
  // text_ is set only by a Carry that succeeded; without one, neither the settings nor the lock
  // count is touched.
  if (text_ == nullptr) return;
  settings_->protection_password = nullptr;  // its previous, empty value
  GlobalUnlock(instance_->protection_password);
}

bool SaveSettings::Wanted() const {
  return instance_->protection_password != nullptr && settings_->protection_password == nullptr;
}

ErrorCode SaveSettings::Carry() {
  // The lock is held until the destructor runs, because the settings point straight into the
  // block.
  text_ = GlobalLock(instance_->protection_password);
  if (text_ == nullptr) return kErrorCarryPassword;
  settings_->protection_password = text_;
  settings_->stored_protection_flags = ProtectionToStoredFlags(instance_->allowed_operations);
  return kOk;
}

// password_ depends on protected_, which is initialised first because the class declares it first.
PreviousProtection::PreviousProtection(const CEditorInstance* instance)
    : protected_((instance->behaviour_options & kBehaviourProtected) != 0),
      permissions_(instance->allowed_operations),
      password_(protected_ ? CopyBlock(instance->protection_password) : nullptr) {}

PreviousProtection::~PreviousProtection() {
  if (password_ != nullptr) ZeroAndFree(password_);
}

void PreviousProtection::Restore(HWND window, CEditorInstance* instance) {
  if (!protected_) return;
  instance->allowed_operations = permissions_;
  const auto* text = password_ != nullptr ? static_cast<const WCHAR*>(GlobalLock(password_)) : nullptr;
  (void)ProtectWithStoredPassword(window, instance, text);
  if (text != nullptr) GlobalUnlock(password_);
}

LoadSettings::LoadSettings(HWND window, const CEditorInstance* instance, DocumentSettings* caller) {
  if (caller != nullptr) {
    settings_ = caller;
    // The control's own top window asks for the stored data, and the caller sees it asked.
    if (instance->top_control_window == window) settings_->settings_flags |= kSettingsStoredPassword;
  } else {
    InitFilterSettings(&fallback_);
    settings_ = &fallback_;
  }
  // Read before the flag is set: a flag already there, from the caller or the top-window case
  // above, gives asked_ false, and the destructor then leaves it set.
  asked_ = (settings_->settings_flags & kSettingsStoredPassword) == 0;
  settings_->settings_flags |= kSettingsStoredPassword;
}

LoadSettings::~LoadSettings() {
  if (asked_) settings_->settings_flags &= ~kSettingsStoredPassword;
  // Consumed by the load: data a failed read left behind is not handed to anyone.
  if (settings_->stored_password_data != nullptr) {
    ZeroAndFree(settings_->stored_password_data);
    settings_->stored_password_data = nullptr;
  }
}

void LoadSettings::HandOver(HWND window, CEditorInstance* instance) {
  HGLOBAL stored = settings_->stored_password_data;
  if (stored == nullptr) return;
  // Ownership moves to this method, so the destructor does not free the block a second time.
  settings_->stored_password_data = nullptr;
  const uint16_t permissions = ProtectionFromStoredFlags(settings_->stored_protection_flags);
  if (const auto* data = static_cast<const WCHAR*>(GlobalLock(stored))) {
    const auto* offered = static_cast<const WCHAR*>(settings_->protection_password);
    // Without an offered password this is false, and the protection goes on.
    const bool opens =
        offered != nullptr && CheckDocumentPassword(window, instance->host_mode, offered, data, permissions) != 0;
    if (!opens) {
      instance->allowed_operations = permissions;
      BroadcastToHeaderFooters(window, instance, QDM_SETALLOWEDOPERATIONS, permissions, 0);
      (void)ProtectWithStoredPassword(window, instance, data);
      BroadcastToHeaderFooters(window, instance, QDM_SETPROTECTION, kProtectFlag, 0);
    }
    GlobalUnlock(stored);
  }
  ZeroAndFree(stored);
}

}  // namespace qd
