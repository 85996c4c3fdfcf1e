// The password services of the RTF filter module: a protection password turned into its
// stored form, and a typed password checked against that form. The module is loaded from the
// component's own folder for each call and freed right after it.
#pragma once

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

constexpr ErrorCode kErrorPasswordModuleMissing = 30400;  // QDERR_FILTERMODULEMISSING
constexpr ErrorCode kErrorPasswordEntryMissing = 34497;   // QDERR_FILTERENTRYMISSING
constexpr ErrorCode kErrorPasswordNotStored = 34498;      // the module made no stored form

// The stored form (a zero-terminated UTF-16 text) in a new block the caller frees; null with
// *error when the module, its entry or its answer is missing.
HGLOBAL EncryptDocumentPassword(const WCHAR* password, ErrorCode* error);
// Nonzero when the module's VerifyPassword accepts the offered password; 0 also when the
// module or its entry is missing.
int VerifyStoredPassword(const WCHAR* offered, const WCHAR* stored);

}  // namespace qd
