// Host-drawn objects (charts, barcodes, drawings) on the clipboard: the private object data
// ("QD Object Format": the 92-byte object transfer record followed by the host's data), the
// paste code it offers, and pasting it as a new object or into the selected one.
#pragma once

#include <cstdint>

#include "qdwin/ole.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Pasted copies of positioned objects land this far right of and below their source.
constexpr int32_t kPastedObjectOffset = 200;

// A new block with the selected host object's private data; null (id 0) when nothing is
// selected, the host has no data (size 0) or refuses to fill it.
HGLOBAL CopyHostObjectData(HWND editor, CEditorInstance* instance, uint16_t* id, int* kind, uint32_t* size);
// Puts the selected host object's private data on the clipboard; 1 when placed, 0 when there
// is none, else error << 16.
uint32_t CopySelectedHostObject(HWND editor, CEditorInstance* instance);
// Copies the selected (or active) image or signature field: the image module places its
// picture and the object's record (kind 10 for a signature field). 1 when placed, else 0.
uint32_t CopySelectedPicture(HWND editor, CEditorInstance* instance);
// The paste code private object data offers for the paste code (1, 3 and 4 only): 10 a chart
// (codes 1 and 3), 11 a barcode, 12 a drawing; 0 otherwise.
uint16_t CanPastePrivateObjectFormat(HWND editor, const CEditorInstance* instance, IDataObject* data,
                                     uint16_t paste_code);
// Pastes the private data: into the selected object of the same kind, or as a new object when
// none is selected. 2 when something was taken, else error << 16; *in_text when the new
// object went into the text as a character, *new_id its id (0 none).
uint32_t PasteObjectsFromPrivateFormat(HWND editor, CEditorInstance* instance, bool* in_text, uint16_t* new_id);
// Pastes native data ("QD32 Format") into the selected text frame, or as a new text frame
// after the private record when nothing is selected. 2 when something was taken, else
// error << 16 (QDERR_FRAME_PASTE_REFUSED for a frame that refused the data).
uint32_t PasteObject(HWND editor, CEditorInstance* instance, bool* in_text, uint16_t* new_id);
// Pastes the picture of the data object (null: the clipboard) into the selected image or
// signature field, or as a new image after the private record (a paragraph-anchored image
// without one). Results as above; *new_id is 0 when the selected object took the picture.
uint32_t PasteImage(HWND editor, CEditorInstance* instance, IDataObject* data, bool* in_text, uint16_t* new_id);

}  // namespace qd
