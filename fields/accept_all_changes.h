// A copy of a native image with every tracked change accepted, for copies of a selection
// that leave the changes behind.
#pragma once

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct NativeImage;

inline constexpr ErrorCode kErrorAcceptAllFailed = 0xA056;

// The image goes through a hidden editor window that accepts the changes from the last to
// the first. On success *image is the new image (the old one freed); otherwise it is kept
// and the answer is kErrorAcceptAllFailed.
[[nodiscard]] ErrorCode AcceptAllChangesInData(CEditorInstance* instance, NativeImage* image);

}  // namespace qd
