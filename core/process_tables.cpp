/*
 * Holds the one ProcessTables object, constructed with null pointers on first use.
 */
#include "core/process_tables.h"

namespace qd {

ProcessTables& GetProcessTables() {
  static ProcessTables tables;
  return tables;
}

}  // namespace qd
