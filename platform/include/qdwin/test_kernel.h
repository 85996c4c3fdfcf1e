#ifndef QDWIN_TEST_KERNEL_H
#define QDWIN_TEST_KERNEL_H

#include "qdwin/types.h"

#endif
