/*
 * Carries a search on into text frames, headers and footers, and footnotes, each entered only when
 * its flag is set in the record. A candidate window is searched from its edge in the record's
 * direction; on a match it becomes the find target and the function answers 1, otherwise 0. A
 * search that starts inside a frame or a header or footer goes on after that window instead of
 * starting over.
 */
#include "edit/find_areas.h"

#include <algorithm>
#include <vector>

#include "core/instance_access.h"
#include "edit/find_search.h"
#include "edit/find_target.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "render/header_footer_registry.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

constexpr int kTextFrameId = 32775;

bool Down(const FindDialogRecord* record) { return (record->fr.flags & FR_DOWN) != 0; }
bool ReplaceAllRunning(const FindDialogRecord* record) { return (record->options & kFindReplaceAllRunning) != 0; }

struct Frame {
  HWND window;
  LONG top;
};

// The text frame windows of a window, top to bottom (equal tops in creation order).
std::vector<Frame> TextFramesOf(HWND window) {
  std::vector<Frame> frames;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) != kTextFrameId || !IsEditorWindow(child)) continue;
    RECT rect{};
    (void)GetWindowRect(child, &rect);
    frames.push_back({child, rect.top});
  }
  std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.top < b.top; });
  return frames;
}

// Searches `found` from its edge and makes it the target on a match.
int SearchAreaWindow(HWND found, FindDialogRecord* record) {
  if (!SearchWindowFromEdge(found, record, Down(record))) return 0;
  LockedInstance instance(found);
  (void)SetFindTargetWindow(found, instance.get(), record);
  return 1;
}

// The footnote text window of a control; none exists yet.
HWND FootnoteTextWindow(HWND /*top*/) { return nullptr; }

}  // namespace

int SearchTextFrames(HWND window, FindDialogRecord* record, HWND after) {
  if (!(record->fr.flags & kFindAreaTextFrames)) return 0;
  HWND parent = window;
  for (int depth = 0; depth < 8 && parent != nullptr; ++depth) {
    const std::vector<Frame> frames = TextFramesOf(parent);
    auto it = frames.begin();
    if (after != nullptr) {
      it = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.window == after; });
      // A start frame that is no longer in the list restarts the search at the topmost frame;
      // otherwise it begins just past the start frame.
      it = it == frames.end() ? frames.begin() : it + 1;
    }
    for (; it != frames.end(); ++it) {
      if (SearchAreaWindow(it->window, record)) return 1;
    }
    // A frame with nothing more to search goes on with its parent's frames after itself.
    if (GetDlgCtrlID(parent) != kTextFrameId) break;
    // With frame A above frame B in a document, a search from A without a start frame looks at the
    // frames inside A, then climbs and goes on with B.
    after = parent;
    parent = GetParent(parent);
    if (parent == nullptr || !IsEditorWindow(parent)) break;
  }
  return 0;
}

int SearchHeadersFooters(HWND window, FindDialogRecord* record) {
  if (!(record->fr.flags & kFindAreaHeadersFooters)) return 0;
  HeaderFooterRegistry* registry = ProcessHeaderFooterRegistry();
  if (registry == nullptr) return 0;
  HWND main = window;
  // From a text frame the parent counts as the starting window, and that may itself be a header or
  // footer.
  if (GetDlgCtrlID(main) == kTextFrameId && GetParent(main) != nullptr) main = GetParent(main);
  uint16_t after = 0;
  if (IsHeaderFooterWindowOf(GetParent(main), main)) {
    // Only entries with a higher id are searched from here, so starting at id 3 skips 1 to 3; from
    // the main text the bound stays 0.
    after = registry->FindWindow(main);
    main = GetParent(main);
  }
  // Ids only: a search may create or drop entries, so no entry is held across one.
  std::vector<uint16_t> ids;
  for (uint16_t i = 0; i < registry->count(); ++i) {
    if (registry->at(i).id > after) ids.push_back(registry->at(i).id);
  }
  for (uint16_t id : ids) {
    HeaderFooterWindowRecord entry{};
    // The registry serves the whole process, so entries without a window or under another parent
    // are passed over.
    if (registry->Find(id, &entry) == 0 || entry.window == nullptr || GetParent(entry.window) != main) continue;
    HWND found = entry.window;
    if (!SearchWindowFromEdge(found, record, Down(record))) continue;
    // A replace all only moves the target; other searches also ask the main window to activate the
    // header or footer that holds the match.
    if (!ReplaceAllRunning(record)) {
      const uint32_t kind_bit = GetHeaderFooterKindBit(GetHeaderFooterKindFromId(GetDlgCtrlID(found)));
      int section = 0;
      {
        LockedInstance owner(main);
        if (owner) section = FindHeaderFooterSection(owner.get(), found, kind_bit, nullptr);
      }
      // The section stays 0 when the owner has no instance, and then no message goes out. The
      // owner object has ended with its block, so it is not held while the message runs.
      if (section > 0) (void)SendMessageW(main, QDM_ACTIVATEHEADERFOOTER, static_cast<WPARAM>(section), kind_bit);
    }
    LockedInstance instance(found);
    (void)SetFindTargetWindow(found, instance.get(), record);
    return 1;
  }
  return 0;
}

int SearchFootnotes(HWND /*window*/, FindDialogRecord* record) {
  if (!(record->fr.flags & kFindAreaFootnotes) || ReplaceAllRunning(record)) return 0;
  // Needs the footnote text and editing windows (QDM_GETFOOTNOTERANGE, QDM_EDITFOOTNOTE).
  return 0;
}

int SearchFootnoteText(HWND window, FindDialogRecord* record) {
  if (!(record->fr.flags & kFindAreaFootnotes) || !ReplaceAllRunning(record)) return 0;
  if (record->options & kFindFootnoteTextDone) return 0;
  LockedInstance instance(window);
  if (!instance) return 0;
  HWND text = FootnoteTextWindow(GetFindTopWindow(window, instance.get()));
  if (text == nullptr) return 0;
  record->options |= kFindFootnoteTextDone;
  return SearchAreaWindow(text, record);
}

}  // namespace qd
