// Document: one SVG document being drawn, and the writing of its text.
//
// States: drawing (calls append elements to the body) -> closed (the first SVG_Close
// closed every open bracket and made the final text; drawing calls are refused) or failed
// (an allocation failed mid-way; every later call is refused and the text is never
// handed out half-written). The body is always a sequence of complete elements plus the
// openings recorded in the bracket stack.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "brackets.h"
#include "clipping.h"
#include "styles.h"
#include "text_buffer.h"

namespace qdsvg {

// A rectangle with its edges in order.
Box ToBox(const RECT& rect);

// One character of a character block: the id of the group that holds its paths (its own,
// or the one it refers to) and the point it was drawn at.
struct BlockCharacter {
  int glyph_id;
  POINT origin;
};

class Document {
 public:
  explicit Document(const RECT& view_box) : view_box(view_box) {}
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The clip attribute for the element about to be written, writing the clip's
  // definition first when this is its first use. Empty without a clip, and inside a
  // character, whose group carries the clip.
  std::string ClipAttribute();
  // Writes a clip path of one region and answers its id.
  int DefineClipPath(const RectRegion& region);
  // The id of the filter that paints a picture white (for inverted painting), written
  // on first use.
  std::string_view InvertFilterId();
  // The SVG id of a named target, the same for every mention of the name.
  int TargetId(const std::u16string& name);
  // True the first time a target's element is written (an id is written only once).
  bool FirstPlacementOfTarget(int id) { return placed_targets_.insert(id).second; }
  int NextGlyphId() { return ++last_glyph_id_; }

  // Ends the drawing once and makes the final text; false when the document has failed.
  [[nodiscard]] bool Finish();
  const std::u16string& FinalText() const { return final_text_; }
  bool Finished() const { return finished_; }

  RECT view_box;
  DrawingStyle style;
  ClipState clip;
  BracketStack brackets;
  std::vector<BlockCharacter> block_characters;
  TextBuffer body;
  bool failed = false;
  std::mutex mutex;  // held by every call on the document

 private:
  std::string Header() const;

  int last_clip_id_ = 0;
  int last_glyph_id_ = 0;
  bool invert_filter_written_ = false;
  std::map<std::u16string, int> target_ids_;
  std::set<int> placed_targets_;
  bool finished_ = false;
  std::u16string final_text_;
};

}  // namespace qdsvg
