// For tests of the loaded module: a native save with any writer options, since the section
// records are asked for only by file saves whose requests are built elsewhere. The image
// handle becomes the caller's; null on an error, with the code in *error.
#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "io/native_piece_load.h"
#include "io/native_save.h"
#include "qd34.h"
#include "qdwin/kernel.h"

QD_EXPORT HGLOBAL QDTestSaveNative(HWND window, UINT format, DWORD options, DWORD* error) {
  *error = 0;
  HGLOBAL handle = qd::GetInstanceHandle(window);
  auto* instance = handle != nullptr ? static_cast<qd::CEditorInstance*>(GlobalLock(handle)) : nullptr;
  if (instance == nullptr) return nullptr;
  size_t size = 0;
  qd::ErrorCode code = qd::kOk;
  const LRESULT image = qd::SaveNativeDocument(window, instance, static_cast<uint16_t>(format), INVALID_HANDLE_VALUE,
                                               nullptr, nullptr, options, &size, &code);
  GlobalUnlock(handle);
  *error = code;
  return reinterpret_cast<HGLOBAL>(image);
}

// For tests of the loaded module: one bare piece (size bytes) read into a window at a 0-based
// document position; the error code, 0 on success.
QD_EXPORT DWORD QDTestLoadNativePiece(HWND window, const void* piece, size_t size, INT position) {
  qd::NativeCursor cursor = qd::MakeNativeCursor(piece, size);
  return qd::LoadNativePieceIntoWindow(window, &cursor, position);
}
