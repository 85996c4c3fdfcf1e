// The page callback of PDF export: the export module fetches each page of the editor window
// that started the export as SVG text. The window decides which document is read: the
// instance pointer handed back in the context is never followed (it may be stale or forged);
// the window's own instance is locked instead.
#include "core/errors.h"
#include "core/instance_access.h"
#include "core/module_state.h"
#include "layout/deferred_placement.h"
#include "qd34.h"
#include "render/export_records.h"
#include "render/page_export.h"

namespace qd {
namespace {

constexpr uint32_t kPageCallbackFlags = kExportHeadersFooters | kExportBody | kExportStructure;

// Holds the component's lock: the module may call from inside a message (the lock is
// taken again) or on its own.
class ComponentLockScope {
 public:
  ComponentLockScope() { EnterComponentLock(); }
  ~ComponentLockScope() { LeaveComponentLock(); }
  ComponentLockScope(const ComponentLockScope&) = delete;
  ComponentLockScope& operator=(const ComponentLockScope&) = delete;
};

}  // namespace
}  // namespace qd

QD_EXPORT HGLOBAL PageDataCallBack(int page, const QDPAGECALLBACKCONTEXT* context) {
  if (context == nullptr || page < 1) return nullptr;
  const qd::ComponentLockScope lock;
  if (!qd::IsEditorWindow(context->window)) return nullptr;
  qd::LockedInstance instance(context->window);
  if (!instance) return nullptr;
  // Called by a host outside the window's messages: pages left for later are placed first.
  qd::FinishPendingPlacement(instance.get());
  qd::ErrorCode error = qd::kOk;
  HGLOBAL svg = qd::RenderPageAsSvg(context->window, instance.get(), page,
                                    static_cast<qd::ExportImageOptions*>(context->export_options),
                                    qd::kPageCallbackFlags, &error);
  if (error != qd::kOk) qd::ReportError(context->window, error);
  return svg;
}
