// FillDragDataObject: the renderings a drag of the selection stores in its data object,
// all made before the drag loop starts: "QD32 Format", "Rich Text Format" (when the RTF
// module gives some) and CF_UNICODETEXT, each as global memory.
#pragma once

#include "core/errors.h"
#include "qdwin/ole.h"

namespace qd {

struct CEditorInstance;

// An empty selection stores nothing and succeeds.
[[nodiscard]] ErrorCode FillDragDataObject(HWND window, CEditorInstance* instance, IDataObject* data);

}  // namespace qd
