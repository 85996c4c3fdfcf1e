/*
 * Keeps the renderings of a drag as a list of format and medium pairs and hands them out through
 * COM. CDataObject holds the list and the reference count that decides its lifetime; the
 * IDataObject part and the enumerators pass each AddRef and Release on to it, so an outstanding
 * pointer or a medium from GetData keeps the data alive. SetData appends to the list, lookups take
 * the first match, and EnumFormatEtc works on a copy of the formats. Reference counts start at
 * zero, so a new object must get its first reference from QueryInterface or AddRef before it is
 * handed out.
 */
#include "exchange/data_object.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace qd {
namespace {

bool SameIid(REFIID a, REFIID b) { return IsEqualGUID(&a, &b) != FALSE; }

// One stored format: what SetData was given, the medium as handed out (its release owner the
// IDataObject part), and the supplier's release owner.
struct RenderingRecord {
  FORMATETC format;
  STGMEDIUM medium;
  IUnknown* supplier_release;
};
// On a 64-bit build FORMATETC takes 32 bytes, STGMEDIUM 24 and the pointer 8, so the record is 64
// bytes with its last field at 56. A target with other sizes stops at compile time.
static_assert(sizeof(RenderingRecord) == 64 && offsetof(RenderingRecord, medium) == 32 &&
              offsetof(RenderingRecord, supplier_release) == 56);

// The tymed fields are bit sets and one shared bit is enough: stored 1 (TYMED_HGLOBAL) matches
// wanted 5 (TYMED_HGLOBAL | TYMED_ISTREAM), but not wanted 4. The target device and lindex take no
// part in the comparison.
bool Matches(const FORMATETC& stored, const FORMATETC& wanted) {
  return stored.cfFormat == wanted.cfFormat && stored.dwAspect == wanted.dwAspect &&
         (stored.tymed & wanted.tymed) != 0;
}

class CEnumFormatEtc final : public IEnumFORMATETC {
 public:
  // Takes over formats, which must come from CoTaskMemAlloc because Release frees it with
  // CoTaskMemFree. It takes no reference on owner; the creator's AddRef does that.
  CEnumFormatEtc(IUnknown* owner, FORMATETC* formats, ULONG count, ULONG index)
      : owner_(owner), formats_(formats), count_(count), index_(index) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!SameIid(iid, IID_IUnknown) && !SameIid(iid, IID_IEnumFORMATETC)) return E_NOINTERFACE;
    *object = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override {
    owner_->AddRef();
    return static_cast<ULONG>(++count_refs_);
  }
  ULONG Release() override {
    // Read into a local because the members are gone after delete this. The owner is released
    // last, as this may be the reference that kept the data object alive.
    IUnknown* owner = owner_;
    const int left = --count_refs_;
    if (left == 0) {
      CoTaskMemFree(formats_);
      delete this;
    }
    owner->Release();
    return static_cast<ULONG>(left);
  }

  HRESULT Next(ULONG count, FORMATETC* elements, ULONG* fetched) override {
    if (formats_ == nullptr) return S_FALSE;
    if (fetched == nullptr && count != 1) return E_POINTER;
    if (fetched != nullptr) *fetched = 0;
    if (elements == nullptr || index_ >= count_) return S_FALSE;
    // Copies what is left, up to count, and moves the position by as much. With 3 formats and
    // index_ at 2, a call for 2 copies one, leaves index_ at 3, reports 1 fetched and returns
    // S_FALSE.
    ULONG copied = 0;
    while (copied < count && index_ < count_) elements[copied++] = formats_[index_++];
    if (fetched != nullptr) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Added in 64 bits so that a huge count cannot wrap: 2 + 0xFFFFFFFF would be 1 in 32 bits and
    // pass the test. A skip past the end is refused and leaves the position where it was.
    if (static_cast<uint64_t>(index_) + count > count_) return S_FALSE;
    index_ += count;
    return S_OK;
  }
  HRESULT Reset() override {
    index_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    // The clone needs its own array, since each enumerator frees the one it holds. An empty list
    // still asks for one element, so a null result can only mean that memory ran out.
    auto* formats = static_cast<FORMATETC*>(CoTaskMemAlloc(sizeof(FORMATETC) * (count_ == 0 ? 1 : count_)));
    if (formats == nullptr) return E_OUTOFMEMORY;
    if (count_ > 0) std::memcpy(formats, formats_, sizeof(FORMATETC) * count_);
    auto* clone = new (std::nothrow) CEnumFormatEtc(owner_, formats, count_, index_);
    if (clone == nullptr) {
      CoTaskMemFree(formats);
      return E_OUTOFMEMORY;
    }
    clone->AddRef();
    *copy = clone;
    return S_OK;
  }

 private:
  IUnknown* owner_;
  FORMATETC* formats_;
  ULONG count_;
  ULONG index_;
  int count_refs_ = 0;
};

class CDataObject;

class CImpIDataObject final : public IDataObject {
 public:
  explicit CImpIDataObject(CDataObject* owner);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* /*format*/, FORMATETC* /*canonical*/) override {
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
  HRESULT DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*) override { return E_FAIL; }
  HRESULT DUnadvise(DWORD) override { return E_FAIL; }
  HRESULT EnumDAdvise(IUnknown**) override { return E_FAIL; }

 private:
  const RenderingRecord* Find(const FORMATETC& wanted) const;

  // Counts only the references taken through this part, for the return values. CDataObject's own
  // count decides when the part goes.
  int refs_ = 0;
  CDataObject* owner_;
};

class CDataObject final : public IUnknown {
 public:
  bool Init() {
    part_ = new (std::nothrow) CImpIDataObject(this);
    return part_ != nullptr;
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // IUnknown is answered with the outer object, also when the question comes through the part,
    // so COM's identity rule holds: both interfaces give the same IUnknown pointer.
    if (SameIid(iid, IID_IUnknown)) {
      *object = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (SameIid(iid, IID_IDataObject)) {
      *object = static_cast<IDataObject*>(part_);
      part_->AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG Release() override {
    const int left = --refs_;
    if (left == 0) Destroy();
    return static_cast<ULONG>(left);
  }

  // Also called directly by CreateDataObject when no reference was ever given out; part_ may then
  // be null, which delete accepts.
  void Destroy() {
    delete part_;
    part_ = nullptr;
    FreeRenderings();
    delete this;
  }

  std::vector<RenderingRecord>& renderings() { return renderings_; }

 private:
  void FreeRenderings() {
    for (RenderingRecord& record : renderings_) {
      // ReleaseStgMedium calls Release on a non-null release owner. The stored one is the part,
      // which Destroy has already deleted, so the supplier's must be back in place first; when
      // that is null, ReleaseStgMedium frees the medium itself.
      record.medium.pUnkForRelease = record.supplier_release;
      ReleaseStgMedium(&record.medium);
    }
    renderings_.clear();
  }

  int refs_ = 0;
  CImpIDataObject* part_ = nullptr;
  std::vector<RenderingRecord> renderings_;
};

CImpIDataObject::CImpIDataObject(CDataObject* owner) : owner_(owner) {}

HRESULT CImpIDataObject::QueryInterface(REFIID iid, void** object) { return owner_->QueryInterface(iid, object); }

ULONG CImpIDataObject::AddRef() {
  ++refs_;
  owner_->AddRef();
  return static_cast<ULONG>(refs_);
}

ULONG CImpIDataObject::Release() {
  const int left = --refs_;
  owner_->Release();  // may delete this part
  return static_cast<ULONG>(left);
}

// The result points into the vector, so it holds only until the next SetData, which may move the
// records.
const RenderingRecord* CImpIDataObject::Find(const FORMATETC& wanted) const {
  for (const RenderingRecord& record : owner_->renderings()) {
    if (Matches(record.format, wanted)) return &record;
  }
  return nullptr;
}

HRESULT CImpIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (format == nullptr || medium == nullptr) return DV_E_FORMATETC;
  const RenderingRecord* record = Find(*format);
  if (record == nullptr) return DV_E_FORMATETC;
  *medium = record->medium;
  medium->pUnkForRelease = static_cast<IDataObject*>(this);
  // ReleaseStgMedium releases a stream or storage pointer even when a release owner is set.
  // Without this extra reference the receiver would use up the stored one.
  if (medium->tymed == TYMED_ISTREAM && medium->pstm != nullptr) medium->pstm->AddRef();
  if (medium->tymed == TYMED_ISTORAGE && medium->pstg != nullptr) medium->pstg->AddRef();
  // Pays for the Release that the receiver's ReleaseStgMedium makes on the part.
  AddRef();
  return S_OK;
}

HRESULT CImpIDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
  if (format == nullptr || medium == nullptr) return DV_E_FORMATETC;
  const DWORD wanted = format->tymed & (TYMED_ISTREAM | TYMED_ISTORAGE);
  if (wanted == 0) return DV_E_FORMATETC;
  // Only a rendering that really holds a stream or a storage can be copied into the
  // caller's: a global memory handle is never taken for an interface.
  for (const RenderingRecord& record : owner_->renderings()) {
    if (!Matches(record.format, *format) || (record.medium.tymed & wanted) == 0) continue;
    if (format->tymed == TYMED_ISTORAGE) {
      if (record.medium.tymed != TYMED_ISTORAGE || record.medium.pstg == nullptr || medium->pstg == nullptr) {
        return DV_E_FORMATETC;
      }
      medium->tymed = TYMED_ISTORAGE;
      return record.medium.pstg->CopyTo(0, nullptr, nullptr, medium->pstg);
    }
    if (record.medium.tymed != TYMED_ISTREAM || record.medium.pstm == nullptr || medium->pstm == nullptr) {
      return DV_E_FORMATETC;
    }
    STATSTG stat{};
    // STATFLAG_NONAME leaves out the name, which would otherwise be allocated and have to be freed
    // here. Only cbSize is needed, as the limit for the copy.
    const HRESULT rc = record.medium.pstm->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(rc)) return rc;
    medium->tymed = TYMED_ISTREAM;
    return record.medium.pstm->CopyTo(medium->pstm, stat.cbSize, nullptr, nullptr);
  }
  return DV_E_FORMATETC;
}

HRESULT CImpIDataObject::QueryGetData(FORMATETC* format) {
  if (format == nullptr) return S_FALSE;
  return Find(*format) != nullptr ? S_OK : S_FALSE;
}

HRESULT CImpIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  if (!release) return E_FAIL;  // the object takes only data that it then owns
  if (format == nullptr || medium == nullptr) return E_INVALIDARG;
  RenderingRecord record{};
  record.format = *format;
  record.medium = *medium;
  record.supplier_release = medium->pUnkForRelease;
  // Set without an AddRef: a counted reference from the object to itself would keep it alive for
  // good.
  record.medium.pUnkForRelease = static_cast<IDataObject*>(this);
  try {
    // If the vector cannot grow, nothing is stored and the caller's medium is untouched, so the
    // caller still owns it.
    owner_->renderings().push_back(record);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CImpIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) {
  if (enumerator == nullptr) return E_POINTER;
  *enumerator = nullptr;
  if (direction != DATADIR_GET) return E_FAIL;
  const std::vector<RenderingRecord>& renderings = owner_->renderings();
  const auto count = static_cast<ULONG>(renderings.size());
  auto* formats = static_cast<FORMATETC*>(CoTaskMemAlloc(sizeof(FORMATETC) * (count == 0 ? 1 : count)));
  if (formats == nullptr) return E_FAIL;
  // A snapshot: formats added by a later SetData do not appear in this enumerator or its clones.
  for (ULONG i = 0; i < count; ++i) formats[i] = renderings[i].format;
  auto* made = new (std::nothrow) CEnumFormatEtc(owner_, formats, count, 0);
  if (made == nullptr) {
    CoTaskMemFree(formats);
    return E_FAIL;
  }
  made->AddRef();
  *enumerator = made;
  return S_OK;
}

}  // namespace

HRESULT CreateDataObject(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  auto* made = new (std::nothrow) CDataObject();
  if (made == nullptr) return E_OUTOFMEMORY;
  if (!made->Init()) {
    made->Destroy();
    return E_OUTOFMEMORY;
  }
  const HRESULT rc = made->QueryInterface(iid, object);
  // A failed QueryInterface has added no reference, so no Release would ever bring the count to
  // zero; the object is destroyed directly.
  if (FAILED(rc)) made->Destroy();
  return rc;
}

}  // namespace qd
