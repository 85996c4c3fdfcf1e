// The spooler log: one line per print-job call that reached a printer DC, in call order, so a
// test can check the order of pages, blank pages and device resets of a whole job.
#pragma once

#include <string>

namespace qdwin::gdi {

void AppendSpoolLog(const std::string& line);

}  // namespace qdwin::gdi
