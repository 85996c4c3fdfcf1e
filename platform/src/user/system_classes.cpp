// Registration of the system classes, once per process, before the first class lookup.
#include "user/system_classes.h"

#include <mutex>

#include "qdwin/kernel.h"

namespace qdwin::user {
namespace {

// Describes each class as one table row, turns the rows into WNDCLASSEXW records and registers
// them. EnsureSystemClasses is the gate to that work, and InitCommonControlsEx is a public way
// through it.
struct SystemClass {
  LPCWSTR name;
  WNDPROC procedure;
  int window_extra;
  UINT style;
  LPCWSTR cursor;
};

void RegisterAll() {
  // The control rows must reserve kControlSlotBytes, because ControlStateFor writes its record
  // pointer at offset 0 of the extra bytes. Both list box names share one procedure and differ in
  // style.
  const SystemClass classes[] = {
      {WC_DIALOG, DialogClassProc, DLGWINDOWEXTRA + 2, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
      {u"Button", ButtonProc, kControlSlotBytes, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, IDC_ARROW},
      {u"Edit", EditProc, kControlSlotBytes, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM},
      {u"Static", StaticProc, kControlSlotBytes, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
      {u"ListBox", ListBoxProc, kControlSlotBytes, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
      {u"ComboLBox", ListBoxProc, kControlSlotBytes, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
      {u"ComboBox", ComboBoxProc, kControlSlotBytes, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
      {u"ScrollBar", ScrollBarProc, kControlSlotBytes, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
      {WC_TABCONTROLW, TabControlProc, kControlSlotBytes, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
      {UPDOWN_CLASSW, UpDownProc, kControlSlotBytes, CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
      {MONTHCAL_CLASSW, MonthCalendarProc, kControlSlotBytes, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
  };
  for (const SystemClass& c : classes) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = c.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = c.procedure;
    wc.cbWndExtra = c.window_extra;
    wc.hCursor = LoadCursorW(nullptr, c.cursor);
    wc.lpszClassName = c.name;
    (void)RegisterClassExW(&wc);
  }
}

}  // namespace

// Threads that arrive during the first call wait until all rows are done. Nothing reached from
// RegisterAll may call this again, since re-entering call_once on the same flag deadlocks.
void EnsureSystemClasses() {
  static std::once_flag once;
  std::call_once(once, RegisterAll);
}

}  // namespace qdwin::user

QDWIN_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
  // The size check rejects a structure of another layout; the requested set of classes is not
  // consulted, as one call registers the whole table.
  if (classes == nullptr || classes->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  qdwin::user::EnsureSystemClasses();
  return TRUE;
}
