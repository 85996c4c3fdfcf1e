// The rate goals of the native save and load: the rate of a run that moves an image's bytes
// against memcpy's rate on the same bytes in the same process, printed as a goal line.
#pragma once

#include <string>

#include "layout/goal_summary.h"

namespace bench {

// Both runs handle the same byte count an iteration, so the rates compare as their times.
void PrintCopyRateGoal(const RecordingReporter& results, const char* what, const std::string& run,
                       const std::string& memcpy_run, double least_share);

}  // namespace bench
