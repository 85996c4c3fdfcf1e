// Clipping: the clip state and the clip calls (see clipping.h).
#include "clipping.h"

#include "document_access.h"
#include "qdsvggen.h"

namespace qdsvg {

// Holds the clip as a shared pointer to a version that changes replace rather than edit, and
// exposes it through the exported calls. Each change builds the new region first and swaps it in
// last, so saves that share the old version keep it. Beginning with an empty box still sets a
// clip, one that hides everything, which is not the same as having none.
void ClipState::Begin(const Box& box) {
  auto version = std::make_shared<ClipVersion>();
  version->region.Unite(box);
  current_ = std::move(version);
}

void ClipState::Add(const Box& box) {
  // An empty box keeps the current version, and with it any id already written for its clipPath.
  if (!current_ || box.Empty()) return;
  auto version = std::make_shared<ClipVersion>();
  version->region = current_->region;
  version->region.Unite(box);
  current_ = std::move(version);
}

void ClipState::Exclude(const Box& box, const Box& whole) {
  auto version = std::make_shared<ClipVersion>();
  version->region = current_ ? current_->region : RectRegion(whole);
  version->region.Subtract(box);
  current_ = std::move(version);
}

int ClipState::Save() {
  if (saved_.size() >= kMaxSaves) return 0;
  // A null pointer is saved as well, so restoring that token brings back "no clip".
  saved_.push_back(current_);
  return static_cast<int>(saved_.size());
}

bool ClipState::Restore(int token) {
  if (token <= 0 || static_cast<size_t>(token) > saved_.size()) return false;
  current_ = saved_[static_cast<size_t>(token) - 1];
  // With three saves, Restore(2) makes the second current and leaves one entry; tokens 2 and 3 are
  // then refused until new saves hand them out again.
  saved_.resize(static_cast<size_t>(token) - 1);
  return true;
}

}  // namespace qdsvg

using qdsvg::Document;

QD_EXPORT BOOL SVG_BeginClippingRegion(HSVGDOC document, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    doc.clip.Begin(qdsvg::ToBox(*rect));
    return true;
  });
}

QD_EXPORT BOOL SVG_AddClippingRegion(HSVGDOC document, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    doc.clip.Add(qdsvg::ToBox(*rect));
    return true;
  });
}

QD_EXPORT BOOL SVG_ExcludeClippingRegion(HSVGDOC document, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    doc.clip.Exclude(qdsvg::ToBox(*rect), qdsvg::ToBox(doc.view_box));
    return true;
  });
}

QD_EXPORT BOOL SVG_EndClippingRegion(HSVGDOC document) {
  return qdsvg::WithDocument(document, [&](Document& doc) {
    doc.clip.End();
    return true;
  });
}

QD_EXPORT INT SVG_GetCurrentClippingRegion(HSVGDOC document) {
  // Stays 0 if the handle is dead, the document refuses calls or saving fails, so 0 is never a
  // usable token.
  int token = 0;
  (void)qdsvg::WithDocument(document, [&](Document& doc) {
    token = doc.clip.Save();
    return token != 0;
  });
  return token;
}

QD_EXPORT BOOL SVG_SetCurrentClippingRegion(HSVGDOC document, INT token) {
  return qdsvg::WithDocument(document, [&](Document& doc) { return doc.clip.Restore(token); });
}
