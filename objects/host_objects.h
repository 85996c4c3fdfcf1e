// Charts, barcodes and drawings: objects whose content the host draws. The editor gives
// each a plain child window of the system class "Static" and asks the host for everything
// inside it through owner messages (QDN_DRAWOBJECT and the others).
#pragma once

#include "core/errors.h"
#include "objects/object_record.h"
#include "qd34.h"

namespace qd {

// kind 7, 8 or 9: the window with control id 0x8009, 0x8010 or 0x8011, sized from the
// request at 100 percent times its scales, into the record being built.
[[nodiscard]] ErrorCode CreateHostObjectWindow(HWND owner, int kind, const ObjectInsertRequest& request,
                                               ObjectRecord* record, int dpi);

}  // namespace qd
