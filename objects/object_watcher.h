// Watching object windows. The watcher module is never loaded: the internal watcher serves
// every host mode, keeping the window's previous procedure and its WatcherData word in the
// object's list entry (the entry must exist before the watcher is created). Its procedure
// ObjectWindowProc passes every message on to the previous procedure until the object
// windows' own behaviour is built.
//
// The same internal road puts a foreign procedure (the OLE object module's) in front of an
// editor window: the foreign procedure sees the messages it owns first.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

// WatcherData bits (the low word holds the resolution of handles and frames).
constexpr uint32_t kWatchMoveRepaint = 0x10000;
constexpr uint32_t kWatchInnerClient = 0x20000;
constexpr uint32_t kWatchSelected = 0x40000;
constexpr uint32_t kWatchNoDoubleClick = 0x80000;
constexpr uint32_t kWatchEditorPaints = 0x100000;
constexpr uint32_t kWatchImage = 0x200000;
constexpr uint32_t kWatchParentCapture = 0x400000;
constexpr uint32_t kWatchParentFrame = 0x800000;
constexpr uint32_t kWatchObject = 0x1000000;
constexpr uint32_t kWatchSmallHandles = 0x2000000;
constexpr uint32_t kWatchInHeaderFooter = 0x4000000;
constexpr uint32_t kWatchBehindText = 0x8000000;
constexpr uint32_t kWatchMovable = 0x10000000;
constexpr uint32_t kWatchSizeable = 0x20000000;
constexpr uint32_t kWatchSelectable = 0x40000000;
// Second behaviour word: objects behind the text take the mouse like those in front.
constexpr uint32_t kKeepObjectsInFront = 0x4;

// Answers 2 (internal watcher); the error 0 unless the window is no object window.
uintptr_t CreateObjectWatcher(HWND window, uintptr_t procedure, uint32_t data, uint16_t host_mode, ErrorCode* error);
uint32_t ReadObjectWatcherData(HWND window, int code, uint16_t host_mode, ErrorCode* error);
ErrorCode WriteObjectWatcherData(HWND window, int code, uint32_t value, uint16_t host_mode);
ErrorCode DestroyObjectWatcher(HWND window, uintptr_t watcher, uint16_t host_mode);
LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Fetches what ObjectWindowProc will look up for the window ahead of a run of moves.
void PrefetchSavedProcedure(HWND window);

// A foreign procedure in front of an editor window; the value for its window slot, 0 on failure.
uintptr_t SubclassEditorWindow(HWND editor, WNDPROC procedure);
void RemoveEditorSubclass(HWND editor);

}  // namespace qd
