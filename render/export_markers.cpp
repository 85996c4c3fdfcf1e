#include "render/export_markers.h"

namespace qd {

void WriteParagraphStartMarker(const LinePaintContext& /*context*/) {}
void WriteParagraphEndMarker(const LinePaintContext& /*context*/) {}
void WriteFieldStartMarker(const LinePaintContext& /*context*/, const CharRun& /*run*/) {}
void WriteFieldEndMarker(const LinePaintContext& /*context*/, const CharRun& /*run*/) {}
void WriteLanguageStartMarker(const LinePaintContext& /*context*/, const CharRun& /*run*/) {}
void WriteLanguageEndMarker(const LinePaintContext& /*context*/, const CharRun& /*run*/) {}
void WriteTargetMarker(const LinePaintContext& /*context*/, const RangeFieldEntry& /*target*/, POINT /*at*/) {}

}  // namespace qd
