// Replacing the picture of the selected image (or signature field) in place: the object
// keeps its id, place and scale and takes the new picture's size.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The picture comes from the load record's file or data when given, else from the clipboard
// (WM_PASTE to the image window). 2 when replaced; 0 when the selected object is no image
// (signature fields only with take_signature); else the module's answer (error << 16).
uint32_t ReplaceSelectedPicture(HWND editor, CEditorInstance* instance, const void* load_record, bool take_signature);

}  // namespace qd
