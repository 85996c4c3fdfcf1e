// CSectionFormatTable: the process-wide table of interned section formats, created at module
// start-up and freed at shut-down (each entry's column array with it).
#pragma once

namespace qd {

class CSectionFormatTable {
 public:
  CSectionFormatTable() = default;
  ~CSectionFormatTable() = default;
  CSectionFormatTable(const CSectionFormatTable&) = delete;
  CSectionFormatTable& operator=(const CSectionFormatTable&) = delete;
};

}  // namespace qd
