// A stand-in for the RTF filter module; its documents begin with the marker below.
#define QD_FAKE_FILTER_MARKER "{\\rtf1 QD"
#include "../fake_filter.h"
