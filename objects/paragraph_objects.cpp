// Least form of paragraph-object placement: no objects.
#include "objects/paragraph_objects.h"

namespace qd {

int32_t PlaceParagraphObjects(HWND /*window*/, CEditorInstance* /*instance*/, CTextBlock* /*block*/,
                              LineFormatRecord* /*record*/) {
  return 0;
}

void GetObjectClearanceForLine(HWND /*window*/, LineFormatRecord* /*record*/, CEditorInstance* /*instance*/,
                               int /*position*/) {}

}  // namespace qd
