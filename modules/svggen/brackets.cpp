// The stack of open brackets (see brackets.h).
#include "brackets.h"

namespace qdsvg {

// Keeps the output well nested by recording each opening with the text sizes before and after it.
// Closing works from the innermost entry outwards, then pushes the reopenable ones again in their
// old order. The recorded sizes are offsets into the same buffer, so each call must pass the one
// the entries were written to.
void BracketStack::Push(TextBuffer& out, Bracket bracket, bool reopened) {
  const size_t from = out.Size();
  out.Append(bracket.opening);
  open_.push_back({std::move(bracket), from, out.Size(), reopened});
}

void BracketStack::Finish(TextBuffer& out, const Entry& entry) {
  if (entry.reopened && out.Size() == entry.written_to) {
    out.Truncate(entry.written_from);
    return;
  }
  out.Append(entry.bracket.closing);
}

void BracketStack::Open(TextBuffer& out, Bracket bracket) { Push(out, std::move(bracket), false); }

bool BracketStack::Close(TextBuffer& out, BracketKind kind) {
  size_t index = open_.size();
  while (index > 0 && open_[index - 1].bracket.kind != kind) --index;
  if (index == 0) return false;
  std::vector<Entry> inner(open_.begin() + static_cast<std::ptrdiff_t>(index), open_.end());
  // Innermost first matters for empty copies too: once an inner one is truncated, the size is back
  // at the outer one's written_to, so that can vanish as well.
  for (size_t i = inner.size(); i > 0; --i) Finish(out, inner[i - 1]);
  Finish(out, open_[index - 1]);
  open_.resize(index - 1);
  for (Entry& entry : inner) {
    if (entry.bracket.reopenable) Push(out, std::move(entry.bracket), true);
  }
  return true;
}

void BracketStack::CloseAll(TextBuffer& out) {
  for (size_t i = open_.size(); i > 0; --i) Finish(out, open_[i - 1]);
  open_.clear();
}

bool BracketStack::IsOpen(BracketKind kind) const {
  for (const Entry& entry : open_) {
    if (entry.bracket.kind == kind) return true;
  }
  return false;
}

}  // namespace qdsvg
