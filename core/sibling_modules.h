// Loading the component's sibling modules (filter, formula, image control, OLE object and
// watcher modules) from the folder of the component itself.
#pragma once

#include "qdwin/types.h"

namespace qd {

enum SiblingLoadResult : int {
  kSiblingLoaded = 0,
  kSiblingNotLoaded = 1,
  kSiblingOlderThanPreferred = 2,  // loaded all the same
  kSiblingTooOld = 3,              // unloaded again
};

// Loads file_name from the core module's folder. Without a version export name the module
// is taken as it is. Otherwise the export (int (void)) must exist and answer at least
// lowest_version, else the module is unloaded. *module is null unless the result is 0 or 2.
[[nodiscard]] int LoadSiblingModule(const WCHAR* file_name, int lowest_version, int preferred_version,
                                    const char* version_export, HMODULE* module);

}  // namespace qd
