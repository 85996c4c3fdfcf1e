// Drawing attributes of a DC: ROP2, stretch mode, polygon fill mode and the brush origin.
#include "gdi/device_context.h"
#include "gdi/metafile_recorder.h"

using namespace qdwin::gdi;

QDWIN_API int SetROP2(HDC hdc, int rop2) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return ExchangeRecorded(*dc, EMR_SETROP2, &DcState::rop2, rop2);
}

QDWIN_API int GetROP2(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.rop2 : 0;
}

QDWIN_API int SetStretchBltMode(HDC hdc, int mode) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return ExchangeRecorded(*dc, EMR_SETSTRETCHBLTMODE, &DcState::stretch_mode, mode);
}

QDWIN_API int GetStretchBltMode(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.stretch_mode : 0;
}

QDWIN_API int SetPolyFillMode(HDC hdc, int mode) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  return ExchangeRecorded(*dc, EMR_SETPOLYFILLMODE, &DcState::poly_fill_mode, mode);
}

QDWIN_API int GetPolyFillMode(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.poly_fill_mode : 0;
}

QDWIN_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.brush_org;
  const LONG params[2] = {x, y};
  Record(*dc, EMR_SETBRUSHORGEX, params, sizeof params);
  dc->state.brush_org = POINT{x, y};
  return TRUE;
}

QDWIN_API BOOL GetBrushOrgEx(HDC hdc, LPPOINT point) {
  const DeviceContext* dc = LookupDC(hdc);
  if (!dc || !point) return FALSE;
  *point = dc->state.brush_org;
  return TRUE;
}

QDWIN_API BOOL GdiFlush(void) { return TRUE; }
