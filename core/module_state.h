// The process-wide values that module start-up prepares for every editor window.
//
// Set by InitModule when the module is attached, cleared by ShutdownModule; all editor
// windows of a process run on one thread, so nothing here has a lock of its own. The
// critical section created here is the only lock of the component.
#pragma once

#include <cstdint>

#include "qdwin/kernel.h"

namespace qd {

struct ModuleState {
  HINSTANCE instance = nullptr;
  WCHAR decimal_separator = u'.';
  WCHAR thousands_separator = u',';
  uint16_t country_code = 0;
  uint8_t measurement_system = 1;  // 1 metric, 2 inch
  uint32_t single_byte_code_page = 1;
  uint32_t clipboard_formats[4] = {};  // "QD32 Format", RTF, HTML, "QD Object Format"
  CRITICAL_SECTION lock = {};
  uint32_t lock_initialised = 0;
  uint16_t default_formatting_device = 2;  // 1 display, 2 default printer, 3+ printer-name atom
  // Sibling modules loaded on demand by the object code, freed at shut-down in this order.
  HMODULE image_control_module = nullptr;
  HMODULE watcher_module = nullptr;
  HMODULE ole_object_module = nullptr;
  // The in-process clipboard: a native-format image and an object image, with their sizes.
  HGLOBAL clipboard_native_image = nullptr;
  HGLOBAL clipboard_object_image = nullptr;
  uint32_t clipboard_native_size = 0;
  uint32_t clipboard_object_size = 0;
  // The native image that the system clipboard's delayed renderings are made from; a slot
  // of its own, so that the two clipboards never free each other's data.
  HGLOBAL rendering_image = nullptr;
  // Editor windows whose creation succeeded and that are not destroyed yet.
  uint32_t window_count = 0;
};

ModuleState& GetModuleState();

enum ClipboardFormatIndex { kFormatNative = 0, kFormatRtf = 1, kFormatHtml = 2, kFormatObject = 3 };

inline HINSTANCE GetModuleInstance() { return GetModuleState().instance; }
// Unit tests of internal functions run without start-up; they name the module to read
// strings from.
inline void SetModuleInstanceForTesting(HINSTANCE instance) { GetModuleState().instance = instance; }

// The one lock: entered around every dispatched message (re-entrant on the thread).
void EnterComponentLock();
void LeaveComponentLock();

}  // namespace qd
