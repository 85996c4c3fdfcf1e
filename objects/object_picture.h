// Pictures of objects that the painters and transfers need: an image window's picture read
// into memory, drawn by the host from that data, and the placeholder of a signature field.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

// The image window's picture in the given format and flags (size first, then data); empty
// when the window gives none. quality and resolution 0: the window's own.
std::vector<uint8_t> ReadImagePicture(HWND image, uint16_t format, uint32_t flags, uint16_t quality = 0,
                                      uint16_t resolution = 0);
// The host draws an image from its own data (QDN_DRAWIMAGEDATA through the owner window):
// wparam the target DC or 0, purpose as the callers number them; the host's first result
// goes to *result. Answers the host's answer, 0 when the picture cannot be read.
LRESULT RenderObjectPicture(HWND owner, HWND image, WPARAM wparam, const RECT& rect, uint16_t purpose,
                            uint64_t* result);
// An image window holding the host's picture of a chart, barcode or drawing (an enhanced
// metafile of w x h device units): into the given image window, or a new hidden one (control
// id 0x8000) under the owner. Null with 0x3B1F when the host gives no picture, 0x3B20 when
// the picture does not load (a window made here is destroyed). option nonzero goes to the
// image window with message 1128.
HWND RenderObjectAsImage(HWND owner, HWND image, int32_t width, int32_t height, uint16_t id, int kind,
                         uintptr_t option, ErrorCode* error);
// Loads the grey placeholder of a signature field of w x h twips into its image window;
// the window's answer.
LRESULT LoadSignaturePlaceholder(HWND image, HDC ic, int32_t width, int32_t height);

}  // namespace qd
