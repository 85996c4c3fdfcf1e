#include "objects/object_lifetime.h"

#include "core/editor_instance.h"

namespace qd {

ErrorCode DestroyWindowObjects(HWND /*window*/, CEditorInstance* instance) {
  // The list holds no object that a count could promise.
  return instance->object_count != 0 ? kDestroyObjectMissing : kOk;
}

void DestroyDeletedObjects(HWND /*window*/, CEditorInstance* /*instance*/) {}

void CancelObjectInsert(HWND /*window*/, CEditorInstance* /*instance*/) {}

HWND GetObjectWindow(uint16_t /*object_id*/) { return nullptr; }

bool IsObjectWindowOf(HWND /*editor*/, HWND /*window*/) { return false; }

void BroadcastToTextFrames(HWND, CEditorInstance*, UINT, WPARAM, LPARAM) {}

void SelectNextObject(HWND /*window*/, CEditorInstance* /*instance*/) {}

void ReleaseOleDocument(HWND /*window*/) {}

}  // namespace qd
