// Picture data as a data: URI: the media type told by the data's own signature, and
// base64. SVG text is read as UTF-8 or UTF-16 (by its byte-order mark or its first
// character) and embedded as UTF-8; trailing zero bytes of a zero-filled buffer are not
// part of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text_buffer.h"

namespace qdsvg {

enum class PictureFormat { Unknown, Png, Jpeg, Gif, Bmp, Webp, Svg, EnhancedMetafile };

PictureFormat SniffPictureFormat(const BYTE* data, size_t size);
const char* MediaType(PictureFormat format);
// SVG text as UTF-8, or nothing when the bytes do not start like XML.
std::optional<std::string> SvgTextAsUtf8(const BYTE* data, size_t size);
void AppendBase64(TextBuffer& out, const BYTE* data, size_t size);

}  // namespace qdsvg
