// The footnote text window: a hidden editor window, child of the window that owns the
// footnotes, whose document is every footnote's text in footnote order. Each text begins with
// the window's own reference carrying the same number, then one space; texts are separated by
// one paragraph mark. The operations reach that window through its public messages only.
#pragma once

#include <cstdint>
#include <string>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct NativeReadContext;
struct RangeFieldList;

constexpr UINT kFootnoteWindowId = 32793;
constexpr int kFootnoteRangeKind = 6;

// 1 when both windows exist afterwards.
int CreateFootnoteWindows(RangeFieldList* list, HWND window, CEditorInstance* instance, bool apply_text_style);
void DestroyFootnoteWindowsOf(RangeFieldList* list);
// Start number 1, decimal, no editor.
void ResetFootnoteNumbering(RangeFieldList* list);

// Puts the text of the footnote after the k footnotes before it into the text window: a plain
// text, or a native piece (the saved text behind the reference). 1 or 0.
// read: the context of the image the native piece comes from, or null.
int InsertFootnoteText(RangeFieldList* list, int k, const void* native, size_t native_size, const WCHAR* plain,
                       const NativeReadContext* read = nullptr);
// The text of footnote n leaves the text window with its separator.
void DeleteFootnoteText(RangeFieldList* list, int n);
// In a footnote window: the start of footnote n's reference and the end of footnote m's text.
int GetFootnoteTextRange(HWND text_window, int n, int m, int32_t range[2]);
// Replaces the texts of footnotes first..last by a native image; the answer of the load.
LRESULT SetFootnoteTexts(RangeFieldList* list, int first, int last, HGLOBAL image);
// Footnote n's text without its number as UTF-16 plain text in movable memory (null none).
HGLOBAL GetFootnoteTextData(RangeFieldList* list, int n, size_t* bytes);
// Sends to the editing window, then to the text window; the text window's answer.
LRESULT SendToFootnoteWindows(RangeFieldList* list, UINT message, WPARAM wparam, LPARAM lparam);

// The number shown for the footnote with the 1-based index.
std::u16string FootnoteNumberText(const RangeFieldList& list, int n);

}  // namespace qd
