// Filling a fresh block with text in one go: the road of a load into an empty document,
// where the text of a whole piece goes into a block that holds nothing yet.
//
// The fill leaves the block, its references and the instance exactly as InsertDeleteText of
// the same text at offset 0 would (same text, runs, paragraph entries, line entries, section
// entries and bits), reading the text once to copy and check it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// True when the block holds no text and nothing that an insertion would have to move: one
// empty run that starts no field, one paragraph entry, one line, one section entry, no
// anchors, cells, elements or proofing marks, and no range field anywhere in the document.
bool IsFreshTextBlock(const CEditorInstance* instance, const CTextBlock* block);

// Puts count units (at an even address) into a fresh block. *refused is set, and nothing
// changes, when a unit is a control a block may not hold. A failed allocation changes
// nothing either and answers the insertion's code.
[[nodiscard]] ErrorCode FillFreshTextBlock(CEditorInstance* instance, CTextBlock* block, const WCHAR* text,
                                           uint32_t count, bool* refused);

// A piece's text copied and checked ahead, on any thread: PrepareFreshText touches nothing
// but its own storage, so the pieces of one load are prepared side by side.
class PreparedText {
 public:
  PreparedText() = default;
  PreparedText(PreparedText&& other) noexcept;
  PreparedText& operator=(PreparedText&& other) noexcept;
  ~PreparedText();

  // Whether the text was copied whole and holds only units a block may hold.
  bool ready() const { return storage_ != nullptr; }
  uint32_t count() const { return count_; }
  // Makes room for the marks of count units on this thread, which will let them go: memory
  // is let go faster by the thread that took it. PrepareFreshText keeps the room.
  void ReserveMarks(uint32_t count) noexcept;
  // Asks for the marks and the last unit to be brought in ahead of the fill and the check
  // of the block's end: another thread wrote them.
  void Prefetch() const;

 private:
  friend void PrepareFreshText(const WCHAR* text, uint32_t count, PreparedText* prepared) noexcept;
  friend ErrorCode FillFreshTextBlock(CEditorInstance*, CTextBlock*, PreparedText*);
  WCHAR* storage_ = nullptr;  // count_ + 1 units, the last 0
  uint32_t count_ = 0;
  std::vector<uint16_t> marks_;
};

// Copies count units (at an even address) into new storage and notes their marks; leaves
// the text not ready when it is empty, a unit is refused or there is no memory. Never throws.
void PrepareFreshText(const WCHAR* text, uint32_t count, PreparedText* prepared) noexcept;

// FillFreshTextBlock of a ready prepared text, whose storage the block takes over where it
// would allocate as much; the same block and the same answers, the text not read again.
[[nodiscard]] ErrorCode FillFreshTextBlock(CEditorInstance* instance, CTextBlock* block, PreparedText* prepared);

}  // namespace qd
