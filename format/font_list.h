// The selection's font list and the operations on it: a window's scratch list of LOGFONTW
// records (one per distinct font of the selection) that one character-format operation
// loads, changes and applies; the font enumeration with its one-letter commands; the 18
// standard sizes.
//
// What stays true: the list exists only while one character-format operation (or one
// ValidateLogFonts) runs; its count is instance->selection_font_count and its records sit in
// the movable block instance->selection_font_list. Every operation that measures borrows the
// formatting information context (twips at zoom 100) and gives it back before returning, so
// heights are twips, negative for a character height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

inline constexpr int kStandardSizeCount = 18;
inline constexpr int kStandardSizes[kStandardSizeCount] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 36, 48, 60, 72, 84, 96};

// The names or sizes an enumeration collects for a list: each string once, in order of
// first appearance.
struct FaceNameList {
  std::vector<std::u16string> items;
  void Add(const std::u16string& text);
};

#pragma pack(push, 1)
// The request and answer of one enumeration through FM_EnumFunc.
struct FontQuery {
  int32_t command;          // 'e', 'g', 'h', 'i', 'j', 'l', 'm', 'n', 'o', 'p'
  uint8_t reserved0[4];
  HDC dc;
  uint16_t filter;          // font option bits 1, 2, 4; 0 accepts every font
  uint8_t reserved1[2];
  int32_t cell_height;      // 'j' by cell height, else 0
  int32_t best_cell_height;
  int32_t requested;        // character height in twips
  int32_t answer;
  WCHAR face[32];           // 'i'
  uint8_t pitch_and_family;
  uint8_t charset;
  uint8_t reserved2[2];
  int32_t scalable;         // 'n'
  uint8_t reserved3[4];
  HWND combo;               // 'l', 'm'
  FaceNameList* strings;    // 'o', 'p'
};
#pragma pack(pop)
static_assert(sizeof(FontQuery) == 128);
static_assert(offsetof(FontQuery, dc) == 8 && offsetof(FontQuery, filter) == 16 &&
              offsetof(FontQuery, cell_height) == 20 && offsetof(FontQuery, best_cell_height) == 24 &&
              offsetof(FontQuery, requested) == 28 && offsetof(FontQuery, answer) == 32 &&
              offsetof(FontQuery, face) == 36 && offsetof(FontQuery, pitch_and_family) == 100 &&
              offsetof(FontQuery, charset) == 101 && offsetof(FontQuery, scalable) == 104 &&
              offsetof(FontQuery, combo) == 112 && offsetof(FontQuery, strings) == 120);

// A query for one command, answer and charset preset as the callers of each command do.
FontQuery MakeFontQuery(int command, uint16_t filter);

// Enumerates the face (null: every face) in the charset with FM_EnumFunc; 0 means found.
int EnumerateFonts(HDC dc, const WCHAR* face, uint8_t charset, FontQuery* query);

// Font list operations.
enum FontListOperation {
  kFontListStepSize = 1,
  kFontListValidate = 2,
  kFontListReadAttributes = 4,
  kFontListCopyOut = 5,
  kFontListFree = 7,
  kFontListApplyAttributes = 8,
  kFontListAppend = 9,
  kFontListLoadString = 10,
  kFontListCommonFaceAndSize = 11,
  kFontListSetFace = 12,
  kFontListSetEscapement = 14,
  kFontListFaceNames = 18,
  kFontListFaceSizes = 19,
  kFontListCount = 20,
  kFontListSetCharset = 29,
  kFontListPapers = 33,
};

// The one dispatcher of the font list operations; 0 for an unknown operation.
int64_t FontListService(CEditorInstance* instance, int operation, int64_t value, void* pointer);

// The operations themselves, on a locked list.
int StepFontListSize(HDC dc, LOGFONTW* fonts, int count, int64_t direction);
void SetFontListFace(HDC dc, LOGFONTW* fonts, int count, int32_t size, const WCHAR* face, uint16_t filter);
int32_t GetCommonFaceAndSize(HDC dc, const LOGFONTW* fonts, int count, WCHAR* face);
int SetFontListCharset(HDC dc, LOGFONTW* fonts, int count, uint8_t charset);
// Zeroes each face name after its terminator, so that equal fonts compare equal byte for byte.
void ClearFaceNamePadding(LOGFONTW* fonts, int count);

// Copies at most 32 characters and zero-fills the rest after the first terminator; 1 when
// the source ended within 32 characters, else 0 (the destination then has no terminator).
int CopyFaceName(WCHAR* destination, const WCHAR* source);

}  // namespace qd

QDWIN_BEGIN_DECLS
// The enumeration callback of the font list (lParam: a FontQuery); 0 stops, 1 goes on.
QD_EXPORT int CALLBACK FM_EnumFunc(const LOGFONTW* logfont, const TEXTMETRICW* metrics, DWORD font_type,
                                   LPARAM query);
QDWIN_END_DECLS
