// Character blocks: text drawn as glyph outlines. Each new character is a group of paths
// with its own id; a repeat of an earlier character of the block is a <use> of that group
// moved by the distance between the two points, so a glyph's outline is written once.
//
// A block is open while its bracket is; a character only inside an open block. Entry i of
// the document's block characters is character i of the block (references count), and
// always names the group that holds the paths and the point they were drawn at.
#include <string>

#include "document_access.h"
#include "qdsvggen.h"

namespace qdsvg {
namespace {

bool CanStartCharacter(const Document& doc) {
  return doc.brackets.IsOpen(BracketKind::CharacterBlock) && !doc.brackets.IsOpen(BracketKind::Character);
}

bool BeginBlock(Document& doc) {
  if (doc.brackets.IsOpen(BracketKind::CharacterBlock)) {
    (void)doc.brackets.Close(doc.body, BracketKind::CharacterBlock);  // an unended block ends here
  }
  doc.block_characters.clear();
  doc.brackets.Open(doc.body, {BracketKind::CharacterBlock, "<g class=\"glyphs\">\n", "</g>\n", false});
  return true;
}

bool BeginCharacter(Document& doc, POINT point) {
  if (!CanStartCharacter(doc)) return false;
  // The clip goes on a group around the character, never inside what a <use> copies.
  std::string clip = doc.ClipAttribute();
  int id = doc.NextGlyphId();
  doc.block_characters.push_back({id, point});
  Bracket bracket{BracketKind::Character, {}, "</g>", false};
  if (!clip.empty()) {
    bracket.opening = "<g" + clip + ">";
    bracket.closing += "</g>";
  }
  bracket.opening += "<g id=\"qdg" + std::to_string(id) + "\">";
  bracket.closing += "\n";
  doc.brackets.Open(doc.body, std::move(bracket));
  return true;
}

bool SetReference(Document& doc, int index, POINT point) {
  if (!CanStartCharacter(doc) || index < 0 || static_cast<size_t>(index) >= doc.block_characters.size()) {
    return false;
  }
  BlockCharacter original = doc.block_characters[static_cast<size_t>(index)];
  std::string clip = doc.ClipAttribute();
  TextBuffer& out = doc.body;
  if (!clip.empty()) {
    out.Append("<g");
    out.Append(clip);
    out.Append('>');
  }
  out.Append("<use xlink:href=\"#qdg");
  out.AppendInt(original.glyph_id);
  out.Append('"');
  out.AppendIntAttribute("x", static_cast<int64_t>(point.x) - original.origin.x);
  out.AppendIntAttribute("y", static_cast<int64_t>(point.y) - original.origin.y);
  out.Append("/>");
  if (!clip.empty()) out.Append("</g>");
  out.Append('\n');
  doc.block_characters.push_back(original);
  return true;
}

}  // namespace
}  // namespace qdsvg

using qdsvg::Document;

QD_EXPORT BOOL SVG_BeginCharacterBlock(HSVGDOC document) {
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::BeginBlock(doc); });
}

QD_EXPORT BOOL SVG_BeginCharacter(HSVGDOC document, POINT point) {
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::BeginCharacter(doc, point); });
}

QD_EXPORT BOOL SVG_SetCharacterReference(HSVGDOC document, INT index, POINT point) {
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::SetReference(doc, index, point); });
}

QD_EXPORT BOOL SVG_EndCharacter(HSVGDOC document) {
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return doc.brackets.Close(doc.body, qdsvg::BracketKind::Character);
  });
}

QD_EXPORT BOOL SVG_EndCharacterBlock(HSVGDOC document) {
  return qdsvg::WithDocument(document, [&](Document& doc) {
    bool closed = doc.brackets.Close(doc.body, qdsvg::BracketKind::CharacterBlock);
    doc.block_characters.clear();
    return closed;
  });
}
