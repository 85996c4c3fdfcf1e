// While it lives, the stand-in formula module refuses to load, as a missing module would.
#pragma once

#include <cstdlib>

namespace qdtest {

class FormulaModuleAbsent {
 public:
  FormulaModuleAbsent() { setenv("QD_FAKE_XLX_ABSENT", "1", 1); }
  ~FormulaModuleAbsent() { unsetenv("QD_FAKE_XLX_ABSENT"); }
  FormulaModuleAbsent(const FormulaModuleAbsent&) = delete;
  FormulaModuleAbsent& operator=(const FormulaModuleAbsent&) = delete;
};

}  // namespace qdtest
