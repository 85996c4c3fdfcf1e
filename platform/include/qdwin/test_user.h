#ifndef QDWIN_TEST_USER_H
#define QDWIN_TEST_USER_H

#include "qdwin/types.h"

#endif
