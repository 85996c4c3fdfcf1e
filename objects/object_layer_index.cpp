// The positioned objects by document top (see object_layer_index.h).
#include "objects/object_layer_index.h"

#include <algorithm>
#include <cassert>

#include "objects/object_list.h"

namespace qd {

namespace {

// Ordinary tops and the scroll positions a query may have stay within this, so that no
// difference of the two overflows.
constexpr int32_t kOrdinaryReach = int32_t{1} << 29;

// A list that changes between most queries is walked: the index pays for its sort only after
// this many walks at one revision, and only for this many positioned objects.
constexpr int kWalksBeforeIndex = 4;
constexpr size_t kIndexedObjects = 64;

// Sums and differences as the machine wraps them, without the undefined overflow.
int32_t Wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

bool Ordinary(const ObjectListEntry& e) {
  const int32_t h = ScaledHeight(e);
  return e.y > -kOrdinaryReach && e.y < kOrdinaryReach && h >= 0 && h <= kTallObject;
}

struct ProcessLayerIndex {
  ObjectLayerIndex index;
  uint64_t walked_revision = 0;
  int walks = 0;
};

ProcessLayerIndex& Process() {
  static ProcessLayerIndex process;
  return process;
}

void Walk(std::span<const ObjectListEntry> all, std::span<const uint16_t> positioned, const LayerQuery& q,
          std::vector<uint16_t>* out) {
  for (const uint16_t i : positioned) {
    if (MeetsLayer(all[i], q)) out->push_back(i);
  }
}

}  // namespace

bool MeetsLayer(const ObjectListEntry& e, const LayerQuery& q) {
  if (e.owner != q.owner || !IsLive(e) || e.z_order == 0 || (e.z_order < 0) != q.behind) return false;
  if (q.skip_paragraph && IsParagraphAnchored(e)) return false;
  const int32_t top = Wrapped(int64_t{e.y} - q.scroll);
  return !(e.x >= q.rect.right || Wrapped(int64_t{e.x} + ScaledWidth(e)) <= q.rect.left || top >= q.rect.bottom ||
           Wrapped(int64_t{top} + ScaledHeight(e)) <= q.rect.top);
}

void ObjectLayerIndex::Build(std::span<const ObjectListEntry> entries, std::span<const uint16_t> positioned,
                             uint64_t revision) {
  by_top_.clear();
  always_.clear();
  reach_ = 0;
  for (const uint16_t i : positioned) {
    const ObjectListEntry& e = entries[i];
    if (Ordinary(e)) {
      by_top_.emplace_back(e.y, i);
      reach_ = std::max(reach_, ScaledHeight(e));
    } else {
      always_.push_back(i);
    }
  }
  std::sort(by_top_.begin(), by_top_.end());
  revision_ = revision;
  valid_ = true;
}

bool ObjectLayerIndex::Candidates(const LayerQuery& q, std::vector<uint16_t>* out) const {
  if (q.scroll <= -kOrdinaryReach || q.scroll >= kOrdinaryReach) return false;
  // An ordinary entry meets the rectangle only with scroll + top - height < its top <
  // scroll + bottom, and no height exceeds the reach.
  const int64_t low = int64_t{q.rect.top} + q.scroll - reach_;
  const int64_t high = int64_t{q.rect.bottom} + q.scroll;
  const size_t first = out->size();
  if (low < high) {
    auto it = std::upper_bound(by_top_.begin(), by_top_.end(), low,
                               [](int64_t v, const std::pair<int32_t, uint16_t>& p) { return v < p.first; });
    for (; it != by_top_.end() && it->first < high; ++it) out->push_back(it->second);
  }
  out->insert(out->end(), always_.begin(), always_.end());
  std::sort(out->begin() + static_cast<std::ptrdiff_t>(first), out->end());
  return true;
}

bool ObjectLayerIndex::Check(std::span<const ObjectListEntry> entries, std::span<const uint16_t> positioned) const {
  if (!valid_ || by_top_.size() + always_.size() != positioned.size()) return false;
  std::vector<uint16_t> filed;
  for (size_t k = 0; k < by_top_.size(); ++k) {
    const auto [top, i] = by_top_[k];
    if (i >= entries.size() || entries[i].y != top || !Ordinary(entries[i]) || ScaledHeight(entries[i]) > reach_) {
      return false;
    }
    if (k > 0 && by_top_[k - 1] > by_top_[k]) return false;
    filed.push_back(i);
  }
  for (const uint16_t i : always_) {
    if (i >= entries.size() || Ordinary(entries[i])) return false;
    filed.push_back(i);
  }
  std::sort(filed.begin(), filed.end());
  std::vector<uint16_t> wanted(positioned.begin(), positioned.end());
  std::sort(wanted.begin(), wanted.end());
  return filed == wanted;
}

void CollectLayerIndexes(ObjectList& list, const LayerQuery& q, std::vector<uint16_t>* out) {
  const std::span<const uint16_t> positioned = list.PositionedIndexes();
  const std::span<const ObjectListEntry> all = list.entries();
  ProcessLayerIndex& process = Process();
  const uint64_t revision = list.geometry_revision();
  if (!process.index.ValidFor(revision) && positioned.size() >= kIndexedObjects) {
    if (process.walked_revision != revision) {
      process.walked_revision = revision;
      process.walks = 0;
    }
    if (++process.walks > kWalksBeforeIndex) process.index.Build(all, positioned, revision);
  }
  const size_t first = out->size();
  if (!process.index.ValidFor(revision) || !process.index.Candidates(q, out)) {
    Walk(all, positioned, q, out);
    return;
  }
  // The candidates in list order, narrowed by the walk's own test.
  size_t kept = first;
  for (size_t k = first; k < out->size(); ++k) {
    if (MeetsLayer(all[(*out)[k]], q)) (*out)[kept++] = (*out)[k];
  }
  out->resize(kept);
#ifndef NDEBUG
  std::vector<uint16_t> walked;
  Walk(all, positioned, q, &walked);
  assert(std::equal(out->begin() + static_cast<std::ptrdiff_t>(first), out->end(), walked.begin(), walked.end()) &&
         "an entry's place changed without a note to the object list");
#endif
}

}  // namespace qd
