// Enhanced metafile objects (HENHMETAFILE): the complete bytes of one metafile — the header
// record, the records, and EMR_EOF — checked once when made, immutable afterwards.
//
// What stays true: `bytes` always passes CheckMetafileBytes; the header's nBytes is the size
// of `bytes` and nRecords the number of records in it.
#pragma once

#include <cstdint>
#include <vector>

#include "qdwin/gdi.h"

namespace qdwin::gdi {

struct EnhMetafile {
  std::vector<uint8_t> bytes;
  const ENHMETAHEADER& header() const { return *reinterpret_cast<const ENHMETAHEADER*>(bytes.data()); }
};

// True when the bytes are a whole metafile: a header with the signature, records whose sizes
// are multiples of 4 that tile the bytes exactly, and EMR_EOF last.
bool CheckMetafileBytes(const uint8_t* data, size_t size);
// Registers a metafile made of checked bytes; null when the bytes fail the check.
HENHMETAFILE CreateMetafileObject(std::vector<uint8_t> bytes);
const EnhMetafile* LookupMetafile(HENHMETAFILE metafile);
// The reference resolution a metafile's header implies (dots per inch).
int MetafileDpiX(const ENHMETAHEADER& header);
int MetafileDpiY(const ENHMETAHEADER& header);
// Whole files, for metafiles kept on disk (names are UTF-16, paths UTF-8).
bool WriteFileBytes(const WCHAR* name, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const WCHAR* name, std::vector<uint8_t>* bytes);

}  // namespace qdwin::gdi
