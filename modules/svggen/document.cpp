// Documents: creation, the text buffer's header and end, the close-twice protocol.
#include "document.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document_access.h"
#include "qdsvggen.h"

namespace qdsvg {

// Builds the body piece by piece while drawing and turns it into one UTF-16 text at the end.
// Definitions such as clip paths and the invert filter go into the body on first use, ahead of the
// element that names them. The header is made only when drawing finishes and is put in front of
// the body. Edges are widened to 64 bits here, so the widths and heights taken from them cannot
// overflow.
Box ToBox(const RECT& rect) {
  return {std::min<int64_t>(rect.left, rect.right), std::min<int64_t>(rect.top, rect.bottom),
          std::max<int64_t>(rect.left, rect.right), std::max<int64_t>(rect.top, rect.bottom)};
}

// May append a clipPath to the body, so call it before writing any part of the element that will
// carry the attribute.
std::string Document::ClipAttribute() {
  ClipVersion* version = clip.Current();
  if (version == nullptr || brackets.IsOpen(BracketKind::Character)) return {};
  // The id is kept in the version, which saved tokens share, so restoring a clip reuses its
  // definition instead of writing it again.
  if (version->id == 0) version->id = DefineClipPath(version->region);
  return " clip-path=\"url(#qdc" + std::to_string(version->id) + ")\"";
}

int Document::DefineClipPath(const RectRegion& region) {
  int id = ++last_clip_id_;
  body.Append("<clipPath id=\"qdc");
  body.AppendInt(id);
  body.Append("\">");
  // An empty region gives an empty clip path, which hides everything, as it should.
  for (const Box& box : region.Boxes()) {
    body.Append("<rect");
    body.AppendIntAttribute("x", box.left);
    body.AppendIntAttribute("y", box.top);
    body.AppendIntAttribute("width", box.right - box.left);
    body.AppendIntAttribute("height", box.bottom - box.top);
    body.Append("/>");
  }
  body.Append("</clipPath>\n");
  return id;
}

std::string_view Document::InvertFilterId() {
  if (!invert_filter_written_) {
    // Keeps the shape of what is drawn and makes it white; blended by difference, white
    // inverts what lies beneath.
    body.Append(
        "<filter id=\"qdinvert\" "
        "color-interpolation-filters=\"sRGB\"><feColorMatrix type=\"matrix\" "
        "values=\"0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 0\"/></filter>\n");
    invert_filter_written_ = true;
  }
  return "qdinvert";
}

int Document::TargetId(const std::u16string& name) {
  // The size is read before the insertion, so ids run from 1 in order of first mention: the third
  // new name gets 3, and a known name keeps its own.
  auto [it, inserted] = target_ids_.try_emplace(name, static_cast<int>(target_ids_.size()) + 1);
  return it->second;
}

std::string Document::Header() const {
  Box box = ToBox(view_box);
  TextBuffer header;
  header.Append(
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\"");
  // The units are twips: twenty to a point.
  header.Append(" width=\"");
  // A box 12240 units wide gives width="612pt", while the viewBox keeps 12240, so drawing
  // coordinates need no scaling.
  header.AppendNumber(static_cast<double>(box.right - box.left) / 20.0);
  header.Append("pt\" height=\"");
  header.AppendNumber(static_cast<double>(box.bottom - box.top) / 20.0);
  header.Append("pt\" viewBox=\"");
  header.AppendInt(box.left);
  header.Append(' ');
  header.AppendInt(box.top);
  header.Append(' ');
  header.AppendInt(box.right - box.left);
  header.Append(' ');
  header.AppendInt(box.bottom - box.top);
  header.Append("\">\n");
  return header.Text();
}

bool Document::Finish() {
  if (failed) return false;
  if (finished_) return true;
  // Must come before the body is read, or the closing tags would be missing from the final text.
  brackets.CloseAll(body);
  final_text_ = Utf8ToUtf16(Header());
  final_text_ += Utf8ToUtf16(body.Text());
  final_text_ += u"</svg>\n";
  body.Clear();
  // Set last, so an allocation failure above never leaves a partial text marked as finished.
  finished_ = true;
  return true;
}

}  // namespace qdsvg

using qdsvg::Document;

QD_EXPORT HSVGDOC SVG_Create(const RECT* rect) {
  if (rect == nullptr) return nullptr;
  auto document = std::unique_ptr<Document>(new (std::nothrow) Document(*rect));
  if (!document) return nullptr;
  return qdsvg::RegisterDocument(std::move(document));
}

QD_EXPORT INT SVG_Close(HSVGDOC document, WCHAR* buffer, INT capacity) {
  INT length = 0;
  (void)qdsvg::WithDocumentAnyState(document, [&](Document& doc) {
    if (!doc.Finish()) return false;
    const std::u16string& text = doc.FinalText();
    if (text.size() > static_cast<size_t>(INT32_MAX)) return false;
    length = static_cast<INT>(text.size());
    // Capacity counts WCHARs. A call with a null or too small buffer copies nothing but still
    // answers the length, so the caller can allocate and call again. The terminating zero is
    // written only when there is room beyond the text.
    if (buffer != nullptr && capacity >= length) {
      std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
      if (capacity > length) buffer[length] = 0;
    }
    return true;
  });
  return length;
}

QD_EXPORT BOOL SVG_Delete(HSVGDOC document) { return qdsvg::UnregisterDocument(document); }

QD_EXPORT SIZE_T SVG_TestCountDocuments(void) { return qdsvg::CountDocuments(); }
