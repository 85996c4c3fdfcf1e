#ifndef QDWIN_USER_H
#define QDWIN_USER_H

#include "qdwin/types.h"

#endif
