/*
 * Keeps the host informed about tables through notifications. New parts are found by walking the
 * table store, and the host's answer to a query becomes the part's user id when it lies in the
 * permitted range. Deletions are found by comparison: the caller takes a list of the document's
 * tables before an edit and hands it back afterwards, and each listed table the store can no
 * longer find is reported. The list stays owned by the caller throughout.
 */
#include "tables/table_announcements.h"

#include <cstring>
#include <vector>

#include "core/instance_access.h"
#include "core/notifications.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"
#include "tables/table_store.h"

namespace qd {
namespace {

constexpr uint32_t kDeliverLater = 1;

}  // namespace

bool AnnounceNewTables(HWND window) {
  LockedInstance instance(window);
  return instance ? AnnounceNewTables(window, instance.get()) : false;
}

bool AnnounceNewTables(HWND window, CEditorInstance* instance) {
  bool sent = false;
  for (uint16_t i = 0; i < TableStoreCount(); ++i) {
    const int16_t handle = TableHandleAt(i);
    TableInfo info{};
    if (!GetTableRecord(handle, &info) || (info.flags & kTableNew) == 0) continue;
    if ((info.flags & kTableQuiet) == 0) {
      const uint16_t asked = info.user_id != 0 ? static_cast<uint16_t>(info.user_id) : PublicHandle(handle);
      // The query is sent directly because its answer is needed below, while the creation notice
      // is only queued. An answer outside the accepted range leaves the stored id as it was.
      const LRESULT answer = SendNotification(window, QDN_QUERYTABLEID, asked, 0);
      QueueNotification(instance, QDN_TABLECREATED, PublicHandle(handle), kDeliverLater);
      sent = true;
      // The host may have changed the store meanwhile: read the part again.
      if (!GetTableRecord(handle, &info)) continue;
      if (answer >= kMinUserId && answer <= kMaxTableHandle) {
        info.user_id = static_cast<int16_t>(answer);
        info.flags &= ~kTableUserIdInherited;
      }
    }
    // Quiet parts come straight here, so they lose the new flag without any notice and are passed
    // over by the next call.
    info.flags &= ~(kTableNew | kTableQuiet);
    (void)WriteTableInfo(handle, info);
  }
  return sent;
}

HGLOBAL CollectTableIds(const CEditorInstance* instance) {
  std::vector<uint16_t> pairs;
  std::vector<int16_t> seen;
  int16_t previous = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CellRecord& cell : block->cells) {
      // A run of cells of one table skips the search; the seen list catches a table met again
      // after another one, such as an outer table resuming after a nested one.
      if (cell.table_handle == previous) continue;
      previous = cell.table_handle;
      bool known = false;
      for (int16_t h : seen) known = known || h == cell.table_handle;
      if (known) continue;
      seen.push_back(int16_t{cell.table_handle});
      pairs.push_back(static_cast<uint16_t>(cell.table_handle));
      pairs.push_back(static_cast<uint16_t>(GetTableUserId(cell.table_handle)));
    }
  }
  if (pairs.empty()) return nullptr;
  pairs.push_back(0);
  pairs.push_back(0);
  HGLOBAL list = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, pairs.size() * sizeof(uint16_t));
  if (list == nullptr) return nullptr;
  std::memcpy(static_cast<void*>(list), pairs.data(), pairs.size() * sizeof(uint16_t));
  return list;
}

void NotifyDeletedTables(CEditorInstance* instance, HGLOBAL list) {
  if (list == nullptr) return;
  const auto* pairs = reinterpret_cast<const uint16_t*>(list);
  for (; pairs[0] != 0 || pairs[1] != 0; pairs += 2) {
    const auto handle = static_cast<int16_t>(pairs[0]);
    const auto user_id = static_cast<int16_t>(pairs[1]);
    if (FindTableHandle(user_id, handle) != 0) continue;
    QueueNotification(instance, QDN_TABLEDELETED, user_id != 0 ? pairs[1] : PublicHandle(handle), kDeliverLater);
  }
}

bool DocumentHasTables(const CEditorInstance* instance) {
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    if (!block->cells.empty()) return true;
  }
  return false;
}

}  // namespace qd
