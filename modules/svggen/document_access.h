// The module's table of live documents and the road every exported call takes to one.
//
// A handle is a tagged value (0xFFFF53.. in its top bits, a generation and a slot), never
// a heap address nor a qdwin handle, so any value can be looked up safely; a deleted
// handle stays dead. The table's own mutex guards it; each document's mutex is held for
// the length of a call on it, and a shared pointer keeps a document alive through a call
// that races its deletion. No C++ exception leaves a call: a failed allocation marks the
// document failed and the call answers FALSE.
#pragma once

#include <memory>
#include <new>

#include "document.h"
#include "qdsvggen.h"

namespace qdsvg {

// The new document's handle, or null when the table cannot take it.
HSVGDOC RegisterDocument(std::unique_ptr<Document> document);
// False when the handle is not a live document.
bool UnregisterDocument(HSVGDOC handle);
std::shared_ptr<Document> FindDocument(HSVGDOC handle);
// Live documents (tests read this to find leaks).
size_t CountDocuments();

// Runs action(document) -> bool on a live document that is still being drawn.
template <typename Action>
BOOL WithDocument(HSVGDOC handle, Action&& action) {
  std::shared_ptr<Document> document = FindDocument(handle);
  if (!document) return FALSE;
  std::lock_guard<std::mutex> lock(document->mutex);
  if (document->failed || document->Finished()) return FALSE;
  try {
    return action(*document) ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    document->failed = true;
    return FALSE;
  } catch (const std::length_error&) {
    document->failed = true;
    return FALSE;
  }
}

// As WithDocument, also after the drawing has ended (for SVG_Close).
template <typename Action>
BOOL WithDocumentAnyState(HSVGDOC handle, Action&& action) {
  std::shared_ptr<Document> document = FindDocument(handle);
  if (!document) return FALSE;
  std::lock_guard<std::mutex> lock(document->mutex);
  if (document->failed) return FALSE;
  try {
    return action(*document) ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    document->failed = true;
    return FALSE;
  } catch (const std::length_error&) {
    document->failed = true;
    return FALSE;
  }
}

}  // namespace qdsvg
