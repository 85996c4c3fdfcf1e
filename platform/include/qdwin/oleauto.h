#ifndef QDWIN_OLEAUTO_H
#define QDWIN_OLEAUTO_H

#include "qdwin/types.h"

#endif
