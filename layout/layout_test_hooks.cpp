// Test entry points of layout: a pass of any reason on an editor window, and typing at the
// caret through the store, each run as a message would run it (the instance locked, the
// notifications delivered when the outermost call returns). Until editing lands these are
// the only roads to a reason-0 or reason-1 pass from outside the component.
#include <cstdint>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "layout/deferred_placement.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "store/insert_delete.h"
#include "store/text_block.h"

namespace qd {
namespace {

template <typename Action>
int32_t AsMessage(HWND window, Action action) {
  LockedInstance instance(window);
  if (!instance) return 0;
  ++instance->nesting_depth;
  const int32_t result = action(instance.get());
  --instance->nesting_depth;
  if (instance->nesting_depth == 0) (void)FlushNotifications(window, instance.get());
  return result;
}

}  // namespace
}  // namespace qd

// Runs ReformatAndDisplay(reason, parameter) with the window's own DC.
QD_EXPORT int QDTestReformat(HWND window, int reason, const void* parameter) {
  return qd::AsMessage(window, [&](qd::CEditorInstance* instance) {
    return qd::ReformatAndDisplay(window, nullptr, parameter, instance, reason);
  });
}

// Inserts `count` characters at the caret (the selection collapsed there first), moves the
// caret behind them and runs a reason-1 pass; 0 when the store refused. It runs as a typed
// character does, so pages far below the view may be placed later.
QD_EXPORT int QDTestTypeText(HWND window, const WCHAR* text, int count) {
  const qd::TypingRoadScope road(window);
  return qd::AsMessage(window, [&](qd::CEditorInstance* instance) -> int32_t {
    qd::CaretPosition caret = instance->caret;
    if (caret.block == nullptr || text == nullptr || count <= 0) return 0;
    if (qd::InsertDeleteText(instance, caret.block, caret.offset, count, text, true, 0) != qd::kOk) return 0;
    caret.offset = static_cast<uint16_t>(caret.offset + count);
    instance->caret = caret;
    qd::AnchorPosition anchor = instance->anchor;
    anchor.block = caret.block;
    anchor.offset = caret.offset;
    instance->anchor = anchor;
    instance->pending_insertion_length = count;
    (void)qd::ReformatAndDisplay(window, nullptr, nullptr, instance, qd::kReformatChanged);
    return 1;
  });
}
