// The stack of open brackets (see brackets.h).
#include "brackets.h"

namespace qdsvg {

void BracketStack::Open(TextBuffer& out, Bracket bracket) {
  out.Append(bracket.opening);
  open_.push_back(std::move(bracket));
}

bool BracketStack::Close(TextBuffer& out, BracketKind kind) {
  size_t index = open_.size();
  while (index > 0 && open_[index - 1].kind != kind) --index;
  if (index == 0) return false;
  std::vector<Bracket> inner(open_.begin() + static_cast<std::ptrdiff_t>(index), open_.end());
  for (size_t i = inner.size(); i > 0; --i) out.Append(inner[i - 1].closing);
  out.Append(open_[index - 1].closing);
  open_.resize(index - 1);
  for (Bracket& bracket : inner) {
    if (bracket.reopenable) Open(out, std::move(bracket));
  }
  return true;
}

void BracketStack::CloseAll(TextBuffer& out) {
  for (size_t i = open_.size(); i > 0; --i) out.Append(open_[i - 1].closing);
  open_.clear();
}

bool BracketStack::IsOpen(BracketKind kind) const {
  for (const Bracket& bracket : open_) {
    if (bracket.kind == kind) return true;
  }
  return false;
}

}  // namespace qdsvg
