// Formatting-device values, their atom references, device strings and setting a window's device.
#include "layout/formatting_device.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/module_state.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"

namespace qd {

namespace {

// 0, 1 and 2 hold no atom. String atoms from AddAtomW start at 0xC000, so they never collide with
// the small kinds.
bool IsPrinterAtom(uint16_t value) { return value >= kDeviceFirstPrinterAtom; }

// Copies at most kDeviceNameLength characters; the result is always terminated.
void CopyDeviceString(const WCHAR* from, WCHAR* to) {
  // The bound leaves room for the terminator, so the target needs kDeviceNameCapacity characters.
  // A null source gives an empty string.
  int i = 0;
  for (; from && from[i] && i < kDeviceNameLength; ++i) to[i] = from[i];
  to[i] = 0;
}

const WCHAR* SkipBlanks(const WCHAR* at) {
  while (*at == u' ') ++at;
  return at;
}

// Copies up to the next comma (or the end) and answers the position of that comma or end.
const WCHAR* CopyPart(const WCHAR* at, WCHAR* to) {
  // Characters beyond kDeviceNameLength are dropped but still walked over, so the answer is the
  // real comma and the next part starts in the right place. With a null target the part is only
  // skipped.
  int n = 0;
  for (; *at && *at != u','; ++at) {
    if (to && n < kDeviceNameLength) to[n++] = *at;
  }
  if (to) to[n] = 0;
  return at;
}

}  // namespace

uint16_t NormalizeDeviceValue(uint16_t value) { return value == 0 ? uint16_t{kDeviceDefaultPrinter} : value; }

uint16_t DuplicateDeviceAtom(uint16_t value, uint16_t fallback) {
  if (!IsPrinterAtom(value)) return value;
  WCHAR name[kDeviceNameCapacity] = {};
  if (GetAtomNameW(value, name, kDeviceNameCapacity) == 0) return fallback;
  // Adding a name already in the table raises its count and gives the same atom, so each holder
  // can later delete its own reference.
  const ATOM added = AddAtomW(name);
  return added != 0 ? added : fallback;
}

void ReleaseDeviceAtom(uint16_t value) {
  if (IsPrinterAtom(value)) DeleteAtom(value);
}

UINT GetDeviceAtomName(uint16_t value, WCHAR* buffer, int capacity) {
  // Terminated before the checks, so a caller with room gets an empty string even when the value
  // is no atom.
  if (capacity > 0) buffer[0] = 0;
  if (!IsPrinterAtom(value) || capacity <= 0) return 0;
  return GetAtomNameW(value, buffer, capacity);
}

DWORD GetDefaultPrinterString(WCHAR* buffer, DWORD capacity) {
  if (capacity == 0) return 0;
  return GetProfileStringW(u"windows", u"device", u"", buffer, capacity);
}

int ParseDeviceString(const WCHAR* device, WCHAR* name, WCHAR* driver, WCHAR* port) {
  name[0] = 0;
  if (driver) driver[0] = 0;
  port[0] = 0;
  if (!device) return 0;
  const WCHAR* at = CopyPart(device, name);
  if (*at != u',') return 0;
  at = CopyPart(SkipBlanks(at + 1), driver);
  // Each further comma starts the port again.
  while (*at == u',') at = CopyPart(SkipBlanks(at + 1), port);
  return 0;
}

HDC CreateDeviceFromString(const WCHAR* device, int information_context) {
  WCHAR copy[kDeviceNameCapacity] = {};
  if (device && device[0]) {
    CopyDeviceString(device, copy);
  } else {
    GetDefaultPrinterString(copy, kDeviceNameCapacity);
  }
  // Unlike ParseDeviceString, the port is all the rest after the second comma.
  WCHAR name[kDeviceNameCapacity] = {};
  WCHAR driver[kDeviceNameCapacity] = {};
  WCHAR port[kDeviceNameCapacity] = {};
  const WCHAR* at = CopyPart(copy, name);
  if (*at == u',') {
    at = CopyPart(SkipBlanks(at + 1), driver);
    // For "A, B, C, D" the port here is "C, D", while ParseDeviceString ends with "D".
    if (*at == u',') CopyDeviceString(SkipBlanks(at + 1), port);
  }
  if (information_context == 1) return CreateICW(driver, name, port, nullptr);
  return CreateDCW(driver, name, port, nullptr);
}

namespace {

// Opens the printer once as a test, then stores its name, and only then touches the instance, so
// both error returns leave the window's device as it was.
int SetNamedPrinter(CEditorInstance* instance, const WCHAR* printer_name, ErrorCode* error) {
  WCHAR name[kDeviceNameCapacity] = {};
  CopyDeviceString(printer_name, name);
  HDC test = CreateDeviceFromString(name, 1);
  if (!test) {
    *error = QDERR_PRINTER_UNAVAILABLE;
    return 0;
  }
  DeleteDC(test);
  const ATOM atom = AddAtomW(name);
  if (atom == 0) {
    *error = QDERR_DEVICE_NAME_NOT_STORED;
    return 0;
  }
  const uint16_t previous = instance->formatting_device;
  // The new reference is taken before the old one is released. When the same printer is set again,
  // the atom's count goes from 1 to 2 and back to 1, so the atom survives and the answer is 1.
  ReleaseDeviceAtom(previous);
  instance->formatting_device = atom;
  return atom != previous ? 2 : 1;
}

}  // namespace

int SetFormattingDevice(CEditorInstance* instance, int64_t kind, const WCHAR* printer_name, ErrorCode* error) {
  *error = kOk;
  if (kind == kDeviceDisplay || kind == kDeviceDefaultPrinter) {
    if (instance->formatting_device == kind) return 1;
    ReleaseDeviceAtom(instance->formatting_device);
    instance->formatting_device = static_cast<uint16_t>(kind);
    return 2;
  }
  // Kind 3 only announces a name; the value stored is the atom made from it, not 3.
  if (kind == kDeviceFirstPrinterAtom && printer_name) return SetNamedPrinter(instance, printer_name, error);
  return 1;
}

}  // namespace qd

QD_EXPORT int QDSetDefaultFormattingDevice(int kind, LPCWSTR printer_name) {
  uint16_t value = 0;
  if (kind == qd::kDeviceDisplay || kind == qd::kDeviceDefaultPrinter) {
    value = static_cast<uint16_t>(kind);
  } else if (kind == qd::kDeviceFirstPrinterAtom && printer_name) {
    WCHAR name[qd::kDeviceNameCapacity] = {};
    qd::CopyDeviceString(printer_name, name);
    value = AddAtomW(name);
  }
  // 0, negative kinds, kinds above 3 and 3 without a name would later pass for atoms.
  if (value == 0) return 0;
  qd::ModuleState& state = qd::GetModuleState();
  // Released only once the new value is known to be good, so a failed call keeps the old default.
  // Unlike SetFormattingDevice, the printer is not opened as a test here.
  qd::ReleaseDeviceAtom(state.default_formatting_device);
  state.default_formatting_device = value;
  return 1;
}
