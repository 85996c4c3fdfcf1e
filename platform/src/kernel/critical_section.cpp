// The critical section: a recursive mutex that the CRITICAL_SECTION record points to from
// DebugInfo (so the record must stay where it was initialised, as on Windows). The owner
// fields of the record are kept for debuggers: while held, OwningThread is the owner's
// thread id and RecursionCount its depth; free, both are 0 and LockCount is -1.
#include <mutex>

#include "qdwin/kernel.h"

namespace qdwin::kernel {
namespace {

struct SectionLock {
  std::recursive_mutex mutex;
};

SectionLock* LockOf(LPCRITICAL_SECTION section) { return static_cast<SectionLock*>(section->DebugInfo); }

HANDLE ThreadAsHandle() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId())); }

void NoteEntered(LPCRITICAL_SECTION section) {
  section->OwningThread = ThreadAsHandle();
  ++section->RecursionCount;
  ++section->LockCount;
}

}  // namespace
}  // namespace qdwin::kernel

using namespace qdwin::kernel;

QDWIN_API void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  *section = CRITICAL_SECTION{};
  section->DebugInfo = new SectionLock();
  section->LockCount = -1;
}

QDWIN_API void EnterCriticalSection(LPCRITICAL_SECTION section) {
  LockOf(section)->mutex.lock();
  NoteEntered(section);
}

QDWIN_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!LockOf(section)->mutex.try_lock()) return FALSE;
  NoteEntered(section);
  return TRUE;
}

QDWIN_API void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // Leaving a section this thread does not hold would corrupt the mutex: refuse it.
  if (section->OwningThread != ThreadAsHandle() || section->RecursionCount <= 0) return;
  --section->LockCount;
  if (--section->RecursionCount == 0) section->OwningThread = nullptr;
  LockOf(section)->mutex.unlock();
}

QDWIN_API void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete LockOf(section);
  *section = CRITICAL_SECTION{};
}
