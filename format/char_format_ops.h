// Character formats over the selection: the common format and its answers for mixed values,
// the loading of the selection's fonts into the window's font list, the application of a
// change to every run of the selection, the text-fits check and the document's maximum
// character extents.
//
// What stays true: a change never edits an interned font; the selection's fonts are copied
// into the font list, changed there, and every run then receives the font interned from its
// entry. RunFontIndexes hold one 1-based list index per run of the selection, in the order
// in which the apply walk meets the runs.
#pragma once

#include <cstdint>
#include <vector>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "qdwin/gdi_text.h"

namespace qd {

struct CTextBlock;
struct StyleNode;

inline constexpr ErrorCode kFontListAllocFailed = 0x11C5;
inline constexpr ErrorCode kFontListLockFailed = 0x21C5;
inline constexpr ErrorCode kRunsLockFailed = 0x31C8;
inline constexpr ErrorCode kUnknownFontId = 0x31C9;
inline constexpr ErrorCode kFontListAppendFailed = 0x31C6;
inline constexpr ErrorCode kExtentsRunsLockFailed = 0x2141;

inline constexpr int kTextDoesNotFit = 10;  // status of ApplyCharFormat: nothing applied

inline constexpr uint32_t kBehaviourCharFormatsChanged = 0x400;
inline constexpr uint32_t kBehaviourNoFitMessage = 0x10;
inline constexpr uint32_t kBehaviourTypingFormatSet = 0x2000;

struct ExtentsRecord {
  int32_t x;
  int32_t y;
};

// The values of one change; each at its not-set marker leaves the attribute alone.
struct CharChange {
  int16_t baseline = static_cast<int16_t>(0x8000);
  uint32_t colors[2] = {0x80000000, 0x80000000};
  uint16_t language = 0xFFFF;
  uint32_t effects = 0;
  int16_t spacing = static_cast<int16_t>(0x8000);
  uint16_t scaling = 0xFFFF;
  StyleNode* style = nullptr;
};

// The common attributes of the selection (flags 1: the whole document).
struct CharFormatAnswer {
  uint32_t colors[2];
  StyleNode* style;
  int16_t baseline;
  uint16_t language;
  uint32_t effects;  // read form: a bit survives only when every run has it
  int16_t spacing;
  uint16_t scaling;
};
void GetSelectionCharFormat(const CEditorInstance* instance, uint32_t flags, CharFormatAnswer* answer);

// The combined value of two baselines or spacings that may differ.
int16_t CombineSigned(int16_t so_far, int16_t value);

// The runs first .. last (1-based) of one piece of the selection.
void GetPieceRunRange(const CTextBlock* block, uint16_t from, uint16_t to, bool at_paragraph_start,
                      bool empty_selection, uint16_t* first, uint16_t* last);

// Fills the window's font list with the selection's fonts and the indexes of its runs.
[[nodiscard]] ErrorCode LoadSelectionFonts(CEditorInstance* instance, std::vector<uint16_t>* indexes);

// Applies the change with the window's font list: 2 applied, 0 not (*code says why).
int ApplyFontListToSelection(HWND window, CEditorInstance* instance, HDC dc, std::vector<uint16_t>* indexes,
                             const CharChange& change, ExtentsRecord* extents, ErrorCode* code);
// 0, kTextDoesNotFit or an error code.
[[nodiscard]] ErrorCode ApplyCharFormat(HWND window, CEditorInstance* instance, HDC dc, uint16_t* indexes, int count,
                                        const LOGFONTW* fonts, const CharChange& change, ExtentsRecord* extents,
                                        const ExtentsRecord* font_extents);

// True when the text does not fit; with extents the in-out record takes them (converted to
// window pixels when the control does not scroll).
bool CheckTextFitsPage(HWND window, CEditorInstance* instance, HDC dc, const ExtentsRecord* extents,
                       ExtentsRecord* in_out);
// The widest character and tallest line of the document (measured again when stale).
[[nodiscard]] ErrorCode GetMaxCharExtents(CEditorInstance* instance, ExtentsRecord* extents, int32_t* max_ascent);

// Interns {height, weight, the face} at 100 percent; 0 on any failure.
int16_t InternFontByName(int32_t height, int32_t weight, const WCHAR* face);

// Re-checks every font of the document against the device and applies them to every run:
// 2 done, else 0.
LRESULT ValidateDocumentFonts(HWND window, CEditorInstance* instance, LPARAM extents);

// The attribute field of a CharFormatRecord that stands for the list's attributes: value
// bits and, for every attribute that does not differ, its given bit, so that a replay also
// removes attributes.
int32_t AttributeRequestFromWord(uint16_t word);

}  // namespace qd
