// The module's version, with a test hook that lets a test present an older module.
#include <atomic>

#include "qdsvggen.h"

namespace {
constexpr int kVersion = 200;
std::atomic<int> g_version_override{0};
}  // namespace

QD_EXPORT int SVG_GetVersion(void) {
  int override_version = g_version_override.load();
  return override_version != 0 ? override_version : kVersion;
}

QD_EXPORT void SVG_TestSetVersion(int version) { g_version_override.store(version); }
