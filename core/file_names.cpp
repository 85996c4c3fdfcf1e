/*
 * Takes file names apart by scanning from the end, so the last dot or separator decides; results
 * go into the caller's own buffers and nothing is allocated.
 */
#include "core/file_names.h"

#include <cassert>

#include "core/wide_text.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

bool IsFolderSeparator(WCHAR ch) { return ch == u'\\' || ch == u'/' || ch == u':'; }

}  // namespace

WCHAR* CutFileExtension(WCHAR* name) {
  assert(name);
  for (int i = GetWideTextLength(name) - 1; i >= 0; --i) {
    if (IsFolderSeparator(name[i])) break;
    if (name[i] == u'.') {
      // Only the last dot is cut: a.tar.gz becomes a.tar, and the answer points at the new
      // terminator.
      name[i] = 0;
      return name + i;
    }
  }
  return name;
}

// The size of out is not passed, so it must hold the whole path, which is copied when no separator
// is found.
WCHAR* GetFileNamePart(const WCHAR* path, WCHAR* out) {
  assert(path && out);
  int start = 0;
  for (int i = GetWideTextLength(path) - 1; i >= 1; --i) {
    if (IsFolderSeparator(path[i])) {
      start = i + 1;
      break;
    }
  }
  return CopyWideText(out, path + start);
}

int GetModuleDirectory(HMODULE module, WCHAR* buffer, int capacity) {
  assert(buffer && capacity > 0);
  DWORD length = GetModuleFileNameW(module, buffer, static_cast<DWORD>(capacity));
  // A name that filled the whole buffer was cut short; its folder cannot be trusted.
  if (length == 0 || length >= static_cast<DWORD>(capacity)) {
    buffer[0] = 0;
    return 0;
  }
  int end = 0;
  for (int i = static_cast<int>(length) - 1; i >= 0; --i) {
    if (buffer[i] == u'\\' || buffer[i] == u'/') {
      end = i + 1;
      break;
    }
  }
  // end is at most length, which is below capacity here, so the terminator fits.
  buffer[end] = 0;
  return 1;
}

}  // namespace qd
