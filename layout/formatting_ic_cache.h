// The information context of a formatting device, borrowed for measuring and given back at
// once. The process keeps one cached context, shared by every editor window and keyed by the
// device value; its bookkeeping runs inside the component lock, its use outside it.
//
// A borrowed context is always usable and set to twips at zoom 100: a printer that cannot be
// opened gives a private display context instead.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

[[nodiscard]] HDC AcquireFormattingIC(uint16_t device);
[[nodiscard]] HDC GetFormattingIC(const CEditorInstance* instance);
// Gives a borrowed context back: the cached one loses a borrower, any other is deleted.
// Null does nothing and answers 1.
BOOL ReleaseFormattingIC(HDC context);
// The next acquisition builds a fresh context (the default printer changed).
void ForgetCachedFormattingDevice();
// Deletes the cached context whatever its borrowers; the last editor window calls it.
void DeleteSharedDC();

// What the cache holds, for tests.
struct FormattingICCacheState {
  uint16_t device;
  HDC context;
  int32_t use_count;
};
FormattingICCacheState GetFormattingICCacheState();

}  // namespace qd
