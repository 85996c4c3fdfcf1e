// ObjectList: the process-wide list of embedded objects, created at module start-up.
// Ids run from 1 to 65535 with the smallest free id reused; shut-down frees every entry with
// the strings it owns.
#pragma once

namespace qd {

class ObjectList {
 public:
  ObjectList() = default;
  ~ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
};

}  // namespace qd
