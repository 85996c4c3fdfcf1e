/*
 * Builds a full path beside the component, loads the module from there, and keeps it only if its
 * exported version is high enough.
 */
#include "core/sibling_modules.h"

#include <cassert>

#include "core/file_names.h"
#include "core/module_state.h"
#include "core/wide_text.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

using VersionProc = int (*)();

// Through void (*)(): the one function type that converts to any other without a warning.
VersionProc FindVersionProc(HMODULE module, const char* name) {
  return reinterpret_cast<VersionProc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HMODULE LoadFromComponentFolder(const WCHAR* file_name) {
  WCHAR path[MAX_PATH];
  if (!GetModuleDirectory(GetModuleInstance(), path, MAX_PATH)) return nullptr;
  // The sum must stay below MAX_PATH to leave room for the terminating null: 250 and 9 characters
  // fit, 250 and 10 do not.
  if (GetWideTextLength(path) + GetWideTextLength(file_name) >= MAX_PATH) return nullptr;
  return LoadLibraryW(AppendWideText(path, file_name));
}

}  // namespace

int LoadSiblingModule(const WCHAR* file_name, int lowest_version, int preferred_version,
                      const char* version_export, HMODULE* module) {
  assert(file_name && module);
  *module = nullptr;
  HMODULE loaded = LoadFromComponentFolder(file_name);
  if (!loaded) return kSiblingNotLoaded;
  if (!version_export) {
    *module = loaded;
    return kSiblingLoaded;
  }
  VersionProc version_proc = FindVersionProc(loaded, version_export);
  int version = version_proc ? version_proc() : 0;
  if (!version_proc || version < lowest_version) {
    FreeLibrary(loaded);
    return kSiblingTooOld;
  }
  *module = loaded;
  // With lowest 3 and preferred 5, version 4 stays loaded but is reported as older.
  return version < preferred_version ? kSiblingOlderThanPreferred : kSiblingLoaded;
}

}  // namespace qd
