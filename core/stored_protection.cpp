/*
 * Translates protection flags between stored and in-memory form through two bit tables, treating
 * the regions bit separately because its sense is inverted, and decides which formats can keep a
 * password.
 */
#include "core/stored_protection.h"

namespace qd {
namespace {

struct BitPair {
  uint32_t stored;
  uint16_t permission;
};

// Stored bit -> permission bit; 0x0008 comes from either of two stored bits.
constexpr BitPair kFromStored[] = {
    {0x0100, 0x0001}, {0x0200, 0x0002}, {0x0010, 0x0004}, {0x0040, 0x0008}, {0x0080, 0x0008},
    {kStoredFilterPassword, kPermissionFilterPassword}, {kStoredHostPassword, kPermissionHostPassword},
    {0x0002, 0x0800},
};
// Permission 0x0008 writes both stored bits, so a stored 0x0040 alone comes back as 0x00C0.
constexpr BitPair kToStored[] = {
    {0x0100, 0x0001}, {0x0200, 0x0002}, {0x0010, 0x0004}, {0x00C0, 0x0008},
    {0x0002, 0x0800}, {kStoredFilterPassword, kPermissionFilterPassword}, {kStoredHostPassword, kPermissionHostPassword},
};
constexpr uint16_t kRegionsInForce = 0x0010;
constexpr uint32_t kStoredRegionsOff = 0x0020;
// Includes kStoredRegionsOff. Permissions of 0 become 0x002D, and since no table entry matches its
// other bits, reading it gives 0 again.
constexpr uint32_t kStoredWithoutRegions = 0x002D;

}  // namespace

uint16_t ProtectionFromStoredFlags(uint32_t stored) {
  uint16_t p = (stored & kStoredRegionsOff) == 0 ? kRegionsInForce : 0;
  for (const BitPair& b : kFromStored) {
    if (stored & b.stored) p |= b.permission;
  }
  return p;
}

uint32_t ProtectionToStoredFlags(uint16_t permissions) {
  uint32_t s = (permissions & kRegionsInForce) == 0 ? kStoredWithoutRegions : 0;
  for (const BitPair& b : kToStored) {
    if (permissions & b.permission) s |= b.stored;
  }
  return s;
}

bool CanSaveProtectedAs(uint16_t format, uint16_t permissions) {
  // Without a password any format will do. Otherwise the format must support the scheme: 14 needs
  // the host bit, 7, 11 and 16 the filter bit.
  if ((permissions & (kPermissionFilterPassword | kPermissionHostPassword)) == 0) return true;
  switch (format) {
    case 3: case 4: case 5: case 8: case 9: case 10:
      return true;
    case 14:
      return (permissions & kPermissionHostPassword) != 0;
    case 7: case 11: case 16:
      return (permissions & kPermissionFilterPassword) != 0;
    default:
      return false;
  }
}

}  // namespace qd
