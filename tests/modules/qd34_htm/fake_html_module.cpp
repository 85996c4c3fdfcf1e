// A stand-in for the HTML filter module; its documents begin with the marker below.
#define QD_FAKE_FILTER_MARKER "<html>QD"
#include "../fake_filter.h"
