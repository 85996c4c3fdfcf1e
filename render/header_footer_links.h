// The references that section entries hold on header and footer links, over the process's
// header/footer registry.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

// One more reference to a link; *link becomes 0 when the registry does not hold it.
// kTableEmpty when the registry is empty.
[[nodiscard]] ErrorCode TryAddHeaderFooterRef(uint16_t* link);
// One reference less; the window of a link whose count reaches 0 is destroyed.
// kReleaseEmpty when the registry is empty, kReleaseUnknownId for an unknown link.
[[nodiscard]] ErrorCode ReleaseHeaderFooterLink(uint16_t link);

// What the registry holds for a link: its window and measured height (twips).
struct HeaderFooterLinkView {
  HWND window;
  int32_t measured_height;
};
// False for link 0, for a link the registry does not hold and for one whose reference count
// is 0: such a link has no window.
bool LookUpHeaderFooterLink(uint16_t link, HeaderFooterLinkView* view);

}  // namespace qd
