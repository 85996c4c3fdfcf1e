/* The COM core that data exchange needs: interface ids, IUnknown, data objects and their
 * format enumerators, streams and storages (as interfaces only), drop sources and targets,
 * task memory, ReleaseStgMedium, and in-process drag and drop (RegisterDragDrop,
 * DoDragDrop).
 *
 * Interfaces are C++ classes of pure virtual functions in Windows' slot order, with no
 * virtual destructor, so their tables have exactly those slots. Every object lives in
 * this process; nothing is marshalled. */
#ifndef QDWIN_OLE_H
#define QDWIN_OLE_H

#include "qdwin/types.h"
#include "qdwin/oleauto.h"

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
#ifdef __cplusplus
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
#else
typedef const IID* REFIID;
typedef const CLSID* REFCLSID;
#endif

typedef WORD CLIPFORMAT;
typedef struct { LONGLONG QuadPart; } LARGE_INTEGER;
typedef struct { ULONGLONG QuadPart; } ULARGE_INTEGER;

#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define TYMED_GDI 16
#define TYMED_MFPICT 32
#define TYMED_ENHMF 64

#define DATADIR_GET 1
#define DATADIR_SET 2

#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1

#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

#define DV_E_FORMATETC ((HRESULT)0x80040064)
#define DATA_S_SAMEFORMATETC ((HRESULT)0x00040130)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003)
#define DRAGDROP_S_DROP ((HRESULT)0x00040100)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#define S_OK_ALREADY_INITIALIZED ((HRESULT)1)

typedef struct tagDVTARGETDEVICE {
  DWORD tdSize;
  WORD tdDriverNameOffset;
  WORD tdDeviceNameOffset;
  WORD tdPortNameOffset;
  WORD tdExtDevmodeOffset;
  BYTE tdData[1];
} DVTARGETDEVICE;

typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
} FORMATETC;

typedef struct tagSTATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
} STATSTG;

#ifdef __cplusplus

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

struct ISequentialStream : IUnknown {
  virtual HRESULT Read(void* data, ULONG count, ULONG* read) = 0;
  virtual HRESULT Write(const void* data, ULONG count, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** copy) = 0;
};

struct IStorage : IUnknown {
  virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** stream) = 0;
  virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2, IStream** stream) = 0;
  virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStorage** storage) = 0;
  virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, LPOLESTR* exclude, DWORD reserved,
                              IStorage** storage) = 0;
  virtual HRESULT CopyTo(DWORD exclude_count, const IID* exclude_ids, LPOLESTR* exclude_names, IStorage* target) = 0;
  virtual HRESULT MoveElementTo(LPCOLESTR name, IStorage* target, LPCOLESTR new_name, DWORD flags) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IUnknown** elements) = 0;
  virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
  virtual HRESULT RenameElement(LPCOLESTR old_name, LPCOLESTR new_name) = 0;
  virtual HRESULT SetElementTimes(LPCOLESTR name, const FILETIME* created, const FILETIME* accessed,
                                  const FILETIME* modified) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
};

#endif /* __cplusplus */

typedef struct tagSTGMEDIUM {
  DWORD tymed;
  union {
    HBITMAP hBitmap;
    HENHMETAFILE hEnhMetaFile;
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
#ifdef __cplusplus
    IStream* pstm;
    IStorage* pstg;
#else
    void* pstm;
    void* pstg;
#endif
  };
#ifdef __cplusplus
  IUnknown* pUnkForRelease;
#else
  void* pUnkForRelease;
#endif
} STGMEDIUM;

#ifdef __cplusplus
static_assert(sizeof(FORMATETC) == 32 && offsetof(FORMATETC, ptd) == 8 && offsetof(FORMATETC, tymed) == 24,
              "FORMATETC layout");
static_assert(sizeof(STGMEDIUM) == 24 && offsetof(STGMEDIUM, pUnkForRelease) == 16, "STGMEDIUM layout");

struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* elements, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;
};

struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IUnknown* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IUnknown** enumerator) = 0;
};

struct IDropSource : IUnknown {
  virtual HRESULT QueryContinueDrag(BOOL escape_pressed, DWORD key_state) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD key_state, POINT point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD key_state, POINT point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD key_state, POINT point, DWORD* effect) = 0;
};

#else
typedef struct IUnknown IUnknown;
typedef struct IDataObject IDataObject;
typedef struct IDropSource IDropSource;
typedef struct IDropTarget IDropTarget;
#endif /* __cplusplus */

QDWIN_BEGIN_DECLS

/* Data exported from qdwin. */
#define QDWIN_DATA extern __attribute__((visibility("default")))
QDWIN_DATA const IID IID_IUnknown;
QDWIN_DATA const IID IID_IDataObject;
QDWIN_DATA const IID IID_IEnumFORMATETC;
QDWIN_DATA const IID IID_IDropSource;
QDWIN_DATA const IID IID_IDropTarget;
QDWIN_DATA const IID IID_IStream;
QDWIN_DATA const IID IID_IStorage;

QDWIN_API BOOL IsEqualGUID(const GUID* a, const GUID* b);

/* The task allocator. */
QDWIN_API LPVOID CoTaskMemAlloc(SIZE_T size);
QDWIN_API LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
QDWIN_API void CoTaskMemFree(LPVOID block);

/* Frees what a medium holds: through pUnkForRelease->Release when it names an owner, else by
 * its type (GlobalFree, DeleteObject, DeleteEnhMetaFile, Release of the stream or storage,
 * CoTaskMemFree of a file name). The medium is zeroed. */
QDWIN_API void ReleaseStgMedium(STGMEDIUM* medium);

/* Counted per thread: S_OK for the first call, S_FALSE for each further one. */
QDWIN_API HRESULT OleInitialize(LPVOID reserved);
QDWIN_API void OleUninitialize(void);
/* Keeps one reference on the object while locked; the unlock releases it. */
QDWIN_API HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL last_unlock_releases);

/* One drop target per window; the registration holds a reference until RevokeDragDrop or
 * the window's destruction. Both need OleInitialize on the thread. */
QDWIN_API HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
QDWIN_API HRESULT RevokeDragDrop(HWND window);
/* The modal drag loop on the calling thread. It reads the input that reaches the thread's
 * queue (mouse moves, buttons, keys), asks the source whether to go on with the key state
 * of each event, and drives the target registered for the window under the pointer (the
 * nearest registered ancestor). */
QDWIN_API HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect);

QDWIN_END_DECLS

#endif
