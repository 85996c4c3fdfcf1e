// The localised text loader.
//
// A window's texts come from the core module in its user-interface language (German texts
// carry the English id plus 1000), from a resource module the host named, or, for the
// language code 20000, from a host callback. Whatever the first road yields nothing for
// falls back to the plain id of the core module.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The host's text callback (language code 20000): request is (capacity << 16) | string id;
// it fills the buffer. Its answer is not used.
using TextCallback = INT (*)(UINT request, WCHAR* buffer);

inline constexpr uint16_t kCallbackLanguageCode = 20000;

// The loaded text's length; 0 (and an empty buffer) when no road yields a text.
int LoadLocalizedString(UINT string_id, WCHAR* buffer, int capacity, uint16_t language_code,
                        HANDLE module_or_callback);
// LoadLocalizedString with the window's language code and its module or callback.
int LoadInstanceString(const CEditorInstance* instance, UINT string_id, WCHAR* buffer, int capacity);
// Loads the module again by its own file name so that a window holds its own reference;
// the new handle, or the given value for code 20000 (a callback) or when that fails.
HANDLE AddModuleReference(HANDLE module, uint16_t language_code);

}  // namespace qd
