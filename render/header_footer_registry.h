// HeaderFooterRegistry: the process-wide table of header and footer windows, created at
// module start-up. Shut-down destroys each link's window, then frees the table.
#pragma once

namespace qd {

class HeaderFooterRegistry {
 public:
  HeaderFooterRegistry() = default;
  ~HeaderFooterRegistry() = default;
  HeaderFooterRegistry(const HeaderFooterRegistry&) = delete;
  HeaderFooterRegistry& operator=(const HeaderFooterRegistry&) = delete;
};

}  // namespace qd
