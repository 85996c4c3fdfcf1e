// Header and footer link references: least form, over a registry that holds no links yet.
#include "render/header_footer_links.h"

#include "store/store_errors.h"

namespace qd {

ErrorCode TryAddHeaderFooterRef(uint16_t* link) {
  *link = 0;
  return store_errors::kTableEmpty;
}

ErrorCode ReleaseHeaderFooterLink(uint16_t /*link*/) { return store_errors::kReleaseEmpty; }

bool LookUpHeaderFooterLink(uint16_t /*link*/, HeaderFooterLinkView* view) {
  *view = HeaderFooterLinkView{nullptr, 0};
  return false;
}

}  // namespace qd
