/*
 * Builds a default LOGFONTW, asks GDI whether a face is installed, and has the caller's fonts
 * checked through the one font list that the instance holds. The check appends, validates, copies
 * back and frees, in that order. The copy starts at the first entry of the list, so the list must
 * be empty beforehand for the caller to get its own records back, and whatever it held is gone
 * afterwards.
 */
#include "format/default_font.h"

#include <cstring>

#include "core/editor_instance.h"
#include "format/font_list.h"
#include "qdwin/gdi.h"

namespace qd {
namespace {

constexpr const WCHAR* kVariableFace = u"Arial";
constexpr const WCHAR* kFixedFace = u"Courier New";

// Cuts the name at 31 characters and zeroes the rest, so the field is always terminated.
void CopyFace(WCHAR* destination, const WCHAR* face) {
  int i = 0;
  for (; face[i] != 0 && i < LF_FACESIZE - 1; ++i) destination[i] = face[i];
  for (; i < LF_FACESIZE; ++i) destination[i] = 0;
}

int CALLBACK StopAtFirstFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero ends the enumeration, as one hit settles the question.
  return 0;
}

}  // namespace

void GetDefaultLogFont(HWND window, bool fixed_pitch, LOGFONTW* font) {
  std::memset(font, 0, sizeof(LOGFONTW));
  BYTE charset = DEFAULT_CHARSET;
  if (HDC dc = GetDC(window)) {
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int system_charset = GetTextCharset(dc);
    if (system_charset >= 0) charset = static_cast<BYTE>(system_charset);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(window, dc);
  }
  // Negative asks GDI for character height without internal leading; in twips, 240 / 20 is 12
  // points.
  font->lfHeight = -240;
  font->lfWeight = FW_NORMAL;
  font->lfCharSet = charset;
  font->lfQuality = PROOF_QUALITY;
  font->lfPitchAndFamily = fixed_pitch ? FIXED_PITCH : VARIABLE_PITCH;
  // Any other charset leaves the face to the system.
  if (charset == ANSI_CHARSET || charset == DEFAULT_CHARSET) CopyFace(font->lfFaceName, fixed_pitch ? kFixedFace : kVariableFace);
}

bool IsFaceInstalled(const WCHAR* face) {
  if (face == nullptr || face[0] == 0) return false;
  HDC dc = GetDC(nullptr);
  if (!dc) return false;
  LOGFONTW query = {};
  // With this charset GDI matches the face in every charset it supports.
  query.lfCharSet = DEFAULT_CHARSET;
  CopyFace(query.lfFaceName, face);
  bool found = false;
  EnumFontFamiliesExW(dc, &query, StopAtFirstFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

bool ValidateLogFonts(CEditorInstance* instance, int count, LOGFONTW* fonts, ErrorCode* code) {
  ErrorCode unused = kOk;
  if (code == nullptr) code = &unused;
  *code = kOk;
  if (count <= 0) return false;
  if (FontListService(instance, kFontListAppend, count, fonts) == 0) {
    *code = kValidateAppendFailed;
    (void)FontListService(instance, kFontListFree, 0, nullptr);
    return false;
  }
  // The result is kept until after the copy, because the records are copied back even when
  // validation returned 0.
  const int64_t validated = FontListService(instance, kFontListValidate, 0, nullptr);
  if (FontListService(instance, kFontListCopyOut, count, fonts) == 0) *code = kValidateCopyBackFailed;
  else if (validated == 0) *code = kValidateFailed;
  (void)FontListService(instance, kFontListFree, 0, nullptr);
  return validated == 2;
}

}  // namespace qd
