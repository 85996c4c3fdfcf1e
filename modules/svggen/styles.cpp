// Fill, stroke and font: the state setters and their SVG attributes (see styles.h).
#include "styles.h"

#include "document_access.h"
#include "qdsvggen.h"

namespace qdsvg {
namespace {

// Keeps the current fill, stroke and font in the document's style and turns them into attribute
// text on request. The setters only store values; the Write functions put them into an element
// when it is drawn, so a setter affects later elements only. Colours are written as # and six hex
// digits, with alpha as a separate opacity attribute.
void WriteColourValue(TextBuffer& out, const Colour& colour) {
  static const char kHex[] = "0123456789abcdef";
  char text[8] = {'#'};
  BYTE parts[3] = {colour.red, colour.green, colour.blue};
  for (int i = 0; i < 3; ++i) {
    text[1 + 2 * i] = kHex[parts[i] >> 4];
    text[2 + 2 * i] = kHex[parts[i] & 15];
  }
  out.Append(std::string_view(text, 7));
}

// Opaque is the SVG default, so alpha 255 writes nothing; alpha 51 gives the value 0.2.
void WriteOpacity(TextBuffer& out, std::string_view name, BYTE alpha) {
  if (alpha == 255) return;
  out.Append(' ');
  out.Append(name);
  out.Append("=\"");
  out.AppendNumber(alpha / 255.0);
  out.Append('"');
}

// A face name goes into a quoted CSS string inside an attribute: characters that would end
// or escape either are left out.
std::u16string CleanFaceName(const std::u16string& face) {
  // The name A";B comes out as AB. The result can be empty, in which case WriteFont leaves out the
  // family.
  std::u16string clean;
  for (char16_t unit : face) {
    if (unit == u'\'' || unit == u'"' || unit == u'\\' || unit == u';' || unit < 0x20) continue;
    clean.push_back(unit);
  }
  return clean;
}

}  // namespace

void WriteFill(TextBuffer& out, const Colour& fill) {
  out.Append(" fill=\"");
  WriteColourValue(out, fill);
  out.Append('"');
  WriteOpacity(out, "fill-opacity", fill.alpha);
}

void WriteNoFill(TextBuffer& out) { out.Append(" fill=\"none\""); }

void WriteStroke(TextBuffer& out, const Stroke& stroke) {
  if (!stroke.present) {
    out.Append(" stroke=\"none\"");
    return;
  }
  out.Append(" stroke=\"");
  WriteColourValue(out, stroke.colour);
  out.Append('"');
  WriteOpacity(out, "stroke-opacity", stroke.colour.alpha);
  if (stroke.width > 0) {
    out.AppendIntAttribute("stroke-width", stroke.width);
  } else {
    // A zero-width pen draws one device pixel whatever the scale.
    out.Append(" stroke-width=\"1\" vector-effect=\"non-scaling-stroke\"");
  }
}

void WriteFont(TextBuffer& out, const Font& font) {
  // Until a font has been set nothing is written, and the text falls back to inherited or default
  // font properties.
  if (!font.present) return;
  std::u16string face = CleanFaceName(font.face);
  if (!face.empty()) {
    out.Append(" font-family=\"'");
    // CleanFaceName leaves characters such as & in the name, so it still has to be escaped for the
    // attribute.
    out.AppendEscapedAttribute(DecodeForXml(face).values);
    out.Append("'\"");
  }
  if (font.height > 0) out.AppendIntAttribute("font-size", font.height);
  if (font.bold) out.Append(" font-weight=\"bold\"");
  if (font.italic) out.Append(" font-style=\"italic\"");
}

}  // namespace qdsvg

using qdsvg::Document;

QD_EXPORT BOOL SVG_SetFill(HSVGDOC document, BYTE alpha, BYTE red, BYTE green, BYTE blue) {
  return qdsvg::WithDocument(document, [&](Document& doc) {
    doc.style.fill = {alpha, red, green, blue};
    return true;
  });
}

QD_EXPORT BOOL SVG_SetStroke(HSVGDOC document, BYTE alpha, BYTE red, BYTE green, BYTE blue,
                             INT width) {
  return qdsvg::WithDocument(document, [&](Document& doc) {
    // The width is stored as given; WriteStroke decides what zero or less means.
    doc.style.stroke = {true, {alpha, red, green, blue}, width};
    return true;
  });
}

QD_EXPORT BOOL SVG_ClearStroke(HSVGDOC document) {
  return qdsvg::WithDocument(document, [&](Document& doc) {
    doc.style.stroke = {};
    return true;
  });
}

QD_EXPORT BOOL SVG_SetFont(HSVGDOC document, const WCHAR* face, INT face_length, INT height,
                           BOOL italic, BOOL bold) {
  if (face_length < 0 || (face == nullptr && face_length > 0)) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    // Starts from a fresh font, so nothing of the previous one carries over.
    qdsvg::Font font;
    font.present = true;
    font.face = std::u16string(qdsvg::TextView(face, face_length));
    // Stop at an embedded terminator: a face name never holds one.
    font.face = font.face.substr(0, font.face.find(u'\0'));
    // Only the size of the height counts: -240 becomes 240. The lowest int cannot be negated
    // without overflow and becomes the highest instead.
    font.height = height < 0 ? (height == INT32_MIN ? INT32_MAX : -height) : height;
    font.italic = italic != FALSE;
    font.bold = bold != FALSE;
    doc.style.font = std::move(font);
    return true;
  });
}
