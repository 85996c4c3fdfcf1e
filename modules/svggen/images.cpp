// Images: picture data placed in a rectangle, embedded in the document as a data: URI
// (so the document stays one self-contained file), stretched to the rectangle as a
// picture drawn by GDI would be. Kind 4 is a picture file (told by its signature; an
// enhanced metafile is converted to SVG first); kind 8 is SVG text. Data of no known
// format draws nothing and the call answers FALSE.
#include <string>

#include "document_access.h"
#include "emf_conversion.h"
#include "image_encoding.h"
#include "qdsvggen.h"

namespace qdsvg {
namespace {

struct EmbeddedPicture {
  const char* media_type = nullptr;
  std::string converted;  // SVG text made here (nested SVG, converted metafile)
  const BYTE* data = nullptr;
  size_t size = 0;
};

bool PreparePicture(int kind, const BYTE* data, size_t size, EmbeddedPicture& picture) {
  PictureFormat format = kind == SVG_IMAGE_SVG ? PictureFormat::Svg : SniffPictureFormat(data, size);
  if (kind != SVG_IMAGE_SVG && kind != SVG_IMAGE_FILE) return false;
  if (format == PictureFormat::EnhancedMetafile) {
    std::optional<std::string> svg = ConvertEnhancedMetafileToSvg(data, size);
    if (!svg) return false;
    picture.converted = std::move(*svg);
    format = PictureFormat::Svg;
  } else if (format == PictureFormat::Svg) {
    std::optional<std::string> svg = SvgTextAsUtf8(data, size);
    if (!svg) return false;
    picture.converted = std::move(*svg);
  }
  picture.media_type = MediaType(format);
  if (picture.media_type == nullptr) return false;
  if (!picture.converted.empty()) {
    picture.data = reinterpret_cast<const BYTE*>(picture.converted.data());
    picture.size = picture.converted.size();
  } else {
    picture.data = data;
    picture.size = size;
  }
  return true;
}

bool DrawImage(Document& doc, int kind, const RECT& rect, const BYTE* data, size_t size, const RECT* clip) {
  EmbeddedPicture picture;
  if (!PreparePicture(kind, data, size, picture)) return false;
  Box box = ToBox(rect);
  std::string document_clip = doc.ClipAttribute();
  bool own_clip = clip != nullptr && kind == SVG_IMAGE_FILE;
  int own_clip_id = own_clip ? doc.DefineClipPath(RectRegion(ToBox(*clip))) : 0;
  TextBuffer& out = doc.body;
  if (own_clip && !document_clip.empty()) {
    out.Append("<g");
    out.Append(document_clip);
    out.Append('>');
  }
  out.Append("<image");
  if (own_clip) {
    out.Append(" clip-path=\"url(#qdc");
    out.AppendInt(own_clip_id);
    out.Append(")\"");
  } else {
    out.Append(document_clip);
  }
  out.AppendIntAttribute("x", box.left);
  out.AppendIntAttribute("y", box.top);
  out.AppendIntAttribute("width", box.right - box.left);
  out.AppendIntAttribute("height", box.bottom - box.top);
  out.Append(" preserveAspectRatio=\"none\" xlink:href=\"data:");
  out.Append(picture.media_type);
  out.Append(";base64,");
  AppendBase64(out, picture.data, picture.size);
  out.Append("\"/>");
  if (own_clip && !document_clip.empty()) out.Append("</g>");
  out.Append('\n');
  return true;
}

}  // namespace
}  // namespace qdsvg

using qdsvg::Document;

QD_EXPORT BOOL SVG_DrawImageEx(HSVGDOC document, INT kind, const RECT* rect, const BYTE* data,
                               UINT size, INT quality, const RECT* clip) {
  (void)quality;  // pictures are embedded as given, never re-encoded
  if (rect == nullptr || data == nullptr || size == 0) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return qdsvg::DrawImage(doc, kind, *rect, data, size, clip);
  });
}
