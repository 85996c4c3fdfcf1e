/*
 * Runs a native image through a hidden editor window to get a version with its tracked changes
 * accepted. AcceptAllChangesInData creates the window, then Load, AcceptEveryChange and Save talk
 * to it by messages, in that order, and the first failure ends the chain. The caller's image is
 * replaced only after the save has succeeded.
 */
#include "fields/accept_all_changes.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/editor_window.h"
#include "fields/helper_editor.h"
#include "io/native_image_buffer.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr UINT kAcceptWindowId = 32787;
constexpr uint16_t kLoadCallerVersion = 3405;
constexpr uint16_t kSaveCallerVersion = 1800;
constexpr uint16_t kNativeFormat = 10;
constexpr WORD kTrackedChangeKind = 2;

// The hidden window lives for one call only, whatever road the call takes out.
class HiddenEditor {
 public:
  HiddenEditor(HWND parent, const CEditorInstance* instance) {
    if (CreateHelperEditor(parent, instance, kAcceptWindowId, &window_) != kOk) window_ = nullptr;
  }
  HiddenEditor(const HiddenEditor&) = delete;
  HiddenEditor& operator=(const HiddenEditor&) = delete;
  ~HiddenEditor() {
    if (window_ != nullptr) DestroyControlWindow(window_);
  }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

bool Load(HWND window, const NativeImage& image) {
  const void* bytes = GlobalLock(image.handle);
  if (bytes == nullptr) return false;
  // The request carries only the address of the bytes, so the block stays locked until
  // SendMessageW has returned.
  LoadSaveRequest request{};
  request.caller_version = kLoadCallerVersion;
  request.file = UINT64_MAX;
  request.format = kNativeFormat;
  request.memory = reinterpret_cast<ULONGLONG>(bytes);
  const bool loaded = SendMessageW(window, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)) == 1;
  GlobalUnlock(image.handle);
  return loaded;
}

bool AcceptEveryChange(HWND window) {
  const auto count = static_cast<DWORD>(SendMessageW(window, QDM_GETRANGEFIELDCOUNT, kTrackedChangeKind, 0));
  // Indices start at 1 and are taken from the end, so that accepting a change cannot shift those
  // still to come: 3 changes are accepted as 3, 2, 1. Without changes the loop does not run and
  // the image is simply saved again.
  for (DWORD index = count; index >= 1; --index) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = kTrackedChangeKind;
    info.index = index;
    if (SendMessageW(window, QDM_ACCEPTCHANGE, 1, reinterpret_cast<LPARAM>(&info)) != 1) return false;
  }
  return true;
}

bool Save(HWND window, NativeImage* saved) {
  LoadSaveRequest request{};
  request.caller_version = kSaveCallerVersion;
  request.file = UINT64_MAX;
  request.format = kNativeFormat;
  // The answer 1 alone is not enough: without a block in result there is nothing to hand on.
  if (SendMessageW(window, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)) != 1 || request.result == 0) return false;
  saved->handle = reinterpret_cast<HGLOBAL>(request.result);
  saved->size = static_cast<size_t>(request.size);
  return true;
}

}  // namespace

ErrorCode AcceptAllChangesInData(CEditorInstance* instance, NativeImage* image) {
  // A window that is no hosted control's has no top window: the desktop holds the helper
  // (the image brings its own fonts and styles).
  HWND top = instance->top_control_window;
  HiddenEditor editor(top != nullptr ? top : GetDesktopWindow(), instance);
  NativeImage accepted;
  if (editor.get() == nullptr || !Load(editor.get(), *image) || !AcceptEveryChange(editor.get()) ||
      !Save(editor.get(), &accepted)) {
    return kErrorAcceptAllFailed;
  }
  // From here on no step can fail, so the old block can go; the new one passes to the caller.
  GlobalFree(image->handle);
  *image = accepted;
  return kOk;
}

}  // namespace qd
