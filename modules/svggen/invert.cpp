// Inversion: a rectangle that inverts what lies beneath, and the bracket of drawing that
// is to appear inverted. Both blend white by difference, which turns every colour
// beneath into its complement; the bracket first paints its content white with a filter.
#include "document_access.h"
#include "qdsvggen.h"

namespace qdsvg {
namespace {

constexpr std::string_view kDifference = " style=\"mix-blend-mode:difference\"";

bool InvertRectangle(Document& doc, const RECT& rect) {
  Box box = ToBox(rect);
  std::string clip = doc.ClipAttribute();
  doc.body.Append("<rect");
  doc.body.Append(clip);
  doc.body.AppendIntAttribute("x", box.left);
  doc.body.AppendIntAttribute("y", box.top);
  doc.body.AppendIntAttribute("width", box.right - box.left);
  doc.body.AppendIntAttribute("height", box.bottom - box.top);
  doc.body.Append(" fill=\"#ffffff\" stroke=\"none\"");
  doc.body.Append(kDifference);
  doc.body.Append("/>\n");
  return true;
}

bool BeginInvertPainting(Document& doc) {
  std::string filter(doc.InvertFilterId());
  Bracket bracket{BracketKind::InvertPainting, "<g class=\"inverted\" filter=\"url(#" + filter + ")\"", "</g>\n", true};
  bracket.opening += kDifference;
  bracket.opening += ">\n";
  doc.brackets.Open(doc.body, std::move(bracket));
  return true;
}

}  // namespace
}  // namespace qdsvg

using qdsvg::Document;

QD_EXPORT BOOL SVG_InvertRectangle(HSVGDOC document, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::InvertRectangle(doc, *rect); });
}

QD_EXPORT BOOL SVG_BeginInvertPainting(HSVGDOC document) {
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::BeginInvertPainting(doc); });
}

QD_EXPORT BOOL SVG_EndInvertPainting(HSVGDOC document) {
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return doc.brackets.Close(doc.body, qdsvg::BracketKind::InvertPainting);
  });
}
