// The formatting device of an editor window: the display, the default printer, or a printer
// named by an atom of the process's atom table.
//
// Every holder of a value of 3 or more owns one reference to its atom; DuplicateDeviceAtom
// makes a further reference for a new holder and ReleaseDeviceAtom gives one back. Device
// strings from the host are only ever read: they are split in private copies.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/gdi.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

enum FormattingDeviceKind : uint16_t {
  kDeviceDisplay = 1,
  kDeviceDefaultPrinter = 2,
  kDeviceFirstPrinterAtom = 3,
};

constexpr int kDeviceNameLength = 255;                       // characters of a device string
constexpr int kDeviceNameCapacity = kDeviceNameLength + 1;  // with its terminator

// A value that names no device (0) stands for the default printer.
[[nodiscard]] uint16_t NormalizeDeviceValue(uint16_t value);

// A further reference for a new holder: values below 3 unchanged; for an atom the same atom
// (its name added again), or `fallback` when that fails.
[[nodiscard]] uint16_t DuplicateDeviceAtom(uint16_t value, uint16_t fallback);

// Lets a value go: deletes one reference when it is an atom. Values below 3 hold nothing.
void ReleaseDeviceAtom(uint16_t value);

// The printer name (and driver and port) an atom value stands for; 0 characters when none.
UINT GetDeviceAtomName(uint16_t value, WCHAR* buffer, int capacity);

// The profile's "windows"/"device" value (printer, driver, port); its length.
DWORD GetDefaultPrinterString(WCHAR* buffer, DWORD capacity);

// Splits "name, driver, port" into three buffers of kDeviceNameCapacity characters; a null
// driver buffer discards the driver, a third comma restarts the port. Blanks after a comma
// are skipped. Answers 0.
int ParseDeviceString(const WCHAR* device, WCHAR* name, WCHAR* driver, WCHAR* port);

// A DC (information_context 0) or information context (1) for "name, driver, port"; null or
// empty means the default printer. Null when the device cannot be opened.
[[nodiscard]] HDC CreateDeviceFromString(const WCHAR* device, int information_context);

// Sets the window's device: 0 on error (written to *error, device unchanged), 1 unchanged,
// 2 changed. Kind 0, kind 3 without a name and kinds above 3 change nothing.
int SetFormattingDevice(CEditorInstance* instance, int64_t kind, const WCHAR* printer_name, ErrorCode* error);

}  // namespace qd
