// The children of a window by vertical place (see child_index.h).
#include "user/child_index.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <unordered_set>
#include <utility>

#include "qdwin/test_user.h"

namespace qdwin::user {

namespace {

// Room between the order keys of neighbours: a new sibling goes halfway between two, and the
// siblings are numbered again only when two neighbours have no room left.
constexpr int64_t kKeyGap = int64_t{1} << 20;

// Taller children (or unsound rectangles) are few: they are visited on every query, so that
// a query need only look this far above its area for the tops of the others.
constexpr int64_t kTallChild = 2048;

bool Ordinary(const RECT& r) {
  const int64_t height = int64_t{r.bottom} - r.top;
  return height >= 0 && height <= kTallChild;
}

void Renumber(Window* parent) {
  int64_t key = 0;
  for (Window* w = parent->first_child; w; w = w->next, key += kKeyGap) w->order_key = key;
}

bool Linked(const Window* child) {
  return child->parent != nullptr && (child->prev != nullptr || child->parent->first_child == child);
}

// (top, window), with the tops alone usable as bounds.
struct ByTop {
  using is_transparent = void;
  bool operator()(const std::pair<int32_t, Window*>& a, const std::pair<int32_t, Window*>& b) const {
    if (a.first != b.first) return a.first < b.first;
    return std::less<Window*>{}(a.second, b.second);
  }
  bool operator()(const std::pair<int32_t, Window*>& a, int64_t top) const { return a.first < top; }
  bool operator()(int64_t top, const std::pair<int32_t, Window*>& b) const { return top < b.first; }
};

}  // namespace

class ChildIndex {
 public:
  explicit ChildIndex(Window* parent) {
    for (Window* child = parent->first_child; child; child = child->next) File(child);
  }

  void File(Window* child) {
    if (Ordinary(child->window_rect)) {
      child->filed_always = false;
      child->filed_top = child->window_rect.top;
      by_top_.emplace(child->filed_top, child);
    } else {
      child->filed_always = true;
      always_.insert(child);
    }
  }

  void Unfile(Window* child) {
    if (child->filed_always) {
      always_.erase(child);
    } else {
      by_top_.erase(std::make_pair(child->filed_top, child));
    }
  }

  // Every child that may meet the area, in no particular order: an ordinary child meeting it
  // has its top in (area.top - kTallChild, area.bottom).
  void Candidates(const RECT& area, std::vector<Window*>* out) const {
    if (area.bottom > area.top) {
      auto it = by_top_.lower_bound(int64_t{area.top} - kTallChild);
      for (; it != by_top_.end() && it->first < area.bottom; ++it) out->push_back(it->second);
    }
    out->insert(out->end(), always_.begin(), always_.end());
  }

  bool Check(Window* parent) const {
    size_t children = 0;
    for (Window* child = parent->first_child; child; child = child->next) {
      ++children;
      const bool filed = child->filed_always ? always_.count(child) == 1
                                             : by_top_.count(std::make_pair(child->filed_top, child)) == 1;
      if (!filed) return false;
      if (child->filed_always == Ordinary(child->window_rect)) return false;
      if (!child->filed_always && child->filed_top != child->window_rect.top) return false;
    }
    return children == by_top_.size() + always_.size();
  }

 private:
  std::set<std::pair<int32_t, Window*>, ByTop> by_top_;
  std::unordered_set<Window*> always_;
};

void ChildIndexDeleter::operator()(ChildIndex* index) const { delete index; }

void NoteChildLinked(Window* child) {
  Window* parent = child->parent;
  ++parent->child_count;
  const Window* above = child->prev;
  const Window* below = child->next;
  if (!above && !below) {
    child->order_key = 0;
  } else if (!below) {
    if (above->order_key > std::numeric_limits<int64_t>::max() - kKeyGap) Renumber(parent);
    else child->order_key = above->order_key + kKeyGap;
  } else if (!above) {
    if (below->order_key < std::numeric_limits<int64_t>::min() + kKeyGap) Renumber(parent);
    else child->order_key = below->order_key - kKeyGap;
  } else if (below->order_key - above->order_key >= 2) {
    child->order_key = above->order_key + (below->order_key - above->order_key) / 2;
  } else {
    Renumber(parent);
  }
  if (parent->child_index) parent->child_index->File(child);
}

void NoteChildUnlinking(Window* child) {
  if (!Linked(child)) return;
  Window* parent = child->parent;
  --parent->child_count;
  if (parent->child_index) parent->child_index->Unfile(child);
}

void NoteWindowRectChanged(Window* window) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  Window* parent = window->parent;
  if (!parent || !parent->child_index || !Linked(window)) return;
  parent->child_index->Unfile(window);
  parent->child_index->File(window);
}

std::vector<Window*> ChildrenMeetingRect(Window* parent, const RECT& area) {
  std::vector<Window*> children;
  RECT overlap;
  if (parent->child_count < kIndexedChildren) {
    for (Window* child = parent->first_child; child; child = child->next) {
      if (IntersectRect(&overlap, &area, &child->window_rect)) children.push_back(child);
    }
    return children;
  }
  if (!parent->child_index) parent->child_index.reset(new ChildIndex(parent));
  parent->child_index->Candidates(area, &children);
  children.erase(std::remove_if(children.begin(), children.end(),
                                [&](Window* child) { return !IntersectRect(&overlap, &area, &child->window_rect); }),
                 children.end());
  std::sort(children.begin(), children.end(),
            [](const Window* a, const Window* b) { return a->order_key < b->order_key; });
  return children;
}

bool CheckChildIndex(Window* parent) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  int64_t last = std::numeric_limits<int64_t>::min();
  int count = 0;
  for (Window* child = parent->first_child; child; child = child->next, ++count) {
    if (child != parent->first_child && child->order_key <= last) return false;
    last = child->order_key;
  }
  if (count != parent->child_count) return false;
  return !parent->child_index || parent->child_index->Check(parent);
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API BOOL QdTestCheckChildIndex(HWND parent) {
  Window* window = LiveWindowOrError(parent);
  return window && CheckChildIndex(window) ? TRUE : FALSE;
}
