// Inserting footnotes and keeping their reference numbers in order.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct NativeReadContext;
struct RangeFieldList;

// (id << 16) | 2 inserted, 1 refused, 0 failed with *error.
uint32_t InsertFootnote(HWND window, CEditorInstance* instance, const WCHAR* text, ErrorCode* error);
// Adds the entry and puts its text (native piece or plain text) into the text window; the
// answer of AddRangeField. *text_failed when the text did not reach the text window.
uint32_t AddFootnoteEntry(RangeFieldList* list, HWND window, CEditorInstance* instance, RangeFieldInfo* info,
                          const void* native, size_t native_size, const WCHAR* plain, bool* text_failed,
                          ErrorCode* error, const NativeReadContext* read = nullptr);
// Rewrites the reference numbers from renumber-from on; whether one was rewritten.
bool RenumberFootnoteReferences(HWND window, CEditorInstance* instance);

}  // namespace qd
