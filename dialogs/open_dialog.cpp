// Until the dialogs exist every request fails, which callers already handle as "failed".
#include "dialogs/open_dialog.h"

namespace qd {

LRESULT OpenDialog(CEditorInstance* /*instance*/, int /*kind*/, int /*reserved*/, void* /*values*/) {
  return kDialogFailed;
}

}  // namespace qd
