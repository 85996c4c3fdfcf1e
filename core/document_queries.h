// The document queries of the query family: text and lengths, characters, lines, paragraphs,
// list numbers, words and line edges, the caret location and the editing areas.
//
// Lines and paragraphs are read from the blocks' line tables as they stand; values that only
// the line layout gives (line boxes, baselines, pages, text extents) answer 0 until it exists.
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"

namespace qd {

// Handles a document query; false when the message is not one of them. *error receives the
// error the message produced.
bool HandleDocumentQuery(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                         LRESULT* result, ErrorCode* error);

int32_t GetDocumentLineCount(const CEditorInstance* instance);
// The 1-based document line holding the position.
int32_t LineFromPosition(const CEditorInstance* instance, int32_t position);
// The document position of the 0-based line's first character; -1 when there is no such line.
int32_t LineStartPosition(const CEditorInstance* instance, int32_t line_index);
// The QDM_TESTLINEEDGES answer for two positions.
uint32_t TestLineEdges(const CEditorInstance* instance, int32_t a, int32_t b);
// QDM_GETRAWTEXT: copies at most capacity - 1 stored characters and a terminator; capacity 0
// copies nothing and answers the size a whole copy needs.
int32_t GetRawText(const CEditorInstance* instance, WCHAR* buffer, int32_t capacity);

}  // namespace qd
