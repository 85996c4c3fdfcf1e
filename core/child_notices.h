// How an owner passes on the notices of its nested editor windows (header and footer windows,
// the footnote editing window): the codes it queues again to the host with value 0, and the
// codes it sends to the host at once with the child's value.
#pragma once

#include <cstdint>

namespace qd {

constexpr bool IsChildNoticeQueuedWithoutValue(uint16_t code) {
  return (code >= 1798 && code <= 1800) || code == 1804 || code == 1805 || code == 1815 || code == 1819 ||
         code == 1820 || code == 1825 || code == 1832 || code == 1841 || code == 1842 || code == 1856 ||
         (code >= 1863 && code <= 1866);
}

constexpr bool IsChildNoticeSentAtOnce(uint16_t code) {
  return code == 1806 || code == 1833 || code == 1835 || code == 1867 || code == 1892;
}

}  // namespace qd
