// ObjectLayerIndex: the positioned entries of the object list by their document top, so that
// painting a line finds the objects meeting it without visiting every positioned object of a
// long document.
//
// What stays true: the index was built from the list at one geometry revision
// (ObjectList::geometry_revision) and answers only while the list is still at it; every
// write of an entry's place, size, mode or of the list itself changes the revision. It holds
// each positioned entry once: an ordinary one (top within +-2^30, scaled height 0..kTallObject)
// among the tops in ascending order, any other in the list visited on every query. A query
// answers a superset of the entries meeting it; the caller's own test (MeetsLayer) decides.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "objects/object_record.h"
#include "qdwin/types.h"

namespace qd {

class ObjectList;

// One painting layer's question: the owner's live positioned objects behind (z-order below 0)
// or in front of the text (above 0) meeting the rectangle, which is in document twips less
// the scroll position.
struct LayerQuery {
  HWND owner = nullptr;
  RECT rect{};
  bool behind = false;
  bool skip_paragraph = false;  // leave out paragraph-anchored objects
  int32_t scroll = 0;
};

// The plain walk's test of one positioned entry.
bool MeetsLayer(const ObjectListEntry& e, const LayerQuery& q);

// Objects taller than this are visited on every query.
constexpr int32_t kTallObject = 32768;

class ObjectLayerIndex {
 public:
  // Files the positioned entries (list indexes into entries) for the revision.
  void Build(std::span<const ObjectListEntry> entries, std::span<const uint16_t> positioned, uint64_t revision);
  bool ValidFor(uint64_t revision) const { return valid_ && revision == revision_; }
  void Invalidate() { valid_ = false; }
  // Appends the list indexes of every entry that may meet the query, ascending, each once;
  // false (nothing appended) when the query lies beyond what the index can answer.
  bool Candidates(const LayerQuery& q, std::vector<uint16_t>* out) const;
  // For tests and debug builds: every positioned entry filed once, the tops ascending.
  bool Check(std::span<const ObjectListEntry> entries, std::span<const uint16_t> positioned) const;

 private:
  bool valid_ = false;
  uint64_t revision_ = 0;
  std::vector<std::pair<int32_t, uint16_t>> by_top_;  // (document top, list index)
  std::vector<uint16_t> always_;
  int32_t reach_ = 0;  // the tallest ordinary entry
};

// The list indexes of the entries of the list meeting the query, in list order: through the
// process's index when the list has kept still long enough for one to pay, else the walk.
void CollectLayerIndexes(ObjectList& list, const LayerQuery& q, std::vector<uint16_t>* out);

}  // namespace qd
