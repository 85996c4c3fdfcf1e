/*
 * Turns a mouse area into a resource number and loads that cursor from the core module; number 0
 * ends the call with null before any load is tried.
 */
#include "core/area_cursors.h"

#include "core/module_state.h"
#include "qdwin/windows.h"

namespace qd {

int CursorResourceForArea(WPARAM area) {
  switch (area) {
    case 2: return 1;   // selection band
    case 3: return 2;   // table column border
    case 6: return 3;   // table column-selection zone
    case 16: return 4;
    case 17: return 5;
    default: return 0;
  }
}

HCURSOR GetCursorForArea(WPARAM area) {
  const int resource = CursorResourceForArea(area);
  if (resource == 0) return nullptr;
  return LoadCursorW(GetModuleInstance(), MAKEINTRESOURCEW(resource));
}

}  // namespace qd
