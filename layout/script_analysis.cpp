// Least form of script analysis: nothing is marked.
#include "layout/script_analysis.h"

namespace qd {

bool AnalyzeRunDirections(CEditorInstance* /*instance*/, const WCHAR* /*text*/, int /*n*/, int32_t* /*flags*/,
                          int /*mode*/) {
  return false;
}

}  // namespace qd
