/* Everything of qdwin that the component and hosts use. */
#ifndef QDWIN_WINDOWS_H
#define QDWIN_WINDOWS_H

#include "qdwin/types.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "qdwin/gdi.h"
#include "qdwin/oleauto.h"
#include "qdwin/imm.h"
#include "qdwin/ole.h"
#include "qdwin/controls.h"

#endif
