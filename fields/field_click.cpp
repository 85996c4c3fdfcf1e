/*
 * Finds the field under a mouse press and turns the press into queued notices, a followed link or
 * a toggled check box. GetFieldAtPoint maps the client point to a block and character boundary and
 * fills a FieldHit, which HandleFieldClick then reads. Single presses and double clicks take
 * separate branches, and the marked ranges are looked up afterwards from the same hit, whether or
 * not a field was found.
 */
#include "fields/field_click.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "fields/caret_field.h"
#include "fields/field_link.h"
#include "fields/field_lookup.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr UINT kFieldMouseDown = 1810;      // QDN_FIELDMOUSEDOWN
constexpr UINT kLinkClicked = 1840;         // QDN_LINKCLICKED
constexpr UINT kHyperlinkClicked = 1847;    // QDN_HYPERLINKCLICKED
constexpr UINT kTargetLinkClicked = 1848;   // QDN_TARGETLINKCLICKED
constexpr uint32_t kBehaviourProtectedControl = 0x8;
constexpr uint8_t kExtraNoClick = 0x04;     // a form field locked against the user
constexpr uint8_t kFieldFlagNoDoubleClick = 0x40;
constexpr int kMarkedRangeList = 0;

// Sets only the id and the three attribute bytes; block, line and offset stay as they were.
void TakeField(const CTextBlock* block, int offset, FieldHit* hit) {
  hit->id = GetFieldAtPos(block, offset, &hit->flags, &hit->extra, &hit->type);
}

// The host modes in which a double click on a field with flag 0x40 stays the host's.
bool HostTakesDoubleClicks(const CEditorInstance* instance) {
  return instance->host_mode == 1 || instance->host_mode == 3 || instance->host_mode == 4;
}

uint16_t FieldAt(HWND window, POINT client, HDC dc, CEditorInstance* instance, FieldHit* hit) {
  *hit = FieldHit{};
  const POINT at = ClientPointToDocument(instance, dc, client);
  CTextBlock* block = FindBlockLineAtPoint(instance, at, &hit->line, 1);
  // Both early returns leave the offset at -1, which later keeps HandleFieldClick from looking up
  // marked ranges without a block.
  if (block == nullptr) return 0;
  int32_t x = 0;
  const int32_t offset = CharIndexAtPoint(window, at, dc, instance, block, &hit->line, &x);
  if (offset < 0) return 0;
  hit->block = block;
  hit->offset = offset;
  TakeField(block, offset, hit);
  // On the character behind a field with edges the press belongs to what follows.
  if (hit->id != 0 && (hit->flags & kFieldFlagEdges) != 0 && at.x > x) {
    FieldLocator where{};
    const bool at_end = FindField(instance, hit->id, &where, nullptr) && where.last_block == block &&
                        where.last_index == offset;
    if (at_end) {
      FieldHit next = *hit;
      next.id = 0;
      if (offset < block->length) TakeField(block, offset + 1, &next);
      // Only a different field that also has edges takes over the press. If field 5 ends at offset
      // 9, a press beyond it gives field 6 when that begins at 10 with edges, else no field, with
      // the place kept.
      if (next.id == 0 || next.id == hit->id || (next.flags & kFieldFlagEdges) == 0) next = FieldHit{0, 0, 0, 0, block, hit->line, offset};
      *hit = next;
    }
  }
  return hit->id;
}

}  // namespace

uint16_t GetFieldAtPoint(HWND window, POINT client, HDC dc, CEditorInstance* instance, FieldHit* hit) {
  if (dc != nullptr) return FieldAt(window, client, dc, instance, hit);
  // Without a device context from the caller, one of the window's own serves for this call.
  WindowDc own(window);
  return FieldAt(window, client, own.get(), instance, hit);
}

uint32_t HandleFieldClick(HWND window, UINT message, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  // The casts keep the sign: a low word of 0xFFFE is -2, a point left of the client area.
  const POINT client{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  FieldHit hit;
  uint16_t field = GetFieldAtPoint(window, client, nullptr, instance, &hit);
  // Only the local id is cleared, so a locked form field gives no field notice while marked ranges
  // around it still report the press.
  if ((instance->behaviour_options & kBehaviourProtectedControl) != 0 && (hit.extra & kExtraNoClick) != 0) field = 0;
  uint32_t answer = 0;
  const bool double_click = message == WM_LBUTTONDBLCLK;
  if (field != 0 && !double_click) {
    QueueNotification(instance, kFieldMouseDown, field, 2);
    if (hit.type == QDFT_HYPERLINK || hit.type == QDFT_TARGETLINK) QueueNotification(instance, kLinkClicked, field, 2);
    if (hit.type == QDFT_HYPERLINK) QueueNotification(instance, kHyperlinkClicked, field, 1);
    if (hit.type == QDFT_TARGETLINK) {
      // The link is followed here only with CTRL held and a target owned by the field; otherwise
      // the host just gets a notice and the answer stays 0.
      if ((hit.extra & kFieldExtraOwnsTarget) != 0 && (wparam & MK_CONTROL) != 0) {
        answer = FollowFieldLink(window, instance, field) ? 1 : 0;
      } else {
        QueueNotification(instance, kTargetLinkClicked, field, 1);
      }
    }
    // The check box must already be the current field, so a press that comes from elsewhere does
    // not toggle it.
    if (CanEditFormFields(instance) && field == instance->current_field_id && hit.type == kFieldTypeCheckBox) {
      (void)SendMessageW(window, QDM_TOGGLECHECKBOX, field, 0);
    }
  } else if (field != 0) {
    // Without flag 0x40 the double click is consumed. With it the answer stays 0, and the notice
    // is sent only outside host modes 1, 3 and 4.
    if ((hit.flags & kFieldFlagNoDoubleClick) == 0) {
      QueueNotification(instance, QDN_FIELDCLICKED, field, 2);
      answer = 1;
    } else if (!HostTakesDoubleClicks(instance)) {
      QueueNotification(instance, QDN_FIELDCLICKED, field, 2);
    }
  }
  const RangeFieldList* marked = instance->range_fields[kMarkedRangeList];
  if (hit.offset >= 0 && marked != nullptr && marked->count > 0) {
    const int32_t position = GetBlockStartPos(instance, hit.block) + std::min(hit.offset, 0xFFFF);
    // The innermost range covering the position, also where a later nested one has ended.
    const int index = FindRangeFieldAtPos(*marked, position);
    // The index counts from 1, with 0 for no range, hence the subtraction.
    const uint16_t id = index != 0 ? marked->entries[index - 1].id : 0;
    if (id != 0) QueueNotification(instance, double_click ? QDN_MARKEDRANGEDBLCLICKED : QDN_MARKEDRANGECLICKED, id, 1);
  }
  return answer;
}

}  // namespace qd
