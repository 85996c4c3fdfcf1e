// CFontTable: the process-wide table of interned fonts, created at module start-up and
// freed at shut-down (each entry's face name and font handle with it).
#pragma once

namespace qd {

class CFontTable {
 public:
  CFontTable() = default;
  ~CFontTable() = default;
  CFontTable(const CFontTable&) = delete;
  CFontTable& operator=(const CFontTable&) = delete;
};

}  // namespace qd
