// Least form of text flow: no exclusions.
#include "layout/text_flow.h"

#include "layout/layout_pass.h"
#include "qdwin/kernel.h"

namespace qd {

void FreeTextFlowRects(TextBlockAccess* access) {
  if (access->flow_rects) GlobalFree(access->flow_rects);
  access->flow_rects = nullptr;
  access->flow_rect_count = 0;
}

uint16_t CollectTextFlowRects(HWND /*window*/, CEditorInstance* /*instance*/, CTextBlock* /*block*/,
                              LineFormatRecord* /*record*/, TextBlockAccess* access) {
  FreeTextFlowRects(access);
  return 0;
}

int32_t GetPositionedObjectsBottom(HWND /*window*/, const CEditorInstance* /*instance*/) { return 0; }

int32_t SkipExclusions(const RECT* /*rects*/, int /*count*/, int32_t x, int32_t /*width*/) { return x; }

void WidestFreeInterval(const RECT* /*rects*/, int /*count*/, int32_t left, int32_t right, int32_t* free_left,
                        int32_t* free_right) {
  *free_left = left;
  *free_right = right;
}

int32_t NextExclusionStart(const RECT* /*rects*/, int /*count*/, int32_t /*x*/, int32_t right_limit) {
  return right_limit;
}

int32_t FlowTextAroundRects(const RECT* /*rects*/, int /*count*/, int n, int32_t* advances, int32_t* /*flags*/,
                            int32_t* /*start_x*/, int32_t /*right_limit*/) {
  int32_t width = 0;
  for (int i = 0; i < n; ++i) width += advances[i];
  return width;
}

bool PushLineBelowObjects(HWND /*window*/, CEditorInstance* /*instance*/, LineFormatRecord* /*record*/) {
  return false;
}

}  // namespace qd
