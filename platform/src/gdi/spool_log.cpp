// The spooler log. It is a process table (guarded by its mutex) because jobs run on any
// thread and the test reading it knows no DC; it is bounded so a long run cannot grow it
// without end.
#include "gdi/spool_log.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "qdwin/test_gdi.h"

namespace qdwin::gdi {
namespace {

constexpr size_t kSpoolLogLimit = 1 << 20;

struct SpoolLog {
  std::mutex mutex;
  std::string text;
};
SpoolLog& Log() {
  static SpoolLog* log = new SpoolLog;
  return *log;
}

}  // namespace

void AppendSpoolLog(const std::string& line) {
  SpoolLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (log.text.size() + line.size() + 1 > kSpoolLogLimit) return;
  log.text += line;
  log.text += '\n';
}

}  // namespace qdwin::gdi

QDWIN_API int QdTestGetSpoolLog(char* buffer, int capacity) {
  qdwin::gdi::SpoolLog& log = qdwin::gdi::Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  const int length = static_cast<int>(log.text.size());
  if (buffer && capacity > 0) {
    const int n = std::min(length, capacity - 1);
    std::memcpy(buffer, log.text.data(), size_t(n));
    buffer[n] = 0;
  }
  return length;
}

QDWIN_API void QdTestResetSpoolLog(void) {
  qdwin::gdi::SpoolLog& log = qdwin::gdi::Log();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.text.clear();
}
