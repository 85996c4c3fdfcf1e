// Helper controls: hidden editor windows of the same class, placed outside the visible
// screen. The filter helper is handed to filter modules while they convert; the measuring
// helper lets a host measure a native image at a given width.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

inline constexpr UINT kFilterHelperId = 32786;
inline constexpr UINT kMeasuringHelperId = 32774;
inline constexpr ErrorCode kErrorNotHelperControl = 44416;  // QDERR_NOTHELPERCONTROL

// The new filter helper under parent (which is also its source window), or null.
HWND CreateFilterHelperControl(HWND parent);
// The new measuring helper under window, 32000 twips wide at zoom 100, or null.
HWND CreateMeasuringControl(HWND window, const CEditorInstance* instance);

// QDM_LOADHELPERCONTROL: measures the native image at the size record's width (0 or less:
// the helper's own) and empties the helper again. The error comes back in *error.
LRESULT LoadHelperControl(HWND window, CEditorInstance* instance, HGLOBAL image, uint8_t* size_record,
                          ErrorCode* error);

}  // namespace qd
