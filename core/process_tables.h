// The process-wide tables that every editor window shares. Created by module start-up in a
// fixed order and freed by shut-down; null outside that span. All editor windows of a process
// run on one thread, so the tables have no lock of their own.
#pragma once

namespace qd {

class CFontTable;
class CSectionFormatTable;
class HeaderFooterRegistry;
class ObjectList;

struct ProcessTables {
  CFontTable* fonts = nullptr;
  CSectionFormatTable* section_formats = nullptr;
  HeaderFooterRegistry* header_footers = nullptr;
  ObjectList* objects = nullptr;
};

ProcessTables& GetProcessTables();

}  // namespace qd
