// Enhanced metafiles as SVG: the records of a metafile played into a document.
//
// The metafile's bytes are checked before anything is drawn: a header record with the
// signature, records that are whole, 4-byte multiples, inside the data and ended by an end
// record; a drawing record whose counts or offsets reach past itself fails the whole
// conversion, so a damaged metafile gives no document rather than part of one. Logical
// coordinates go through the metafile's own mapping mode to its reference device and
// from there to twips, so the picture keeps its physical size.
#pragma once

#include <optional>
#include <string>

#include "qdsvggen.h"

namespace qdsvg {

// A new document holding the metafile's drawing, or null.
HSVGDOC CreateDocumentFromMetafile(const BYTE* data, size_t size, WORD option);
// The SVG text (UTF-8) of the metafile in these bytes, or nothing when they cannot be read.
std::optional<std::string> ConvertEnhancedMetafileToSvg(const BYTE* data, size_t size);

}  // namespace qdsvg
