// The input-method messages. Least form: the handler is not built yet and answers 0; the
// dispatch table already routes its messages here.
#include "core/message_families.h"

namespace qd {

LRESULT HandleImeMessage(HWND /*window*/, UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/,
               CEditorInstance* /*instance*/) {
  return 0;
}

}  // namespace qd
