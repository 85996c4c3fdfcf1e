// The drawing state of a document: the fill (shapes and text), the stroke (outlines and
// lines) and the font of text, and how each is written as SVG presentation attributes.
//
// A document starts with an opaque black fill, no stroke and no font (the viewer's
// default face and size).
#pragma once

#include <string>

#include "text_buffer.h"

namespace qdsvg {

struct Colour {
  BYTE alpha = 255;
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
};

struct Stroke {
  bool present = false;
  Colour colour;
  int width = 0;  // 0 or less: a hairline of one device pixel
};

struct Font {
  bool present = false;
  std::u16string face;
  int height = 0;  // absolute, in document units
  bool italic = false;
  bool bold = false;
};

struct DrawingStyle {
  Colour fill;
  Stroke stroke;
  Font font;
};

// " fill=\"#rrggbb\"" and its opacity when not opaque.
void WriteFill(TextBuffer& out, const Colour& fill);
// " fill=\"none\"".
void WriteNoFill(TextBuffer& out);
// The stroke's colour, opacity and width, or " stroke=\"none\"" without one.
void WriteStroke(TextBuffer& out, const Stroke& stroke);
// font-family, font-size, font-weight and font-style, for what the font sets.
void WriteFont(TextBuffer& out, const Font& font);

}  // namespace qdsvg
