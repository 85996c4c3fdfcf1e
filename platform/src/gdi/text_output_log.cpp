// Text output counts per window, for tests that check what a repaint drew.
#include "gdi/text_output_log.h"

#include <unordered_map>

#include "qdwin/test_gdi.h"

namespace qdwin::gdi {
namespace {

// Process table: window -> number of text output calls since the last reset. Guarded by the
// one-thread rule of window use; no lock.
struct TextOutputLog {
  std::unordered_map<HWND, UINT> per_window;
  std::unordered_map<HWND, UINT> blits;
  UINT total = 0;
};

TextOutputLog& Log() {
  static TextOutputLog log;
  return log;
}

}  // namespace

void LogTextOutput(HWND window) {
  TextOutputLog& log = Log();
  ++log.total;
  ++log.per_window[window];
}

void LogBlit(HWND window) {
  if (window) ++Log().blits[window];
}

}  // namespace qdwin::gdi

QDWIN_API UINT QdTestCountTextOutput(HWND hwnd) {
  auto& log = qdwin::gdi::Log();
  if (hwnd == nullptr) return log.total;
  const auto found = log.per_window.find(hwnd);
  return found == log.per_window.end() ? 0 : found->second;
}

QDWIN_API UINT QdTestCountBlits(HWND hwnd) {
  auto& log = qdwin::gdi::Log();
  const auto found = log.blits.find(hwnd);
  return found == log.blits.end() ? 0 : found->second;
}

QDWIN_API void QdTestResetTextOutput(void) {
  auto& log = qdwin::gdi::Log();
  log.per_window.clear();
  log.blits.clear();
  log.total = 0;
}
