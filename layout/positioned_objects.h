// The positioned objects as text flow and object placement read them: a view of the
// process-wide object list (objects/object_list.h), whose entries layout reads and writes
// in place. Ids are unique; the order is the list's order (ascending ids).
#pragma once

#include <cstdint>
#include <span>

#include "objects/object_record.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

using PositionedObject = ObjectListEntry;

// The list in its order (empty before start-up); records may be changed in place.
std::span<PositionedObject> PositionedObjects();
// Tests of layout alone: replaces the whole list by copies of these entries, creating the
// list when this copy of the component was never started; false when it cannot be stored.
bool ReplacePositionedObjects(std::span<const PositionedObject> objects);
// The positioned entries only (modes 1 to 3), in list order: what text flow and line
// clearance walk on every line.
class PositionedRange {
 public:
  class Iterator {
   public:
    Iterator(PositionedObject* base, const uint16_t* at) : base_(base), at_(at) {}
    PositionedObject& operator*() const { return base_[*at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    PositionedObject* base_;
    const uint16_t* at_;
  };
  PositionedRange(PositionedObject* base, const uint16_t* first, const uint16_t* last)
      : base_(base), first_(first), last_(last) {}
  Iterator begin() const { return Iterator(base_, first_); }
  Iterator end() const { return Iterator(base_, last_); }

 private:
  PositionedObject* base_;
  const uint16_t* first_;
  const uint16_t* last_;
};
PositionedRange PositionedOnly();
// The record with the id, null when it is not in the list.
PositionedObject* FindPositionedObject(uint16_t id);

inline bool IsLiveObject(const PositionedObject& object) { return IsLive(object); }
// The document position of the object's anchor (1-based), -1 when it has none.
int32_t GetObjectTextPosition(const CEditorInstance* instance, uint16_t id);
// The window whose objects lie beside this window's lines: objects belong to the window
// they are placed in.
inline HWND ObjectOwnerOf(HWND window) { return window; }

}  // namespace qd
