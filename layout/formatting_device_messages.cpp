// The formatting-device messages: read and set the window's device, and follow a change of
// the default printer.
//
// A device change that the document's fonts do not survive is undone completely: the window
// gets its previous device (the same atom reference) back and the message answers 0.
#include "layout/formatting_device_messages.h"

#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "layout/formatting_device.h"
#include "layout/formatting_ic_cache.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {

namespace {

LRESULT RedrawOnly(HWND window, CEditorInstance* /*instance*/, LPARAM /*extents*/) {
  InvalidateRect(window, nullptr, TRUE);
  return 2;
}

// Installed once by the character-format code; all editor windows run on one thread.
DocumentFontValidator g_font_validator = RedrawOnly;

// Runs the validator; a thrown failure becomes result 0 with its code.
LRESULT ValidateFonts(HWND window, CEditorInstance* instance, LPARAM extents, ErrorCode* error) {
  try {
    return g_font_validator(window, instance, extents);
  } catch (const ErrorException& failure) {
    *error = failure.code;
    return 0;
  }
}

void CopyToBuffer(const WCHAR* text, WCHAR* buffer, WPARAM capacity) {
  if (!buffer || capacity == 0) return;
  WPARAM i = 0;
  for (; text[i] && i + 1 < capacity; ++i) buffer[i] = text[i];
  buffer[i] = 0;
}

LRESULT GetDevice(CEditorInstance* instance, WPARAM capacity, LPARAM lparam) {
  WCHAR* buffer = reinterpret_cast<WCHAR*>(lparam);
  const uint16_t device = NormalizeDeviceValue(instance->formatting_device);
  if (device == kDeviceDisplay) return 1;
  WCHAR text[kDeviceNameCapacity] = {};
  if (device == kDeviceDefaultPrinter) {
    GetDefaultPrinterString(text, kDeviceNameCapacity);
    CopyToBuffer(text, buffer, capacity);
    return 2;
  }
  if (!buffer) return 0;
  GetDeviceAtomName(device, text, kDeviceNameCapacity);
  CopyToBuffer(text, buffer, capacity);
  return 3;
}

LRESULT SetDevice(HWND window, CEditorInstance* instance, WPARAM kind, LPARAM lparam) {
  if (kind == 4) return 0;
  // The previous device keeps a reference of its own until the change has held.
  const uint16_t previous = DuplicateDeviceAtom(instance->formatting_device, kDeviceDefaultPrinter);
  ErrorCode error = kOk;
  const auto signed_kind = kind > 0xFFFF ? int64_t{0x10000} : static_cast<int64_t>(kind);
  LRESULT result = SetFormattingDevice(instance, signed_kind, reinterpret_cast<const WCHAR*>(lparam), &error);
  if (result == 2 && ValidateFonts(window, instance, 0, &error) != 2) {
    ReleaseDeviceAtom(instance->formatting_device);
    instance->formatting_device = previous;  // the kept reference becomes the window's again
    result = 0;
  } else {
    ReleaseDeviceAtom(previous);
    if (result == 2) QueueNotification(instance, QDN_CHARFORMATCHANGED, 0, 0);
  }
  if (error != kOk) ReportError(window, error);
  return result;
}

LRESULT FollowDefaultPrinter(HWND window, CEditorInstance* instance, LPARAM extents) {
  if (NormalizeDeviceValue(instance->formatting_device) != kDeviceDefaultPrinter) return 0;
  ForgetCachedFormattingDevice();
  ErrorCode error = kOk;
  const LRESULT result = ValidateFonts(window, instance, extents, &error);
  if (error != kOk) ReportError(window, error);
  return result;
}

}  // namespace

void SetDocumentFontValidator(DocumentFontValidator validator) {
  g_font_validator = validator ? validator : RedrawOnly;
}

LRESULT HandleFormattingDeviceMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                      CEditorInstance* instance) {
  switch (message) {
    case QDM_DEFAULTPRINTERCHANGED:
      return FollowDefaultPrinter(window, instance, lparam);
    case QDM_GETFORMATTINGDEVICE:
      return GetDevice(instance, wparam, lparam);
    case QDM_SETFORMATTINGDEVICE:
      return SetDevice(window, instance, wparam, lparam);
    default:
      return 0;
  }
}

}  // namespace qd
