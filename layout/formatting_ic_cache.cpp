// The cached formatting information context.
#include "layout/formatting_ic_cache.h"

#include "core/editor_instance.h"
#include "core/module_state.h"
#include "layout/formatting_device.h"
#include "layout/twips_mapping.h"
#include "qdwin/gdi.h"

namespace qd {

namespace {

// The process's one cached context; guarded by the component lock (EnterComponentLock).
struct FormattingICCache {
  // Requests are normalized before the comparison, so 0 matches none of them and marks the context
  // as stale.
  uint16_t device = 0;  // 0: none
  HDC context = nullptr;
  // Counts borrowers of the cached context only. While it is above 0, an acquisition must not
  // replace the context.
  int32_t use_count = 0;
};

FormattingICCache& Cache() {
  static FormattingICCache cache;
  return cache;
}

class ComponentLock {
 public:
  ComponentLock() { EnterComponentLock(); }
  ~ComponentLock() { LeaveComponentLock(); }
  ComponentLock(const ComponentLock&) = delete;
  ComponentLock& operator=(const ComponentLock&) = delete;
};

HDC CreateDisplayIC() { return CreateICW(u"DISPLAY", nullptr, nullptr, nullptr); }

HDC CreateContextFor(uint16_t device) {
  if (device == kDeviceDisplay) return CreateDisplayIC();
  if (device == kDeviceDefaultPrinter) return CreateDeviceFromString(nullptr, 1);
  WCHAR name[kDeviceNameCapacity] = {};
  // An atom without a name would open the default printer; it names nothing.
  if (GetDeviceAtomName(device, name, kDeviceNameCapacity) == 0) return nullptr;
  return CreateDeviceFromString(name, 1);
}

// Must run inside the component lock. A request for the cached device lends the cached context;
// another device takes over the cache only when nobody borrows from it. With printer A lent once,
// a request for the display gets a private context and A stays cached.
HDC AcquireLocked(uint16_t device) {
  FormattingICCache& cache = Cache();
  HDC context = nullptr;
  if (device == cache.device && cache.context) {
    context = cache.context;
  } else {
    context = CreateContextFor(device);
    if (context && cache.use_count == 0) {
      if (cache.context) DeleteDC(cache.context);
      cache.context = context;
      cache.device = device;
    }
  }
  // The substitute is not stored in the cache, so the next request for the device tries to open it
  // again.
  if (!context) return CreateDisplayIC();
  if (context == cache.context) ++cache.use_count;
  return context;
}

}  // namespace

HDC AcquireFormattingIC(uint16_t device) {
  // Makes 0 and 2 share one cached context.
  device = NormalizeDeviceValue(device);
  HDC context = nullptr;
  {
    ComponentLock lock;
    context = AcquireLocked(device);
  }
  return SetTwipsMapping(context, 0, 100, 2, nullptr);
}

HDC GetFormattingIC(const CEditorInstance* instance) { return AcquireFormattingIC(instance->formatting_device); }

BOOL ReleaseFormattingIC(HDC context) {
  if (!context) return TRUE;
  ComponentLock lock;
  FormattingICCache& cache = Cache();
  // The handle alone tells a shared context from a private one, so callers need not remember which
  // they got.
  if (context == cache.context) {
    if (cache.use_count > 0) --cache.use_count;
    return TRUE;
  }
  return DeleteDC(context);
}

void ForgetCachedFormattingDevice() {
  ComponentLock lock;
  // The context itself stays, as it may still be lent; the first acquisition that finds no
  // borrowers and opens its device deletes it.
  Cache().device = 0;
}

void DeleteSharedDC() {
  ComponentLock lock;
  FormattingICCache& cache = Cache();
  if (cache.context) DeleteDC(cache.context);
  cache = FormattingICCache{};
}

FormattingICCacheState GetFormattingICCacheState() {
  ComponentLock lock;
  const FormattingICCache& cache = Cache();
  return {cache.device, cache.context, cache.use_count};
}

}  // namespace qd
