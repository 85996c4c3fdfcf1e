// The protection flags stored with a document and the allowed-operations word they stand
// for, and which save formats can carry a password-protected document.
//
// The two conversions are inverse on every bit they map; stored bits without a meaning here
// are dropped.
#pragma once

#include <cstdint>

namespace qd {

constexpr uint16_t kPermissionFilterPassword = 0x2000;  // the RTF module checks the password
constexpr uint16_t kPermissionHostPassword = 0x4000;    // the host checks the password
constexpr uint32_t kStoredFilterPassword = 0x0400;
constexpr uint32_t kStoredHostPassword = 0x0800;

uint16_t ProtectionFromStoredFlags(uint32_t stored);
uint32_t ProtectionToStoredFlags(uint16_t permissions);
// Whether a save of this FormatId keeps a protection password of this scheme.
bool CanSaveProtectedAs(uint16_t format, uint16_t permissions);

}  // namespace qd
