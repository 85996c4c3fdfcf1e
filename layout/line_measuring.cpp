// Placeholder until line measuring lands.
#include "layout/line_measuring.h"

namespace qd {

ErrorCode MeasureLine(HDC /*display_dc*/, HDC /*ic*/, LineFormatRecord* /*record*/, CEditorInstance* /*instance*/,
                      CTextBlock* /*block*/, TextBlockAccess* /*access*/) {
  return kOk;
}

void FitDisplayAdvances(int32_t /*difference*/, int /*n*/, int32_t* /*advances*/, const int32_t* /*raw_advances*/,
                        const int32_t* /*flags*/, int /*resolution*/, int /*zoom*/, bool /*script_analysed*/) {}

}  // namespace qd
