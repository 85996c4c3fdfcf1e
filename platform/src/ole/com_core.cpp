// The COM core: interface ids, the task allocator, ReleaseStgMedium, OleInitialize and
// CoLockObjectExternal.
//
// Task memory is plain malloc memory. OLE initialisation is counted per thread; the count
// is what RegisterDragDrop and DoDragDrop check.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "ole/ole_state.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/ole.h"

namespace qdwin::ole {
namespace {

// Holds the base services that other COM code builds on: ids and their comparison, task memory,
// release of storage media, and two kinds of counting. OLE initialisation is counted per thread
// and needs no lock, whereas external object locks sit in one process-wide table behind a mutex.
// Each counted lock stands for one reference on the object.
thread_local int ole_init_count = 0;

// Objects locked by CoLockObjectExternal with their lock counts; one reference each.
struct LockTable {
  std::mutex mutex;
  std::unordered_map<IUnknown*, int> locks;
};

LockTable& Locks() {
  // Allocated once and never destroyed, so the table still works while other statics are torn down
  // at exit.
  static auto* table = new LockTable();
  return *table;
}

}  // namespace

bool IsOleInitialized() { return ole_init_count > 0; }

}  // namespace qdwin::ole

// These ids differ only in their first field, so the macro supplies the shared rest. Default
// visibility exports them even from a build that hides symbols.
#define QD_STANDARD_IID(name, d1) \
  QDWIN_EXTERN_C __attribute__((visibility("default"))) const IID name = {d1, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}
QD_STANDARD_IID(IID_IUnknown, 0x00000000);
QD_STANDARD_IID(IID_IStorage, 0x0000000B);
QD_STANDARD_IID(IID_IStream, 0x0000000C);
QD_STANDARD_IID(IID_IEnumFORMATETC, 0x00000103);
QD_STANDARD_IID(IID_IDataObject, 0x0000010E);
QD_STANDARD_IID(IID_IDropSource, 0x00000121);
QD_STANDARD_IID(IID_IDropTarget, 0x00000122);
#undef QD_STANDARD_IID

QDWIN_API BOOL IsEqualGUID(const GUID* a, const GUID* b) {
  if (a == nullptr || b == nullptr) return FALSE;
  return a->Data1 == b->Data1 && a->Data2 == b->Data2 && a->Data3 == b->Data3 &&
         std::memcmp(a->Data4, b->Data4, sizeof(a->Data4)) == 0;
}

// malloc(0) may return null, which would look like a failure, so one byte is requested.
QDWIN_API LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }

// A size of 0 keeps a one-byte block, since realloc with 0 may free it. On failure the old block
// stays valid and still belongs to the caller.
QDWIN_API LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size) { return std::realloc(block, size == 0 ? 1 : size); }

QDWIN_API void CoTaskMemFree(LPVOID block) { std::free(block); }

QDWIN_API void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  IUnknown* owner = medium->pUnkForRelease;
  if (owner != nullptr) {
    // The owner frees the data; only the streams and storages handed out carry their own
    // reference as well.
    if (medium->tymed == TYMED_ISTREAM && medium->pstm != nullptr) medium->pstm->Release();
    if (medium->tymed == TYMED_ISTORAGE && medium->pstg != nullptr) medium->pstg->Release();
    owner->Release();
  } else {
    switch (medium->tymed) {
      case TYMED_HGLOBAL:
        if (medium->hGlobal != nullptr) GlobalFree(medium->hGlobal);
        break;
      case TYMED_FILE:
        CoTaskMemFree(medium->lpszFileName);
        break;
      case TYMED_ISTREAM:
        if (medium->pstm != nullptr) medium->pstm->Release();
        break;
      case TYMED_ISTORAGE:
        if (medium->pstg != nullptr) medium->pstg->Release();
        break;
      case TYMED_GDI:
        if (medium->hBitmap != nullptr) DeleteObject(medium->hBitmap);
        break;
      case TYMED_ENHMF:
        if (medium->hEnhMetaFile != nullptr) DeleteEnhMetaFile(medium->hEnhMetaFile);
        break;
      default:
        break;
    }
  }
  // Clearing the medium drops the stale handles, so a second call on it finds nothing to release.
  std::memset(medium, 0, sizeof(*medium));
}

QDWIN_API HRESULT OleInitialize(LPVOID /*reserved*/) {
  // A nested call returns S_FALSE but still counts, and so needs its own OleUninitialize.
  return qdwin::ole::ole_init_count++ == 0 ? S_OK : S_FALSE;
}

QDWIN_API void OleUninitialize(void) {
  // The count stops at 0; at -1 the next OleInitialize would only bring it back to 0 and the
  // thread would still count as uninitialised.
  if (qdwin::ole::ole_init_count > 0) --qdwin::ole::ole_init_count;
}

QDWIN_API HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL /*last_unlock_releases*/) {
  if (object == nullptr) return E_INVALIDARG;
  auto& table = qdwin::ole::Locks();
  bool release = false;
  {
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.locks.find(object);
    if (lock) {
      if (it == table.locks.end()) table.locks.emplace(object, 1);
      else ++it->second;
    } else {
      // Unlocking an object that holds no lock succeeds without a Release, so references owned by
      // others stay untouched.
      if (it == table.locks.end()) return S_OK;
      if (--it->second == 0) table.locks.erase(it);
      release = true;
    }
  }
  if (lock) object->AddRef();
  // Release runs after the mutex is dropped: it may destroy the object, and a destructor that
  // called back into this function would deadlock on the non-recursive mutex.
  if (release) object->Release();
  return S_OK;
}
