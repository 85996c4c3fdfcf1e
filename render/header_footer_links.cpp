// Header and footer link references of section entries, over the process registry.
#include "render/header_footer_links.h"

#include "render/header_footer_registry.h"
#include "store/store_errors.h"

namespace qd {

ErrorCode TryAddHeaderFooterRef(uint16_t* link) {
  HeaderFooterRegistry* registry = ProcessHeaderFooterRegistry();
  // With no registry the reference cannot be counted, so the link is cleared and the caller does
  // not go on holding a number that nothing backs.
  if (registry == nullptr) {
    *link = 0;
    return store_errors::kTableEmpty;
  }
  return registry->AddRef(link);
}

ErrorCode ReleaseHeaderFooterLink(uint16_t link) {
  HeaderFooterRegistry* registry = ProcessHeaderFooterRegistry();
  if (registry == nullptr) return store_errors::kReleaseEmpty;
  return registry->Release(link, false);
}

// The view is cleared before the tests, so after a false answer it holds a null window and height
// 0, not values from an earlier call.
bool LookUpHeaderFooterLink(uint16_t link, HeaderFooterLinkView* view) {
  *view = HeaderFooterLinkView{nullptr, 0};
  HeaderFooterRegistry* registry = ProcessHeaderFooterRegistry();
  if (link == 0 || registry == nullptr) return false;
  HeaderFooterWindowRecord record{};
  if (registry->Find(link, &record) == 0) return false;
  *view = HeaderFooterLinkView{record.window, record.measured_height};
  return true;
}

}  // namespace qd
