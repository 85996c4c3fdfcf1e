// The drag's data object as a COM object: matching, the release rules of the media it hands
// out, SetData's ownership, and the format enumerator's counting.
#include <gtest/gtest.h>

#include <cstring>

#include "exchange/data_object.h"
#include "qdwin/kernel.h"
#include "qdwin/ole.h"
#include "qdwin/user.h"

namespace qdtest {
namespace {

// Both values lie in the range from 0xC000 to 0xFFFF used for registered formats, so they cannot
// collide with standard ones such as CF_UNICODETEXT.
constexpr UINT kFormatA = 0xC100;
constexpr UINT kFormatB = 0xC101;

// An lindex of -1 asks for the whole content, the usual value for DVASPECT_CONTENT. Tests change
// single fields of the result to provoke a mismatch.
FORMATETC Etc(UINT format, DWORD tymed = TYMED_HGLOBAL) {
  FORMATETC etc{};
  etc.cfFormat = static_cast<CLIPFORMAT>(format);
  etc.dwAspect = DVASPECT_CONTENT;
  etc.lindex = -1;
  etc.tymed = tymed;
  return etc;
}

// The block includes the terminator and is unlocked before it is returned. The caller owns it
// until Put hands it to the data object.
HGLOBAL Text(const char* text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
  GlobalUnlock(block);
  return block;
}

// An owner that frees nothing and counts its releases.
struct CountingOwner final : IUnknown {
  int releases = 0;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // References are not tracked, so the constant says nothing about lifetime.
  ULONG AddRef() override { return 1; }
  // This never deletes the object, which is a local variable of its test. The value returned is
  // the number of calls so far, not the references left.
  ULONG Release() override { return static_cast<ULONG>(++releases); }
};

class DataObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, qd::CreateDataObject(IID_IDataObject, reinterpret_cast<void**>(&data_)));
    ASSERT_NE(data_, nullptr);
  }
  void TearDown() override {
    if (data_ != nullptr) {
      // The fixture holds the last reference, so a result above zero means that a medium or an
      // enumerator still holds the object.
      EXPECT_EQ(0u, data_->Release());
    }
  }
  // Passing TRUE gives the medium to the object on success, so callers must not free the block
  // afterwards. The exception is a block with its own release owner: the object then calls that
  // owner, and freeing remains the supplier's business.
  void Put(UINT format, HGLOBAL block, IUnknown* owner = nullptr) {
    FORMATETC etc = Etc(format);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    medium.pUnkForRelease = owner;
    ASSERT_EQ(S_OK, data_->SetData(&etc, &medium, TRUE));
  }
  IDataObject* data_ = nullptr;
};

TEST_F(DataObjectTest, MatchingAndRefusals) {
  Put(CF_UNICODETEXT, Text("x"));
  FORMATETC stream = Etc(CF_UNICODETEXT, TYMED_ISTREAM);
  FORMATETC either = Etc(CF_UNICODETEXT, TYMED_ISTREAM | TYMED_HGLOBAL);
  // Nothing is stored under kFormatA, and QueryGetData answers that with S_FALSE. This is a
  // success code, so callers must compare with S_OK and not use SUCCEEDED.
  FORMATETC other = Etc(kFormatA);
  FORMATETC icon = Etc(CF_UNICODETEXT);
  icon.dwAspect = DVASPECT_ICON;
  STGMEDIUM medium{};
  struct Case {
    const char* what;
    HRESULT got;
    HRESULT expected;
  } cases[] = {
      {"GetData wants a stream only", data_->GetData(&stream, &medium), DV_E_FORMATETC},
      {"GetData null format", data_->GetData(nullptr, &medium), DV_E_FORMATETC},
      {"QueryGetData no match", data_->QueryGetData(&other), S_FALSE},
      {"QueryGetData other aspect", data_->QueryGetData(&icon), S_FALSE},
      {"QueryGetData null", data_->QueryGetData(nullptr), S_FALSE},
      {"QueryGetData any shared medium bit", data_->QueryGetData(&either), S_OK},
      {"GetDataHere for global memory", data_->GetDataHere(&icon, &medium), DV_E_FORMATETC},
      // A stored global handle is never used as a stream.
      {"GetDataHere stream on a global rendering", data_->GetDataHere(&either, &medium), DV_E_FORMATETC},
      {"GetCanonicalFormatEtc", data_->GetCanonicalFormatEtc(&other, nullptr), DATA_S_SAMEFORMATETC},
      {"SetData without release", data_->SetData(&other, &medium, FALSE), E_FAIL},
      {"DAdvise", data_->DAdvise(&other, 0, nullptr, nullptr), E_FAIL},
  };
  // The calls were already made, in order, while the array was being initialised; the loop just
  // compares, so one wrong answer does not hide the others.
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.got) << c.what;
  // A non-null start value makes the later check meaningful: the failing call must itself clear
  // the output pointer. The same goes for the QueryInterface call below.
  IEnumFORMATETC* enumerator = reinterpret_cast<IEnumFORMATETC*>(1);
  EXPECT_EQ(E_FAIL, data_->EnumFormatEtc(DATADIR_SET, &enumerator));
  EXPECT_EQ(nullptr, enumerator);
  void* unknown = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, data_->QueryInterface(IID_IDropTarget, &unknown));
  EXPECT_EQ(nullptr, unknown);
}

TEST_F(DataObjectTest, MediaHandedOutStayOwnedByTheObject) {
  Put(kFormatA, Text("first"));
  Put(kFormatA, Text("second"));
  FORMATETC etc = Etc(kFormatA);
  STGMEDIUM one{};
  STGMEDIUM two{};
  ASSERT_EQ(S_OK, data_->GetData(&etc, &one));
  ASSERT_EQ(S_OK, data_->GetData(&etc, &two));
  EXPECT_EQ(one.hGlobal, two.hGlobal) << "the first rendering of a format wins";
  const HGLOBAL kept = one.hGlobal;
  // ReleaseStgMedium frees the handle unless the medium names a release owner, in which case it
  // calls that owner. The block can be read after both releases only because the media name one.
  ReleaseStgMedium(&one);
  ReleaseStgMedium(&two);
  EXPECT_STREQ("first", static_cast<const char*>(GlobalLock(kept)));
  GlobalUnlock(kept);
}

TEST_F(DataObjectTest, SuppliersReleaseOwnerIsPutBack) {
  CountingOwner owner;
  HGLOBAL block = Text("owned elsewhere");
  Put(kFormatB, block, &owner);
  FORMATETC etc = Etc(kFormatB);
  STGMEDIUM medium{};
  ASSERT_EQ(S_OK, data_->GetData(&etc, &medium));
  // The medium carries a different owner from the supplier's, so releasing it must not reach the
  // supplier while the object still holds the block.
  EXPECT_NE(static_cast<IUnknown*>(&owner), medium.pUnkForRelease);
  ReleaseStgMedium(&medium);
  EXPECT_EQ(0, owner.releases);
  EXPECT_EQ(0u, data_->Release());
  // The object is gone; a null pointer tells TearDown not to release it again.
  data_ = nullptr;
  EXPECT_EQ(1, owner.releases);
  GlobalFree(block);  // the supplier's owner frees nothing: the block is still ours
}

TEST_F(DataObjectTest, EnumeratorCountsAndClones) {
  Put(kFormatA, Text("a"));
  Put(kFormatB, Text("b"));
  Put(kFormatA, Text("a again"));
  IEnumFORMATETC* formats = nullptr;
  ASSERT_EQ(S_OK, data_->EnumFormatEtc(DATADIR_GET, &formats));
  FORMATETC got[3] = {};
  ULONG fetched = 9;
  // Asking for more than one entry without a place for the count is refused, and the position
  // stays put: the next call still returns the first entry.
  EXPECT_EQ(E_POINTER, formats->Next(2, got, nullptr));
  ASSERT_EQ(S_OK, formats->Next(1, got, nullptr));
  EXPECT_EQ(kFormatA, got[0].cfFormat);

  IEnumFORMATETC* clone = nullptr;
  ASSERT_EQ(S_OK, formats->Clone(&clone));
  // The list is A, B, A and one entry is already taken. A request for three therefore yields two,
  // with S_FALSE and the true count.
  EXPECT_EQ(S_FALSE, formats->Next(3, got, &fetched));
  EXPECT_EQ(2u, fetched);
  EXPECT_EQ(kFormatB, got[0].cfFormat);
  EXPECT_EQ(kFormatA, got[1].cfFormat) << "a second rendering of a format is listed too";
  EXPECT_EQ(S_FALSE, formats->Next(1, got, &fetched));
  EXPECT_EQ(0u, fetched);

  ASSERT_EQ(S_OK, clone->Next(1, got, &fetched));
  EXPECT_EQ(kFormatB, got[0].cfFormat) << "the clone goes on from the index it was made at";
  // The clone stood at index 2 of 3, so this skip reaches the end and further calls return
  // S_FALSE.
  EXPECT_EQ(S_OK, clone->Skip(1));
  EXPECT_EQ(S_FALSE, clone->Next(1, got, &fetched));
  EXPECT_EQ(S_FALSE, clone->Skip(1));
  EXPECT_EQ(S_OK, clone->Reset());
  // Skipping past the end fails and leaves the position unchanged; otherwise the skip by 3 that
  // follows could not succeed.
  EXPECT_EQ(S_FALSE, clone->Skip(4));
  EXPECT_EQ(S_OK, clone->Skip(3));
  EXPECT_EQ(0u, clone->Release());
  EXPECT_EQ(0u, formats->Release());
}

TEST_F(DataObjectTest, AnEmptyObjectEnumeratesNothing) {
  IEnumFORMATETC* formats = nullptr;
  ASSERT_EQ(S_OK, data_->EnumFormatEtc(DATADIR_GET, &formats));
  FORMATETC got{};
  // The 5 shows that the count is really written as zero, even when there is nothing to return.
  ULONG fetched = 5;
  EXPECT_EQ(S_FALSE, formats->Next(1, &got, &fetched));
  EXPECT_EQ(0u, fetched);
  formats->Release();
}

}  // namespace
}  // namespace qdtest
