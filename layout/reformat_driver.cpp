// Until line layout exists the driver has nothing to lay out or paint; callers already end
// every change here, so layout replaces this body without touching them.
#include "layout/reformat_driver.h"

namespace qd {

int32_t ReformatAndDisplay(HWND /*window*/, HDC /*dc*/, const void* /*parameter*/, CEditorInstance* /*instance*/,
                           int32_t /*reason*/) {
  return 0;
}

}  // namespace qd
