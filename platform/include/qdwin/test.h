/* The qdwin test interface: what a test drives that a user would (the clock, input, the
 * message pump) and what it reads that a user would see. Each part has its own header. */
#ifndef QDWIN_TEST_H
#define QDWIN_TEST_H

#include "qdwin/test_kernel.h"
#include "qdwin/test_user.h"
#include "qdwin/test_gdi.h"
#include "qdwin/test_imm.h"
#include "qdwin/test_ole.h"
#include "qdwin/test_shell.h"

#endif
