// The text state of a DC: colours, background mode, alignment and character extra. The text
// layer reads them; they are here because SaveDC and the metafile recorder own DC state.
// Character extra has no Windows record; it is recorded as kEmrSetTextCharacterExtra.
#include "gdi/device_context.h"
#include "gdi/metafile_format.h"
#include "gdi/metafile_recorder.h"

using namespace qdwin::gdi;

QDWIN_API COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  RecordValue(*dc, EMR_SETTEXTCOLOR, color);
  const COLORREF old = dc->state.text_color;
  dc->state.text_color = color & 0x00FFFFFF;
  return old;
}

QDWIN_API COLORREF GetTextColor(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.text_color : CLR_INVALID;
}

QDWIN_API COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  RecordValue(*dc, EMR_SETBKCOLOR, color);
  const COLORREF old = dc->state.bk_color;
  dc->state.bk_color = color & 0x00FFFFFF;
  return old;
}

QDWIN_API COLORREF GetBkColor(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.bk_color : CLR_INVALID;
}

QDWIN_API int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || (mode != 1 && mode != 2)) return 0;  // TRANSPARENT, OPAQUE
  return ExchangeRecorded(*dc, EMR_SETBKMODE, &DcState::bk_mode, mode);
}

QDWIN_API int GetBkMode(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.bk_mode : 0;
}

QDWIN_API UINT SetTextAlign(HDC hdc, UINT align) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return GDI_ERROR;
  RecordValue(*dc, EMR_SETTEXTALIGN, align);
  const UINT old = dc->state.text_align;
  dc->state.text_align = align;
  return old;
}

QDWIN_API UINT GetTextAlign(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.text_align : GDI_ERROR;
}

QDWIN_API int SetTextCharacterExtra(HDC hdc, int extra) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return static_cast<int>(0x80000000u);
  RecordValue(*dc, kEmrSetTextCharacterExtra, static_cast<DWORD>(extra));
  const int old = dc->state.char_extra;
  dc->state.char_extra = extra;
  return old;
}

QDWIN_API int GetTextCharacterExtra(HDC hdc) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.char_extra : static_cast<int>(0x80000000u);
}

QDWIN_API BOOL SetTextJustification(HDC hdc, int extra, int breaks) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  const LONG params[2] = {extra, breaks};
  Record(*dc, EMR_SETTEXTJUSTIFICATION, params, sizeof params);
  dc->state.text_justification_extra = extra;
  dc->state.text_justification_breaks = breaks;
  return TRUE;
}
