// One bare piece read into another editor window at a document position.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "store/text_block.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using LoadPieceProc = DWORD (*)(HWND, const void*, size_t, INT);

// The piece is taken from a second window's save, so its text, font and colour have to travel in
// the bytes alone and cannot come from the window it is loaded into.
class NativePieceLoad : public OneEditorTest {
 protected:
  // The pieces of a saved one-block document: the image without header, trailer and part.
  std::vector<uint8_t> SavedPiece(HWND window) {
    auto block = reinterpret_cast<HGLOBAL>(SendMessageW(window, QDM_SAVENATIVE, 0, 0));
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return {};
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    const auto u32 = [data](size_t at) {
      return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
             uint32_t{data[at + 3]} << 24;
    };
    // The word at 14 holds the character count in its low half; the text follows at 18 with a
    // closing zero. For "xy" the record length stands at 18 + (2 + 1) * 2 = 24, and the record
    // begins at 28.
    const size_t length_at = 18 + ((u32(14) & 0xFFFF) + 1) * 2;
    const size_t end = length_at + 4 + u32(length_at);
    std::vector<uint8_t> piece(data + 14, data + end);
    GlobalUnlock(block);
    GlobalFree(block);
    return piece;
  }
};

TEST_F(NativePieceLoad, APieceGoesInAtThePositionWithItsFormat) {
  HWND other = Create();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(SendMessageW(other, QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"xy")), 0);
  INT range[2] = {0, 2};
  SendMessageW(other, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  SendMessageW(other, QDM_SETCHARCOLORS, 0, 0x0000FF);
  const std::vector<uint8_t> piece = SavedPiece(other);
  ASSERT_FALSE(piece.empty());
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"ab")), 0);
  auto load = Export<LoadPieceProc>("QDTestLoadNativePiece");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load(editor_, piece.data(), piece.size(), 1), 0u);
  EXPECT_EQ(Text(editor_), u"axyb");
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    bool coloured = false;
    for (const qd::CharRun& run : instance->first_block->runs) {
      // Run starts count from 1, so text inserted at offset 1 begins at 2. Without a run starting
      // there the flag stays false and the test fails.
      if (run.start == 2) coloured = run.length == 2 && run.text_color == 0x0000FF;
    }
    EXPECT_TRUE(coloured) << "the piece's run keeps its colour";
  });
  // A piece cut short ends with an error; the cursor never leaves its bytes.
  const std::vector<uint8_t> cut(piece.begin(), piece.begin() + 9);
  // Nine bytes are the 4-byte piece header, the 4 bytes of "xy" and half of the closing zero.
  EXPECT_NE(load(editor_, cut.data(), cut.size(), 0), 0u);
  EXPECT_NE(load(nullptr, piece.data(), piece.size(), 0), 0u);
  DestroyWindow(other);
}

}  // namespace
}  // namespace qdtest
