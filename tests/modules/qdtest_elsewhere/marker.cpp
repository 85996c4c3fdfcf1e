// A module that lives in a folder of its own, without siblings: tests name it as the
// component's module to see what happens when a sibling module is missing.
#include "qdwin/types.h"

QD_EXPORT int QdTestElsewhereMarker(void) { return 1; }
