// The tracked changes of an editor window, read as a host reads them: by index, without
// their strings.
#pragma once

#include "qd34.h"
#include "qdwin/windows.h"

namespace qdtest {

// Calls `visit` with each tracked change's record, in the list's order.
template <class Visit>
void ForEachTrackedChange(HWND editor, Visit visit) {
  const auto count = static_cast<int>(SendMessageW(editor, QDM_GETRANGEFIELDCOUNT, 2, 0));
  for (int i = 1; i <= count; ++i) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 2;
    info.index = static_cast<DWORD>(i);
    info.request_flags = 4;
    if (SendMessageW(editor, QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)) == 1) visit(info);
  }
}

}  // namespace qdtest
