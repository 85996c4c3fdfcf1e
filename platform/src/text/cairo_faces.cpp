// The process table of cairo font faces (see cairo_faces.h).
#include "text/cairo_faces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace qdwin::text {
namespace {

// Hands out shared cairo faces from one map, building a face on the first request for its key and
// returning the same pointer on later ones. The table owns the reference that creation returned
// and drops it when statics are destroyed, so callers borrow the pointer.
struct FaceTable {
  std::mutex lock;
  std::map<std::tuple<const FontFile*, bool, bool>, cairo_font_face_t*> faces;
  ~FaceTable() {
    for (auto& entry : faces) cairo_font_face_destroy(entry.second);
  }
};

FaceTable& Table() {
  static FaceTable table;
  return table;
}

}  // namespace

cairo_font_face_t* CairoFaceFor(const FontFile& file, bool synthetic_bold, bool synthetic_italic) {
  FaceTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Indexing inserts null for a new key, so null means not built yet. The key holds the file's
  // address, so a FontFile must outlive its entries.
  cairo_font_face_t*& face = table.faces[{&file, synthetic_bold, synthetic_italic}];
  if (face != nullptr) return face;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.Path().c_str()));
  FcPatternAddInteger(pattern, FC_INDEX, file.Index());
  face = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  unsigned synth = (synthetic_bold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (synthetic_italic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
  if (synth != 0) cairo_ft_font_face_set_synthesize(face, synth);
  return face;
}

}  // namespace qdwin::text
