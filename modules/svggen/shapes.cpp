// Shapes: rectangles, rounded rectangles, lines, polygons and paths in the current fill
// and stroke. Every element is complete when a call returns; a call with unusable
// arguments writes nothing.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "document_access.h"
#include "qdsvggen.h"

namespace qdsvg {
namespace {

// Turns drawing calls into finished SVG elements in the document's body. An exported function
// refuses null pointers and empty counts, WithDocument finds the document, and a helper writes the
// tag with its clip, then the geometry, then the paint. Clip, fill and stroke are read from the
// document at that moment, so they must be set before the shape is drawn; later changes leave it
// alone.
void WritePaint(Document& doc) {
  WriteFill(doc.body, doc.style.fill);
  WriteStroke(doc.body, doc.style.stroke);
}

// Leaves the tag open: the caller adds the attributes and the closing slash. The clip is fetched
// before the first character goes out, so whatever ClipAttribute does to the document cannot land
// inside a half-written tag.
void OpenElement(Document& doc, std::string_view tag) {
  std::string clip = doc.ClipAttribute();
  doc.body.Append('<');
  doc.body.Append(tag);
  doc.body.Append(clip);
}

void WriteBoxAttributes(TextBuffer& out, const Box& box) {
  out.AppendIntAttribute("x", box.left);
  out.AppendIntAttribute("y", box.top);
  out.AppendIntAttribute("width", box.right - box.left);
  out.AppendIntAttribute("height", box.bottom - box.top);
}

void AppendPoint(TextBuffer& out, int64_t x, int64_t y) {
  out.AppendInt(x);
  out.Append(' ');
  out.AppendInt(y);
}

// The outline of a rectangle with the chosen corners rounded by radii rx, ry.
void AppendRoundedOutline(TextBuffer& out, const Box& box, int64_t rx, int64_t ry, unsigned corners) {
  // Walks clockwise from the top left; a rounded corner shortens both edges that meet in it and an
  // arc joins their ends. Box 0, 0, 100, 50 with radii 10 and 5 and corners 1 gives M10 0 L100 0
  // L100 50 L0 50 L0 5 A10 5 0 0 1 10 0 Z.
  auto r = [&](unsigned bit) { return (corners & bit) != 0; };
  int64_t l = box.left, t = box.top, rt = box.right, b = box.bottom;
  auto arc = [&](int64_t x, int64_t y) {
    out.Append(" A");
    AppendPoint(out, rx, ry);
    out.Append(" 0 0 1 ");
    AppendPoint(out, x, y);
  };
  out.Append("M");
  AppendPoint(out, r(1) ? l + rx : l, t);
  out.Append(" L");
  AppendPoint(out, r(2) ? rt - rx : rt, t);
  if (r(2)) arc(rt, t + ry);
  out.Append(" L");
  AppendPoint(out, rt, r(4) ? b - ry : b);
  if (r(4)) arc(rt - rx, b);
  out.Append(" L");
  AppendPoint(out, r(8) ? l + rx : l, b);
  if (r(8)) arc(l, b - ry);
  out.Append(" L");
  AppendPoint(out, l, r(1) ? t + ry : t);
  if (r(1)) arc(l + rx, t);
  out.Append(" Z");
}

// True when the types form figures that start with a move and whose Bézier points come
// in threes.
bool PathIsWellFormed(const BYTE* types, int count) {
  // Only the very first point has to be a move. SVG_PATH_MOVETO is made of the line and curve bits
  // together, so kinds are compared whole after masking off the close bit, not tested bit by bit.
  if (count <= 0 || (types[0] & ~SVG_PATH_CLOSE) != SVG_PATH_MOVETO) return false;
  for (int i = 1; i < count;) {
    int kind = types[i] & ~SVG_PATH_CLOSE;
    if (kind == SVG_PATH_BEZIERTO) {
      // With i 1 and count 4 a curve just fits; with count 3 it is refused before types is read
      // past its end.
      if (i + 3 > count) return false;
      for (int k = 1; k < 3; ++k) {
        if ((types[i + k] & ~SVG_PATH_CLOSE) != SVG_PATH_BEZIERTO) return false;
      }
      i += 3;
    } else if (kind == SVG_PATH_LINETO || kind == SVG_PATH_MOVETO) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

void AppendPathData(TextBuffer& out, const POINT* points, const BYTE* types, int count) {
  for (int i = 0; i < count;) {
    int kind = types[i] & ~SVG_PATH_CLOSE;
    int step = kind == SVG_PATH_BEZIERTO ? 3 : 1;
    if (i > 0) out.Append(' ');
    // Whatever is neither move nor line is written as a curve, which holds only because
    // PathIsWellFormed ran first.
    out.Append(kind == SVG_PATH_MOVETO ? "M" : kind == SVG_PATH_LINETO ? "L" : "C");
    for (int k = 0; k < step; ++k) {
      if (k > 0) out.Append(' ');
      AppendPoint(out, points[i + k].x, points[i + k].y);
    }
    i += step;
    // i is already past the segment, so i - 1 is its last point. Types 6, 4, 4, 5 give an M, a C
    // with three points, then Z.
    if (types[i - 1] & SVG_PATH_CLOSE) out.Append(" Z");
  }
}

bool DrawRectangle(Document& doc, const RECT& rect) {
  OpenElement(doc, "rect");
  WriteBoxAttributes(doc.body, ToBox(rect));
  WritePaint(doc);
  doc.body.Append("/>\n");
  return true;
}

bool DrawRoundedRectangle(Document& doc, const RECT& rect, int corner_width, int corner_height,
                          WORD option) {
  Box box = ToBox(rect);
  // The corner sizes are those of the ellipse, as for a rounded rectangle of GDI.
  int64_t rx = std::min<int64_t>(std::abs(static_cast<int64_t>(corner_width)) / 2, (box.right - box.left) / 2);
  // Widened before abs because the lowest int has no positive counterpart in 32 bits. A corner
  // height of 100 gives radius 50, cut to 20 in a box 40 high, so opposite arcs cannot overlap.
  int64_t ry = std::min<int64_t>(std::abs(static_cast<int64_t>(corner_height)) / 2, (box.bottom - box.top) / 2);
  unsigned corners = option & 15u;
  if (corners == 0) corners = 15;
  // An SVG rect rounds all four corners alike, so a partial choice needs a path. A zero radius, as
  // from a corner size of 1, gives square corners whatever the option says.
  if (corners == 15 || rx == 0 || ry == 0) {
    OpenElement(doc, "rect");
    WriteBoxAttributes(doc.body, box);
    if (rx > 0 && ry > 0) {
      doc.body.AppendIntAttribute("rx", rx);
      doc.body.AppendIntAttribute("ry", ry);
    }
  } else {
    OpenElement(doc, "path");
    doc.body.Append(" d=\"");
    AppendRoundedOutline(doc.body, box, rx, ry, corners);
    doc.body.Append('"');
  }
  WritePaint(doc);
  doc.body.Append("/>\n");
  return true;
}

bool DrawLine(Document& doc, POINT from, POINT to) {
  // A line is all outline: without a stroke there is nothing to draw.
  if (!doc.style.stroke.present) return true;
  OpenElement(doc, "line");
  doc.body.AppendIntAttribute("x1", from.x);
  doc.body.AppendIntAttribute("y1", from.y);
  doc.body.AppendIntAttribute("x2", to.x);
  doc.body.AppendIntAttribute("y2", to.y);
  WriteStroke(doc.body, doc.style.stroke);
  doc.body.Append("/>\n");
  return true;
}

// SVG joins the last point to the first by itself, so the first need not be repeated.
bool DrawPolygon(Document& doc, const POINT* points, int count) {
  OpenElement(doc, "polygon");
  doc.body.Append(" points=\"");
  for (int i = 0; i < count; ++i) {
    if (i > 0) doc.body.Append(' ');
    doc.body.AppendInt(points[i].x);
    doc.body.Append(',');
    doc.body.AppendInt(points[i].y);
  }
  doc.body.Append('"');
  WritePaint(doc);
  doc.body.Append("/>\n");
  return true;
}

bool DrawPath(Document& doc, const POINT* points, const BYTE* types, int count) {
  // Checked before the tag is opened, so a bad type array leaves the body untouched.
  if (!PathIsWellFormed(types, count)) return false;
  OpenElement(doc, "path");
  doc.body.Append(" d=\"");
  AppendPathData(doc.body, points, types, count);
  doc.body.Append('"');
  WritePaint(doc);
  doc.body.Append("/>\n");
  return true;
}

}  // namespace
}  // namespace qdsvg

using qdsvg::Document;

QD_EXPORT BOOL SVG_DrawRectangle(HSVGDOC document, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::DrawRectangle(doc, *rect); });
}

QD_EXPORT BOOL SVG_DrawRoundedRectangle(HSVGDOC document, const RECT* rect, INT corner_width,
                                        INT corner_height, WORD option) {
  if (rect == nullptr) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return qdsvg::DrawRoundedRectangle(doc, *rect, corner_width, corner_height, option);
  });
}

QD_EXPORT BOOL SVG_DrawLine(HSVGDOC document, POINT from, POINT to) {
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::DrawLine(doc, from, to); });
}

QD_EXPORT BOOL SVG_DrawPolygon(HSVGDOC document, const POINT* points, INT count) {
  if (points == nullptr || count <= 0) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::DrawPolygon(doc, points, count); });
}

QD_EXPORT BOOL SVG_DrawPath(HSVGDOC document, const POINT* points, const BYTE* types, INT count) {
  if (points == nullptr || types == nullptr || count <= 0) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::DrawPath(doc, points, types, count); });
}
