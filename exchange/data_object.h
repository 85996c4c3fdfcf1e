// The drag's data object: CDataObject (the IUnknown that owns everything), its IDataObject
// part CImpIDataObject, and the format enumerator CEnumFormatEtc.
//
// The object is a passive container: every rendering is stored with SetData before the drag
// loop starts and none changes during it. What stays true: renderings keep their order of
// arrival, the first of a format wins, and each stored medium names the IDataObject part as
// its release owner while the object lives, so a receiver's ReleaseStgMedium only drops the
// reference GetData added and never frees the stored data. The supplier's own release owner
// is put back when the object's last reference goes.
#pragma once

#include "qdwin/ole.h"

namespace qd {

// A new data object answering the interface (IID_IUnknown or IID_IDataObject) with one
// reference; on failure *object stays null.
HRESULT CreateDataObject(REFIID iid, void** object);

}  // namespace qd
