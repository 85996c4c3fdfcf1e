// What the OLE parts of qdwin share: whether the calling thread initialised OLE.
#pragma once

namespace qdwin::ole {

bool IsOleInitialized();

}  // namespace qdwin::ole
