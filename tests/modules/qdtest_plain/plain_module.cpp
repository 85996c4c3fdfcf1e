// A module without an entry point: the loader must load it and count its references alone.
#include "qdwin/types.h"

QD_EXPORT int QdTestPlainMarker(void) { return 42; }
