// Placeholder until the driver lands.
#include "layout/layout_pass.h"

namespace qd {

ErrorCode LockTextBlock(CTextBlock* /*block*/, TextBlockAccess* access, bool /*with_position_buffer*/) {
  *access = TextBlockAccess{};
  return kOk;
}
void UnlockTextBlock(CTextBlock* /*block*/, TextBlockAccess* access) { *access = TextBlockAccess{}; }
ErrorCode GrowPositionBuffer(TextBlockAccess* /*access*/, int /*n*/) { return kOk; }

}  // namespace qd
