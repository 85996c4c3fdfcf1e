// The children of a window by vertical place (see child_index.h).
#include "user/child_index.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "qdwin/test_user.h"

namespace qdwin::user {

namespace {

// Room between the order keys of neighbours: a new sibling goes halfway between two, and the
// siblings are numbered again only when two neighbours have no room left.
constexpr int64_t kKeyGap = int64_t{1} << 20;

bool Ordinary(const RECT& r) { return OrdinaryChildRect(r); }

// Spreads the keys evenly again in z-order: 0, 1048576, 2097152 and so on. The child being linked
// is already in the list, so it gets its key here too.
void Renumber(Window* parent) {
  int64_t key = 0;
  for (Window* w = parent->first_child; w; w = w->next, key += kKeyGap) w->order_key = key;
}

// A linked child has a sibling above it or is the parent's first child. A window that has a parent
// but is not in its list fails both tests.
bool Linked(const Window* child) {
  return child->parent != nullptr && (child->prev != nullptr || child->parent->first_child == child);
}

// The shift rounds down for negative tops as well: top -1 is in band -1, tops 0 to 1023 are in
// band 0.
int32_t BandOf(int32_t top) { return ChildBandOf(top); }

}  // namespace

// Holds the children in unordered vectors, one for each band in use plus always_. Each child
// stores which vector it is in and its slot there, so adding and removing need no search. Those
// stored fields, not the present rectangle, say where a child is filed, so Unfile still finds it
// after its rectangle has changed. Order within a vector means nothing; callers sort by order_key.
class ChildIndex {
 public:
  explicit ChildIndex(Window* parent) {
    for (Window* child = parent->first_child; child; child = child->next) File(child);
  }

  void File(Window* child) {
    child->filed_always = !Ordinary(child->window_rect);
    child->filed_band = child->filed_always ? 0 : BandOf(child->window_rect.top);
    std::vector<Window*>& list = ListOf(child);
    child->filed_slot = list.size();
    list.push_back(child);
  }

  void Unfile(Window* child) {
    auto band = bands_.end();
    std::vector<Window*>* list = &always_;
    if (!child->filed_always) {
      band = bands_.find(child->filed_band);
      list = &band->second;
    }
    // The last entry moves into the freed slot and learns its new place, so removal costs the same
    // for any list length. When the child is itself the last entry, it is written over itself and
    // then popped.
    Window* last = list->back();
    (*list)[child->filed_slot] = last;
    last->filed_slot = child->filed_slot;
    list->pop_back();
    // A band left empty is erased, since Candidates compares the number of bands in use with the
    // width of its search.
    if (list->empty() && band != bands_.end()) bands_.erase(band);
  }

  void Refile(Window* child) {
    if (!child->filed_always && Ordinary(child->window_rect) && BandOf(child->window_rect.top) == child->filed_band) {
      return;
    }
    Unfile(child);
    File(child);
  }

  // Every child that may meet the area, in no particular order: an ordinary child meeting it
  // has its top in (area.top - kTallChild, area.bottom), so in one of the bands between.
  void Candidates(const RECT& area, std::vector<Window*>* out) const {
    // An empty area meets no child. For one from 3000 to 4000, first is (3000 - 2048) >> 10 = 0
    // and last is 3999 >> 10 = 3, so bands 0 to 3 are read. The 64-bit sums keep extreme
    // coordinates from overflowing.
    if (area.bottom > area.top) {
      const int64_t first = (int64_t{area.top} - kTallChild) >> kBandShift;
      const int64_t last = (int64_t{area.bottom} - 1) >> kBandShift;
      // Picks the cheaper walk: if the range spans more bands than are in use, the map is scanned
      // and filtered, so a huge area does not cause a lookup for each band number in it.
      if (static_cast<uint64_t>(last - first) >= bands_.size()) {
        for (const auto& [band, list] : bands_) {
          if (band >= first && band <= last) out->insert(out->end(), list.begin(), list.end());
        }
      } else {
        for (int64_t band = first; band <= last; ++band) {
          auto it = bands_.find(static_cast<int32_t>(band));
          if (it != bands_.end()) out->insert(out->end(), it->second.begin(), it->second.end());
        }
      }
    }
    out->insert(out->end(), always_.begin(), always_.end());
  }

  bool Check(Window* parent) const {
    size_t children = 0;
    for (Window* child = parent->first_child; child; child = child->next) {
      ++children;
      if (child->filed_always == Ordinary(child->window_rect)) return false;
      const std::vector<Window*>* list = &always_;
      if (!child->filed_always) {
        if (child->filed_band != BandOf(child->window_rect.top)) return false;
        auto it = bands_.find(child->filed_band);
        if (it == bands_.end()) return false;
        list = &it->second;
      }
      if (child->filed_slot >= list->size() || (*list)[child->filed_slot] != child) return false;
    }
    // The loop proved that each child is filed in its place; equal totals then rule out entries
    // for windows that are no longer children.
    size_t filed = always_.size();
    for (const auto& [band, list] : bands_) filed += list.size();
    return children == filed;
  }

 private:
  std::vector<Window*>& ListOf(const Window* child) { return child->filed_always ? always_ : bands_[child->filed_band]; }

  std::unordered_map<int32_t, std::vector<Window*>> bands_;  // never an empty list
  std::vector<Window*> always_;
};

// Defined here because ChildIndex is a complete type only in this file, and deleting it needs the
// full type.
void ChildIndexDeleter::operator()(ChildIndex* index) const { delete index; }

// Runs after the child is in the sibling list, since its key comes from its neighbours: one gap
// past a single neighbour, or halfway between two. Between 0 and 1048576 it gets 524288. When the
// neighbours' keys differ by less than 2 no whole number fits between them, and all siblings are
// renumbered.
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

// Must run while the child is still in the list, as Linked reads its links. A child not in the
// list is ignored, so the count does not drop twice.
void NoteChildUnlinking(Window* child) {
  if (!Linked(child)) return;
  Window* parent = child->parent;
  --parent->child_count;
  if (parent->child_index) parent->child_index->Unfile(child);
}

void RefileChild(Window* window) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  if (!window->parent || !window->parent->child_index || !Linked(window)) return;
  window->parent->child_index->Refile(window);
}

std::vector<Window*> ChildrenMeetingRect(Window* parent, const RECT& area) {
  std::vector<Window*> children;
  RECT overlap;
  // With few children a plain walk is enough and already gives z-order, even if an index exists.
  if (parent->child_count < kIndexedChildren) {
    for (Window* child = parent->first_child; child; child = child->next) {
      if (IntersectRect(&overlap, &area, &child->window_rect)) children.push_back(child);
    }
    return children;
  }
  if (!parent->child_index) {
    parent->child_index.reset(new ChildIndex(parent));
    // Set only after the constructor has filed every child, so a thread that sees the flag in
    // NoteWindowRectChanged also sees the filing fields.
    parent->child_index_built.store(true, std::memory_order_release);
  }
  parent->child_index->Candidates(area, &children);
  // Bands look only at tops, so a candidate may end above the area or lie beside it; the exact
  // test removes those.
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
    // The first child has no predecessor to compare with, so even the lowest possible key is
    // accepted for it.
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
