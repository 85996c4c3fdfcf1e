// A stand-in for the formula module: it knows the part names of one made-up workbook.
// With a first value of 1 it answers a list of its own static data (as a careless module
// might), otherwise a fixed global block as the real module does.
#include "qdwin/kernel.h"

namespace {
const WCHAR kStaticList[] = u"Static\0";  // "Static", then the closing empty name
const WCHAR kNames[] = u"Sheet1\0Sheet2\0";
}  // namespace

QD_EXPORT const WCHAR* GetDocumentPartNames(void* /*source*/, ULONG_PTR a, ULONG_PTR /*b*/, ULONG_PTR /*c*/) {
  if (a == 1) return kStaticList;
  auto* block = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, sizeof(kNames)));
  if (!block) return nullptr;
  for (size_t i = 0; i < sizeof(kNames) / sizeof(WCHAR); ++i) block[i] = kNames[i];
  return block;
}
