// FindRequest: a search (QDM_FINDDIALOG) or replacement (QDM_REPLACEDIALOG) at once, without
// a dialog. A request naming areas works on the process-wide record of its kind; one without
// areas on a temporary record that searches the main text only.
#pragma once

#include "core/editor_instance.h"
#include "qd34.h"

namespace qd {

// The position found, -1 when the last search found nothing or the request was refused.
LRESULT SearchWithRequest(HWND window, CEditorInstance* instance, UINT message, const FindRequest* request);

}  // namespace qd
