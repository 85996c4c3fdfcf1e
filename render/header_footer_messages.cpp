// The header and footer messages, adding and removing kinds, and the notification relay.
#include "render/header_footer_messages.h"

#include <cstring>

#include "core/child_notices.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "format/section_ops.h"
#include "core/instance_access.h"
#include "io/native_header_footer.h"
#include "layout/pages.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "objects/nested_object_placement.h"
#include "qdwin/windows.h"
#include "render/header_footer_placement.h"
#include "render/header_footer_links.h"
#include "render/header_footer_windows.h"
#include "store/section_entries.h"
#include "store/section_format_table.h"
#include "store/text_block.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

// Three groups of six bits: the public kind bits 0x808F, the bits 0x3F0000 that kAddMask adds to
// them, and the removal bits 0x3F000000.
constexpr uint32_t kAddMask = 0x3F808F;
constexpr uint32_t kRemoveMask = 0x3F000000;
constexpr uint32_t kKindsMask = 0x808F;
// OnAdd turns this value into kAllSections only after the step that rewrites kind bits as
// same-as-previous bits. The kind bits therefore survive, and AddToEntry gives the sections
// windows of their own instead of sharing the first section's.
constexpr uint16_t kEverySectionOwnWindows = 0xFFFE;
constexpr ErrorCode kErrorPosNoSection = 0xB308;
constexpr uint32_t kCodeSetPos = 1288;

// The six kinds' same-as-previous (or removal) bits from public kind bits.
uint32_t KindBitsShifted(uint32_t kinds, uint32_t (*bit)(int)) {
  uint32_t out = 0;
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    if ((kinds & kHeaderFooterKindBits[k]) != 0) out |= bit(k);
  }
  return out;
}
uint32_t SameBit(int k) { return SameAsPreviousBit(k); }
uint32_t RemoveBit(int k) { return RemoveKindBit(k); }

// Kinds 0x80 and 0x8000 need their plain kind beside them, and the same holds for their bits in
// the upper group. A mask of 0x8000 becomes 0x8004, and 0x200000 becomes 0x240000.
uint32_t WithImpliedKinds(uint32_t mask) {
  if (mask & 0x80) mask |= 0x1;
  if (mask & 0x8000) mask |= 0x4;
  if (mask & 0x100000) mask |= 0x10000;
  if (mask & 0x200000) mask |= 0x40000;
  return mask;
}

// Kinds 1 and 4 start as copies of kind 0, kinds 3 and 5 as copies of kind 2. Kinds 0 and 2 name
// themselves, so they have no other kind to copy from.
int CopySourceKind(int kind) { return kind == 1 || kind == 4 ? 0 : kind == 3 || kind == 5 ? 2 : kind; }

// Stores the entry with new flags and links; the creator's references of new links given back.
ErrorCode StoreEntry(CTextBlock* block, uint16_t index, const SectionFormat& format, const uint16_t links[],
                     const bool created[], int* changed) {
  CSectionFormatTable* table = ProcessSectionFormatTable();
  int16_t id = 0;
  ErrorCode rc = table->TryIntern(format, &id);
  if (rc != kOk) return rc;
  int entry_changed = 0;
  rc = SetSectionEntry(block, index, id, links, &entry_changed);
  (void)table->TryRelease(id, false);
  // This has to follow SetSectionEntry: releasing a new link earlier could bring its count to 0
  // and destroy the window before the entry refers to it. It runs when storing failed too, so a
  // new window does not stay alive through its creator's reference.
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    if (created[k]) (void)ReleaseHeaderFooterLink(links[k]);
  }
  *changed |= entry_changed;
  return rc;
}

// Works on copies of the entry's links and flags and writes them back through StoreEntry at the
// end, so a return on an error before that leaves the entry as it was. For each kind, a
// same-as-previous bit wins over a kind bit.
ErrorCode AddToEntry(HWND window, CEditorInstance* instance, const SectionEntryPlace& place, uint32_t mask,
                     const SectionEntry* previous_block_last, int* changed) {
  // Places count from 1 and the array from 0. The copy keeps the links as they were before the
  // call while links[] changes below.
  const SectionEntry entry = place.block->sections[static_cast<uint16_t>(place.index - 1)];
  SectionFormat format{};
  if (ProcessSectionFormatTable()->GetSectionFormat(entry.format_id, &format) == 0) return kErrorEntryFormat;
  uint16_t links[kHeaderFooterKinds];
  std::memcpy(links, entry.links, sizeof(links));
  bool created[kHeaderFooterKinds] = {};
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    if ((mask & SameAsPreviousBit(k)) != 0) {
      format.flags |= SameAsPreviousBit(k);
      // Kind 4 follows kind 0, and kind 5 follows kind 2. Without this the section would show the
      // previous section's plain header next to its own window of the other kind.
      if (k == 0 && entry.links[4] != 0) format.flags |= SameAsPreviousBit(4);
      if (k == 2 && entry.links[5] != 0) format.flags |= SameAsPreviousBit(5);
    } else if ((mask & kHeaderFooterKindBits[k]) != 0 &&
               (entry.links[k] == 0 || (format.flags & SameAsPreviousBit(k)) != 0)) {
      // Reached when the section has no link of this kind or shares the previous section's. A kind
      // that already has its own window is left alone, so a repeated add creates nothing new.
      format.flags &= ~SameAsPreviousBit(k);
      if (place.index == 1 && previous_block_last != nullptr) {
        links[k] = previous_block_last->links[k];  // the same section continues from the block before
        // created[k] stays false because this link was borrowed, not created here; StoreEntry
        // would otherwise give back a reference that this function does not own.
        continue;
      }
      // A kind that was shared until now starts from the window it shared. A kind without a link
      // starts from its source kind: with links[5] = 0 and links[2] = 7, kind 5 is created from
      // link 7.
      const uint16_t source = entry.links[k] != 0 ? entry.links[k] : entry.links[CopySourceKind(k)];
      const ErrorCode rc = CreateHeaderFooter(window, instance, k, source, &links[k]);
      if (rc != kOk) return rc;
      created[k] = true;
    }
  }
  return StoreEntry(place.block, place.index, format, links, created, changed);
}

// Two ways to take a kind away: a same-as-previous bit marks it as following the section before,
// while a removal bit sets the link to 0 and clears that mark, so the section has none of its own
// and inherits none.
ErrorCode RemoveFromEntry(const SectionEntryPlace& place, uint32_t mask, int* changed) {
  const SectionEntry entry = place.block->sections[static_cast<uint16_t>(place.index - 1)];
  SectionFormat format{};
  if (ProcessSectionFormatTable()->GetSectionFormat(entry.format_id, &format) == 0) return kErrorEntryFormat;
  uint16_t links[kHeaderFooterKinds];
  std::memcpy(links, entry.links, sizeof(links));
  const bool created[kHeaderFooterKinds] = {};
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    if ((mask & SameAsPreviousBit(k)) != 0) {
      // Only the flag changes here. The link number stays as it is at least until
      // RemoveHeaderFooters calls ApplySameAsPreviousLinks after its loop.
      format.flags |= SameAsPreviousBit(k);
    } else if ((mask & RemoveKindBit(k)) != 0 && links[k] != 0) {
      links[k] = 0;
      format.flags &= ~SameAsPreviousBit(k);
    }
  }
  return StoreEntry(place.block, place.index, format, links, created, changed);
}

// Null unless the place is the first entry of its block and the block before has entries. The
// pointer leads into the live array, so links stored there earlier in the same loop are seen, and
// it must not be kept across changes to that array.
const SectionEntry* PreviousBlockLast(const SectionEntryPlace& place) {
  const CTextBlock* before = place.block->prev;
  if (place.index != 1 || before == nullptr || before->sections.count == 0) return nullptr;
  return &before->sections[static_cast<uint16_t>(before->sections.count - 1)];
}

// The first section has no earlier one to share with, so when all sections are to follow it, it
// must get real windows first. Kinds are chosen by their same-as-previous bits here, and a kind
// that already has a link keeps it.
ErrorCode CreateFirstSectionWindows(HWND window, CEditorInstance* instance, uint32_t mask, int* changed) {
  const SectionEntryPlace first{instance->first_block, 1};
  if (first.block == nullptr || first.block->sections.count == 0) return kErrorNoSectionArray;
  const SectionEntry entry = first.block->sections[0];
  SectionFormat format{};
  if (ProcessSectionFormatTable()->GetSectionFormat(entry.format_id, &format) == 0) return kErrorEntryFormat;
  uint16_t links[kHeaderFooterKinds];
  std::memcpy(links, entry.links, sizeof(links));
  bool created[kHeaderFooterKinds] = {};
  for (int k : {0, 2, 1, 3, 4, 5}) {  // plain kinds first: the others start as copies of them
    if ((mask & SameAsPreviousBit(k)) == 0 || links[k] != 0) continue;
    // The source is read from links, not from entry, so a kind 4 window can copy the kind 0 window
    // created a few rounds earlier in this same loop.
    const ErrorCode rc = CreateHeaderFooter(window, instance, k, links[CopySourceKind(k)], &links[k]);
    if (rc != kOk) return rc;
    created[k] = true;
  }
  return StoreEntry(first.block, 1, format, links, created, changed);
}

}  // namespace

// Runs in three stages: windows for the first section when all sections are meant, then flags and
// links of each matching entry, then ApplySameAsPreviousLinks over the result. The first error
// ends the work, but entries already stored stay changed, which is why the change flag is returned
// apart from the error.
int AddHeaderFooters(HWND window, CEditorInstance* instance, uint16_t section, uint32_t mask, ErrorCode* error) {
  *error = kOk;
  if ((mask & kAddMask) == 0) return 0;
  mask = WithImpliedKinds(mask);
  int changed = 0;
  ErrorCode rc = kOk;
  if (section == kAllSections) rc = CreateFirstSectionWindows(window, instance, mask, &changed);
  if (rc == kOk) {
    for (const SectionEntryPlace& place : CollectSectionEntries(instance, section, false)) {
      rc = AddToEntry(window, instance, place, mask & kAddMask, PreviousBlockLast(place), &changed);
      if (rc != kOk) break;
    }
  }
  // Runs after the loop because a section's shared links depend on the entries before it, which
  // must have their final flags and windows by then.
  if (rc == kOk) rc = ApplySameAsPreviousLinks(instance);
  *error = rc;
  return changed;
}

int RemoveHeaderFooters(HWND window, CEditorInstance* instance, uint16_t section, uint32_t mask, ErrorCode* error) {
  *error = kOk;
  if ((mask & kRemoveMask) == 0) return 0;
  // The window being edited may be one of those about to lose their links, so editing ends first
  // and the focus returns to the editor.
  if (DeactivateHeaderFooter(window, instance, false) != 0) SetFocus(window);
  // Kinds 4 and 5 do not outlive the plain kinds 0 and 2, the reverse of WithImpliedKinds on
  // adding.
  if (mask & RemoveKindBit(0)) mask |= RemoveKindBit(4);
  if (mask & RemoveKindBit(2)) mask |= RemoveKindBit(5);
  int changed = 0;
  uint32_t record = 0;
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    // For all sections the entries are marked as following the previous one, and the first entry's
    // links are set to 0 below, so the whole chain ends without the kind. For a single section the
    // removal bit is kept and just that section's entries lose the link.
    if ((mask & RemoveKindBit(k)) != 0) record |= section == kAllSections ? SameAsPreviousBit(k) : RemoveKindBit(k);
  }
  ErrorCode rc = kOk;
  if (section == kAllSections && instance->first_block != nullptr) {
    const bool none[kHeaderFooterKinds] = {};
    SectionEntry entry = instance->first_block->sections[0];
    SectionFormat format{};
    if (ProcessSectionFormatTable()->GetSectionFormat(entry.format_id, &format) == 0) rc = kErrorEntryFormat;
    for (int k = 0; k < kHeaderFooterKinds; ++k) {
      if ((mask & RemoveKindBit(k)) != 0) entry.links[k] = 0;
    }
    // Stored before the loop, so that RemoveFromEntry reads a first entry whose links are already
    // 0 and the later sections have nothing to take over from it.
    if (rc == kOk) rc = StoreEntry(instance->first_block, 1, format, entry.links, none, &changed);
  }
  if (rc == kOk) {
    for (const SectionEntryPlace& place : CollectSectionEntries(instance, section, false)) {
      rc = RemoveFromEntry(place, record, &changed);
      if (rc != kOk) break;
    }
  }
  if (rc == kOk) rc = ApplySameAsPreviousLinks(instance);
  *error = rc;
  return changed;
}

namespace {

// Section 0 means the first one and 0xFFFF the caret's section, with 1 as the fallback when the
// caret has none.
uint16_t SectionOf(WPARAM wparam, const CEditorInstance* instance) {
  const uint16_t s = static_cast<uint16_t>(wparam & 0xFFFF);
  if (s == 0) return 1;
  if (s == 0xFFFF) return static_cast<uint16_t>(instance->last_caret.section > 0 ? instance->last_caret.section : 1);
  return s;
}

// 1 when nothing changed, 2 when all went well, 0 when an error came after some entries had
// changed. An error without a change also answers 1; the host learns of it through ReportError.
LRESULT ChangedAnswer(int changed, ErrorCode error) { return changed == 0 ? 1 : error != kOk ? 0 : 2; }

LRESULT OnAdd(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  uint32_t mask = static_cast<uint32_t>(lparam);
  uint16_t section = static_cast<uint16_t>(wparam & 0xFFFF);
  // Adding to all sections means sharing: the kind bits become same-as-previous bits, so the first
  // section gets the windows and the others follow it. This test must come before the next line,
  // which maps the own-windows value onto kAllSections too.
  if (section == kAllSections) mask = (mask & ~kKindsMask) | KindBitsShifted(mask, SameBit);
  if (section == kEverySectionOwnWindows) section = kAllSections;
  const int changed = AddHeaderFooters(window, instance, section, mask, error);
  // Tested without regard to the error: a call that failed halfway has still altered entries, so
  // the areas and the host must hear of it.
  if (changed != 0) {
    if ((mask & kAddMask) != 0) (void)RelayoutHeaderFooterAreas(window, nullptr, instance);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  }
  return ChangedAnswer(changed, *error);
}

LRESULT OnRemove(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  const uint32_t kinds = static_cast<uint32_t>(lparam);
  // Public kind bits are moved to their removal bits. Bits outside 0x808F pass through, so a host
  // may also give removal bits directly.
  const uint32_t mask = (kinds & ~kKindsMask) | KindBitsShifted(kinds, RemoveBit);
  const int changed = RemoveHeaderFooters(window, instance, static_cast<uint16_t>(wparam & 0xFFFF), mask, error);
  if (changed != 0) {
    if ((kinds & kKindsMask) != 0) (void)RelayoutHeaderFooterAreas(window, nullptr, instance);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  }
  return ChangedAnswer(changed, *error);
}

// Sets or ends the window that messages are redirected to. lparam 0 ends it, 16 names the editor
// itself, and other values are a kind looked up in the section from wparam.
LRESULT OnSetTarget(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (lparam == 0) {
    HWND target = instance->header_footer_target;
    // The child may have been destroyed since it became the target, hence IsWindow. The editor
    // itself is not sent the message, just as it gets none when it becomes the target.
    if (target != nullptr && target != window && IsWindow(target)) SendMessageW(target, 1878, 0, 0);
    instance->header_footer_target = nullptr;
    return 1;
  }
  // A target has to be ended with lparam 0 before another can be set; until then the answer is 0.
  if (instance->header_footer_target != nullptr) return 0;
  if (lparam == 16) {
    instance->header_footer_target = window;
    return 1;
  }
  HWND found = GetHeaderFooterWindow(instance, SectionOf(wparam, instance), static_cast<uint32_t>(lparam), nullptr,
                                     nullptr);
  if (found == nullptr) return 0;
  instance->header_footer_target = found;
  SendMessageW(found, 1878, 0, -1);
  return 1;
}

// The section goes into the high word and the kind bit into the low word, with 16 standing for no
// active header or footer: in section 3 that is 0x30010.
LRESULT OnGetActive(const CEditorInstance* instance) {
  const LRESULT section = static_cast<LRESULT>(instance->last_caret.section) << 16;
  HWND active = instance->active_header_footer;
  if (active == nullptr) return section + 16;
  return section | GetHeaderFooterKindBit(GetHeaderFooterKindFromId(GetDlgCtrlID(active)));
}

// Section and kind are packed into wparam, section in the high word, since lparam carries the
// memory block. The block is unlocked but not freed here, so it stays with the host.
LRESULT OnLoad(WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  HWND target = GetHeaderFooterWindow(instance, static_cast<int>((wparam >> 16) & 0xFFFF),
                                      static_cast<uint32_t>(wparam & 0xFFFF), nullptr, nullptr);
  auto block = reinterpret_cast<HGLOBAL>(lparam);
  if (target == nullptr || block == nullptr) return 0;
  // The host's block is checked against its real size before a byte of it is read.
  const size_t size = GlobalSize(block);
  const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
  NativeHeader header{};
  // A failed lock is passed on as size 0. The content is read only after this check accepts the
  // image, so a refused block does not reach the target window.
  ErrorCode rc = CheckNativeImage(data, data != nullptr ? size : 0, &header);
  if (rc == kOk) rc = ReadHeaderFooterContent(target, data, size, header);
  if (data != nullptr) GlobalUnlock(block);
  *error = rc;
  return rc == kOk ? 1 : 0;
}

// The section-format distance a kind bit is placed by; null for any other kind value.
int32_t* DistanceOf(SectionFormat* format, uint32_t kind_bit) {
  // 0x80 shares its distance with 0x1, and 0x8000 with 0x4, so setting the position of either kind
  // moves both. The first-page kinds 0x2 and 0x8 have their own distances.
  switch (kind_bit) {
    case 0x1:
    case 0x80: return &format->header_distance;
    case 0x2: return &format->first_header_distance;
    case 0x4:
    case 0x8000: return &format->footer_distance;
    case 0x8: return &format->first_footer_distance;
    default: return nullptr;
  }
}

LRESULT OnGetPos(WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  const auto kind_bit = static_cast<uint32_t>(wparam & 0xFFFF);
  const auto section = static_cast<uint16_t>((wparam >> 16) & 0xFFFF);
  SectionValues answer;
  InitSectionChange(&answer);
  // The pointer leads into answer.format, which is filled only by the call further down; the value
  // must not be read before that. Taking it first lets an unknown kind end with -1 before any
  // work.
  const int32_t* distance = DistanceOf(&answer.format, kind_bit);
  if (distance == nullptr) return -1;
  *error = GetCommonSectionFormat(instance, section, &answer, nullptr, nullptr, true);
  if (*error != kOk) return -1;
  if (auto* area = reinterpret_cast<RECT*>(lparam)) {
    // These values name no single section whose area could be given, so the rectangle is emptied
    // and an error set, yet the distance is still returned.
    if (section == 0 || section == 0xFFFF) {
      *area = RECT{};
      *error = kErrorPosNoSection;
    } else {
      (void)GetHeaderFooterWindow(instance, section, kind_bit, area, error);
    }
  }
  return *distance;
}

// Puts lparam into the one distance the kind uses and applies it as an ordinary section format
// change. An unknown kind answers 1, the same as a change without effect.
LRESULT OnSetPos(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  SectionValues change;
  InitSectionChange(&change);
  int32_t* distance = DistanceOf(&change.format, static_cast<uint32_t>(wparam & 0xFFFF));
  if (distance == nullptr) return 1;
  *distance = static_cast<int32_t>(lparam);
  int32_t range[2] = {0, 0};
  int changed = 0;
  *error = ApplySectionFormat(instance, static_cast<uint16_t>((wparam >> 16) & 0xFFFF), kCodeSetPos, change, range,
                              &changed);
  if (changed != 0) {
    PlaceActiveHeaderFooter(window, instance, nullptr);
    (void)RelayoutHeaderFooterAreas(window, nullptr, instance);
    QueueNotification(instance, QDN_HEADERFOOTERPOSCHANGED, 0, 0);
  }
  return ChangedAnswer(changed, *error);
}

LRESULT OnClearUndo(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const auto section = static_cast<uint16_t>((wparam >> 16) & 0xFFFF);
  // Section 0 is refused even when lparam names the window directly.
  if (section == 0) return 0;
  auto child = reinterpret_cast<HWND>(lparam);
  if (child == nullptr) {
    child = GetHeaderFooterWindow(instance, section, static_cast<uint32_t>(wparam & 0xFFFF), nullptr, nullptr);
  }
  // Only a header/footer window of this editor: a stray handle never reaches another's list.
  if (!IsHeaderFooterWindowOf(window, child)) return 0;
  LockedInstance locked(child);
  if (!locked) return 0;
  // Must be read before the list is cleared, as it decides between the answers 2 for cleared steps
  // and 1 for a list that was already empty.
  const bool had_steps = locked->undo_list != nullptr && locked->undo_list->count > 0;
  (void)ClearUndoList(locked->undo_list);
  return had_steps ? 2 : 1;
}

// The record is optional and zeroed first, so without an active header or footer the host finds
// zeros in it rather than its own old data, and the answer is 0.
LRESULT OnGetPage(LPARAM lparam, const CEditorInstance* instance) {
  const auto page = static_cast<int32_t>(instance->active_header_footer_page);
  auto* record = reinterpret_cast<QDHEADERFOOTERPAGE*>(lparam);
  if (record != nullptr) {
    std::memset(record, 0, sizeof(*record));
    if (instance->active_header_footer != nullptr && page > 0) {
      record->page_shown =
          GetPageNumberInfo(instance, page, &record->pages_in_range, &record->restarted, &record->page_count);
      record->section = instance->active_header_footer_section;
    }
  }
  return instance->active_header_footer != nullptr ? page : 0;
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                 ErrorCode* error) {
  switch (message) {
    case QDM_ACTIVATEHEADERFOOTER: {
      const uint32_t kind = static_cast<uint32_t>(lparam);
      // Both 0 and 16 mean leaving the header or footer, matching the 16 that OnGetActive reports
      // when none is active.
      if (kind == 0 || kind == 0x10) return DeactivateHeaderFooter(window, instance, true);
      return ActivateHeaderFooter(window, instance, message, lparam, SectionOf(wparam, instance));
    }
    case QDM_ADDHEADERFOOTER: return OnAdd(window, wparam, lparam, instance, error);
    case QDM_SETMESSAGETARGET: return OnSetTarget(window, wparam, lparam, instance);
    case QDM_REMOVEHEADERFOOTER: return OnRemove(window, wparam, lparam, instance, error);
    case QDM_ISHEADERFOOTERWINDOW: return IsHeaderFooterWindowOf(window, reinterpret_cast<HWND>(lparam)) ? 1 : 0;
    case QDM_GETHEADERFOOTERKINDS: {
      SectionValues answer;
      InitSectionChange(&answer);
      *error = GetCommonSectionFormat(instance, static_cast<uint16_t>(wparam & 0xFFFF), &answer, nullptr, nullptr,
                                      true);
      // 0x3F3F808F is the union of kAddMask and kRemoveMask, so the other format flags stay hidden
      // from the host. An error answers 0, as if there were no kinds.
      return *error != kOk ? 0 : static_cast<LRESULT>(answer.format.flags & 0x3F3F808F);
    }
    case QDM_GETHEADERFOOTERPOS: return OnGetPos(wparam, lparam, instance, error);
    case QDM_SETHEADERFOOTERPOS: return OnSetPos(window, wparam, lparam, instance, error);
    case QDM_GETHEADERFOOTERPAGE: return OnGetPage(lparam, instance);
    case QDM_CLEARHEADERFOOTERUNDO: return OnClearUndo(window, wparam, lparam, instance);
    case QDM_GETHEADERFOOTERSTYLE: return instance->header_footer_options & 0xFF00;
    case QDM_GETACTIVEHEADERFOOTER: return OnGetActive(instance);
    // Only the high byte is the host's to set; the low byte of the options keeps its value.
    case QDM_SETHEADERFOOTERSTYLE:
      instance->header_footer_options =
          static_cast<uint16_t>((instance->header_footer_options & 0xFF) | (wparam & 0xFF00));
      return 1;
    case QDM_LOADHEADERFOOTER: return OnLoad(wparam, lparam, instance, error);
    default: return 0;
  }
}

}  // namespace

// The handlers just store their error; it is reported once here, after the work is done, and does
// not change the message's result.
LRESULT HandleHeaderFooterMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode error = kOk;
  const LRESULT result = Dispatch(window, message, wparam, lparam, instance, &error);
  ReportError(window, error);
  return result;
}

namespace {

// The kind's area in the section, on the page of the editor's caret, scrolled into view.
void ScrollHeaderFooterIntoView(HWND window, CEditorInstance* instance, HWND child, uint32_t bit, int section) {
  {
    // The inner braces release the child's record before the scrolling below starts.
    LockedInstance locked(child);
    // An object or frame being edited inside the child scrolls itself.
    if (!locked || locked->header_footer_target != nullptr) return;
  }
  RECT area{};
  if (GetSectionHeaderFooterRect(instance, GetHeaderFooterKindIndex(bit), section, &area) != kOk) return;
  // The area is relative to its page, so the page's top is added: an area at 700 on a page that
  // starts at 16000 scrolls to 16700.
  const int32_t page_top = GetPageTop(instance, instance->last_caret.page);
  (void)ScrollChildRectIntoView(window, instance, child, POINT{area.left, page_top + area.top});
}

// A footer that grew or shrank moves to its new top; the objects it places relative to the
// page move back by as much within it, so that they stay where they were on the page.
void PlaceFooterKeepingPageObjects(HWND window, CEditorInstance* instance, HWND child) {
  RECT before{};
  GetWindowRect(child, &before);
  PlaceActiveHeaderFooter(window, instance, nullptr);
  RECT after{};
  GetWindowRect(child, &after);
  if (after.top == before.top) return;
  HDC dc = GetDC(window);
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  ReleaseDC(window, dc);
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  // When the footer's top moves up from 500 to 490 pixels the difference is +10, or 150 twips at
  // 96 dpi and zoom 100, and the objects go down by that much inside the child.
  ShiftOwnerObjectsVertically(child, PixelsToTwips(before.top - after.top, dpi, zoom));
}

}  // namespace

// Sorts a child's notification by its code: some are handled here, some are sent or queued to the
// host under the editor's name, the rest are dropped with 0. The host tells the children apart by
// the parameter, section in the high word and kind bit in the low word, so section 2 with kind 0x4
// gives 0x20004.
LRESULT RelayHeaderFooterNotification(HWND window, CEditorInstance* instance, WPARAM wparam, HWND child) {
  if (!IsHeaderFooterWindowOf(window, child)) return 0;
  const uint32_t bit = GetHeaderFooterKindBit(GetHeaderFooterKindFromId(GetDlgCtrlID(child)));
  const int section = FindHeaderFooterSection(instance, child, bit, nullptr);
  const int32_t parameter = static_cast<int32_t>((static_cast<uint32_t>(section) << 16) | bit);
  const auto code = static_cast<uint16_t>((wparam >> 16) & 0xFFFF);
  const auto value = static_cast<uint16_t>(wparam & 0xFFFF);
  // Handled as requests to bring the child's area into view; the host is not told.
  if ((code >= 1792 && code <= 1795) || code == 1809) {
    ScrollHeaderFooterIntoView(window, instance, child, bit, section);
    return 0;
  }
  if (code == 1870) {
    RECT dirty{};
    if (SendMessageW(child, QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty)) != 0) {
      (void)AccumulateDirtyRect(window, instance, &dirty, child, false, 0, 0);
    }
    return 0;
  }
  // The tests run in order and the first match returns, so a code that also lies in one of the
  // ranges at the end is treated as decided here.
  if (IsChildNoticeQueuedWithoutValue(code)) {
    QueueNotificationEx(instance, code, 0, parameter, 1);
    return 0;
  }
  // Sending at once passes the host's answer back to the child. Queued notifications cannot do
  // that and return 0.
  if (IsChildNoticeSentAtOnce(code)) {
    return SendNotification(window, code, value, parameter);
  }
  if (code == 1862) return SendNotification(window, code, 0, parameter);
  // The child's height changed. The stored height must be dropped before the areas are laid out
  // again, or they would be placed by the old one; the footer's window is moved last, once the new
  // layout exists.
  if (code == 1808 || code == 1839) {
    InvalidateHeaderFooterHeight(child);
    (void)RelayoutHeaderFooterAreas(window, nullptr, instance);
    if ((bit & (0x4 | 0x8 | 0x8000)) != 0) PlaceFooterKeepingPageObjects(window, instance, child);
    return 0;
  }
  // The codes that reach the host with their value. A code that matches neither this list nor an
  // earlier test is dropped, so a new child notification has to be entered here or above to be
  // seen by the host.
  const bool queued_with_value =
      (code >= 1810 && code <= 1814) || (code >= 1821 && code <= 1824) || (code >= 1828 && code <= 1831) ||
      code == 1834 || code == 1840 || code == 1843 || (code >= 1847 && code <= 1849) ||
      (code >= 1853 && code <= 1855) || code == 1857 || code == 1858 || (code >= 1871 && code <= 1878) ||
      code == 1881 || code == 1882 || code == 1885 || (code >= 1887 && code <= 1890) ||
      (code >= 1893 && code <= 1895) || (code >= 1901 && code <= 1908) || (code >= 1914 && code <= 1920);
  if (queued_with_value) QueueNotificationEx(instance, code, value, parameter, 0);
  return 0;
}

}  // namespace qd
