// Text: a run of characters on a baseline in the current font and fill.
//
// With advances every character gets its own x, so the page reads as it was laid out
// whatever font the viewer finds. Scripts whose letters join or combine would lose their
// shaping if split into separately placed characters; they keep one position and their
// whole width instead. A width percentage stretches the glyphs with a transform; the
// positions are pre-divided so they still land exactly where the advances put them.
#include <algorithm>
#include <string>
#include <vector>

#include "document_access.h"
#include "qdsvggen.h"

namespace qdsvg {
namespace {

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Characters whose look depends on their neighbours: joining and complex scripts,
// combining marks, joiners and selectors.
bool NeedsShaping(char32_t c) {
  return InRange(c, 0x0300, 0x036F) || InRange(c, 0x0483, 0x0489) || InRange(c, 0x0590, 0x08FF) ||
         InRange(c, 0x0900, 0x0DFF) || InRange(c, 0x0E00, 0x0FFF) || InRange(c, 0x1000, 0x109F) ||
         InRange(c, 0x1100, 0x11FF) || InRange(c, 0x1780, 0x18AF) || InRange(c, 0x1A00, 0x1AFF) ||
         InRange(c, 0x1B00, 0x1CFF) || InRange(c, 0x1DC0, 0x1DFF) || InRange(c, 0x200C, 0x200F) ||
         InRange(c, 0x202A, 0x202E) || InRange(c, 0x2066, 0x2069) || InRange(c, 0x20D0, 0x20FF) ||
         InRange(c, 0xA800, 0xABFF) || InRange(c, 0xD7B0, 0xD7FF) || InRange(c, 0xFB1D, 0xFDFF) ||
         InRange(c, 0xFE00, 0xFE0F) || InRange(c, 0xFE20, 0xFE2F) || InRange(c, 0xFE70, 0xFEFF) ||
         InRange(c, 0x10A00, 0x10FFF) || InRange(c, 0x11000, 0x11FFF) || InRange(c, 0x1F3FB, 0x1F3FF) ||
         InRange(c, 0xE0000, 0xE01EF);
}

const char* RoleClass(int role) {
  switch (role) {
    case SVG_TEXTROLE_ADDEDHYPHEN: return "added-hyphen";
    case SVG_TEXTROLE_OPTIONALHYPHEN: return "optional-hyphen";
    case SVG_TEXTROLE_LISTLABEL: return "list-label";
    case SVG_TEXTROLE_TABLEADER: return "tab-leader";
    default: return nullptr;
  }
}

struct TextRun {
  std::u16string_view text;
  POINT baseline;
  const INT* advances;  // one per code unit, or null
  int width_percent;
  int role;
};

// Where each code point starts, from the advances of the code units before it.
std::vector<int64_t> CodePointOffsets(const CodePoints& points, const INT* advances, size_t units,
                                      int64_t* total) {
  std::vector<int64_t> unit_offsets(units + 1, 0);
  for (size_t i = 0; i < units; ++i) unit_offsets[i + 1] = unit_offsets[i] + advances[i];
  std::vector<int64_t> offsets;
  offsets.reserve(points.first_unit.size());
  for (int first : points.first_unit) offsets.push_back(unit_offsets[static_cast<size_t>(first)]);
  *total = unit_offsets[units];
  return offsets;
}

void WritePositions(TextBuffer& out, const TextRun& run, const CodePoints& points, double scale,
                    bool placed_one_by_one) {
  out.AppendIntAttribute("y", run.baseline.y);
  if (run.advances == nullptr) {
    out.AppendIntAttribute("x", run.baseline.x);
    return;
  }
  int64_t total = 0;
  std::vector<int64_t> offsets = CodePointOffsets(points, run.advances, run.text.size(), &total);
  out.Append(" x=\"");
  if (placed_one_by_one) {
    for (size_t i = 0; i < offsets.size(); ++i) {
      if (i > 0) out.Append(' ');
      out.AppendNumber(static_cast<double>(run.baseline.x) + static_cast<double>(offsets[i]) / scale);
    }
  } else {
    out.AppendInt(run.baseline.x);
  }
  out.Append('"');
  if (!placed_one_by_one && total > 0) {
    out.Append(" textLength=\"");
    out.AppendNumber(static_cast<double>(total) / scale);
    out.Append("\" lengthAdjust=\"spacing\"");
  }
}

bool DrawTextRun(Document& doc, const TextRun& run) {
  if (run.text.empty()) return true;
  CodePoints points = DecodeForXml(run.text);
  bool shaped = false;
  for (char32_t c : points.values) shaped = shaped || NeedsShaping(c);
  double scale = run.width_percent > 0 && run.width_percent != 100
                     ? std::min(run.width_percent, 10000) / 100.0 : 1.0;

  std::string clip = doc.ClipAttribute();
  TextBuffer& out = doc.body;
  // A transformed element would carry its clip into the transform: a group holds it.
  bool wrapped = scale != 1.0 && !clip.empty();
  if (wrapped) {
    out.Append("<g");
    out.Append(clip);
    out.Append('>');
  }
  out.Append("<text");
  if (!wrapped) out.Append(clip);
  if (const char* role = RoleClass(run.role)) {
    out.Append(" class=\"");
    out.Append(role);
    out.Append('"');
  }
  if (scale != 1.0) {
    out.Append(" transform=\"matrix(");
    out.AppendNumber(scale);
    out.Append(" 0 0 1 ");
    out.AppendNumber(static_cast<double>(run.baseline.x) * (1.0 - scale));
    out.Append(" 0)\"");
  }
  WritePositions(out, run, points, scale, !shaped);
  WriteFont(out, doc.style.font);
  WriteFill(out, doc.style.fill);
  out.Append(" xml:space=\"preserve\">");
  out.AppendEscapedText(points.values);
  out.Append("</text>");
  if (wrapped) out.Append("</g>");
  out.Append('\n');
  return true;
}

}  // namespace
}  // namespace qdsvg

using qdsvg::Document;

QD_EXPORT BOOL SVG_DrawText(HSVGDOC document, const WCHAR* text, INT length, POINT point,
                            const INT* advances, INT width_percent) {
  if (length < 0 || (text == nullptr && length > 0)) return FALSE;
  qdsvg::TextRun run{qdsvg::TextView(text, length), point, advances, width_percent, 0};
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::DrawTextRun(doc, run); });
}

QD_EXPORT BOOL SVG_DrawTextEx(HSVGDOC document, const WCHAR* text, INT count, POINT baseline,
                              const INT* advances, INT width_percent,
                              const SVG_TEXTOPTIONS* options) {
  if (count < 0 || (text == nullptr && count > 0)) return FALSE;
  int role = options != nullptr ? options->role : 0;
  qdsvg::TextRun run{qdsvg::TextView(text, count), baseline, advances, width_percent, role};
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::DrawTextRun(doc, run); });
}
