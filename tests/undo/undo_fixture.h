// The undo tests' editor: typing by keys, the undo messages, the list's position and count,
// its records, and the document's native image for byte-for-byte comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "edit/typing_fixture.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "undo/undo_list.h"

namespace qdtest {

class UndoTest : public TypingTest {
 protected:
  void Key(WCHAR c) { (void)Send(WM_CHAR, c, 0); }
  void TypeKeys(const std::u16string& text) {
    for (const char16_t c : text) Key(c);
  }
  LRESULT Undo() { return Send(QDM_UNDO, 0, 0); }
  LRESULT Redo() { return Send(QDM_REDO, 0, 0); }
  uint32_t Kinds() { return static_cast<uint32_t>(Send(QDM_GETUNDOKINDS, 0, 0)); }
  // Position and count of the list, {-1, -1} without one.
  std::pair<int, int> ListState() {
    std::pair<int, int> state{-1, -1};
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      if (instance->undo_list != nullptr) {
        state = {static_cast<int>(instance->undo_list->position), static_cast<int>(instance->undo_list->count)};
      }
    });
    return state;
  }
  // The replay message and the kind of record i (0-based).
  std::pair<uint32_t, uint32_t> RecordAt(uint32_t i) {
    std::pair<uint32_t, uint32_t> out{0, 0};
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::UndoRecords records(instance->undo_list);
      out = {records[i].replay_message, records[i].kind};
    });
    return out;
  }
  std::vector<uint8_t> Image() {
    auto block = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return {};
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(data, data + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  void ClearLog() { Log().events.clear(); }
};

}  // namespace qdtest
