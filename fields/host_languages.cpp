// The language callback road: stretches without a language, the callback's answer checked
// item by item, the languages applied with every other attribute left alone.
#include "fields/host_languages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qdwin/kernel.h"
#include "store/char_runs.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr size_t kItemSize = 16;

#pragma pack(push, 1)
struct LanguageItem {
  uint32_t first;
  uint32_t last;
  uint16_t language;
  uint8_t unused[6];
};
#pragma pack(pop)
// ApplyAnswer copies items straight out of the callback's block, so the packed struct must stay at
// exactly 4 + 4 + 2 + 6 bytes.
static_assert(sizeof(LanguageItem) == kItemSize);

// The next stretch of runs with language 0 that starts at or after `from`, cut to the range.
bool NextStretch(const CTextBlock* block, int from, int end, int* first, int* last) {
  // The search starts again at run 1 on each call, so no run index has to survive ApplyItem, which
  // changes the runs.
  for (uint16_t k = 1; k <= block->run_count(); ++k) {
    const CharRun& run = block->Run(k);
    const int run_last = run.start + run.length - 1;
    if (run.length == 0 || run_last < from || run.language != 0) continue;
    if (run.start > end) return false;
    *first = std::max<int>(run.start, from);
    // Following runs without a language join the stretch even if their other attributes differ.
    // With runs 1-5 and 6-9 at language 0, a run 10-12 that has one, and from 3, the stretch is
    // 3-9.
    int stretch_last = run_last;
    for (uint16_t n = k + 1; n <= block->run_count() && block->Run(n).language == 0; ++n) {
      stretch_last = block->Run(n).start + block->Run(n).length - 1;
    }
    *last = std::min(stretch_last, end);
    return true;
  }
  return false;
}

// Item positions are 1-based within the handed text: with from 11, an item 2-4 sets block
// positions 12-14. The not-set values keep the other attributes as they are.
ErrorCode ApplyItem(CTextBlock* block, int from, const LanguageItem& item) {
  const uint32_t colors[2] = {kNotSetColor, kNotSetColor};
  return SetRangeCharAttributes(from + static_cast<int>(item.first) - 1, from + static_cast<int>(item.last) - 1, block,
                                nullptr, 0, nullptr, 0, kNotSet16, colors, nullptr,
                                static_cast<int16_t>(item.language), 0, kNotSet16, kNotSetSmall, true);
}

// Applies the items of one answer; the answer is freed by the caller.
bool ApplyAnswer(CTextBlock* block, int from, int length, HGLOBAL answer, ErrorCode* error) {
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(answer));
  if (bytes == nullptr) {
    *error = kLanguageAnswerLockFailed;
    return false;
  }
  // The division keeps a huge count from overflowing a multiplication. A block of 40 bytes holds
  // (40 - 4) / 16 = 2 items, so a count of 3 is refused.
  const SIZE_T size = GlobalSize(answer);
  uint32_t count = 0;
  if (size >= sizeof(count)) std::memcpy(&count, bytes, sizeof(count));
  // A count that the block cannot hold is refused rather than read past its end.
  if (size < sizeof(count) || (size - sizeof(count)) / kItemSize < count) {
    GlobalUnlock(answer);
    *error = kLanguageAnswerOutsideText;
    return false;
  }
  bool applied = false;
  for (uint32_t i = 0; i < count; ++i) {
    LanguageItem item;
    std::memcpy(&item, bytes + sizeof(count) + i * kItemSize, sizeof(item));
    const auto n = static_cast<uint32_t>(length);
    // Both ends are inclusive. A bad item stops the loop but the items before it stay applied, so
    // true can come back together with an error.
    if (item.first < 1 || item.first > n || item.last < item.first || item.last > n) {
      *error = kLanguageAnswerOutsideText;
      break;
    }
    if (item.language == 0) continue;
    *error = ApplyItem(block, from, item);
    if (*error != kOk) break;
    applied = true;
  }
  GlobalUnlock(answer);
  return applied;
}

bool RunLanguageCallback(CTextBlock* block, int first, int last, LanguageCallbackProc callback, HWND window,
                         ErrorCode* error) {
  const std::u16string text(block->chars() + first - 1, static_cast<size_t>(last - first + 1));
  HGLOBAL answer = callback(text.c_str(), window);
  // A null answer is no error; the walk goes on with the next stretch.
  if (answer == nullptr) return false;
  const bool applied = ApplyAnswer(block, first, last - first + 1, answer, error);
  GlobalFree(answer);
  return applied;
}

}  // namespace

bool ApplyHostLanguages(CTextBlock* block, int from, int length, void* callback, HWND window, ErrorCode* error) {
  ErrorCode local = kOk;
  if (error == nullptr) error = &local;
  *error = kOk;
  if (callback == nullptr || block == nullptr || length <= 0) return false;
  auto* proc = reinterpret_cast<LanguageCallbackProc>(callback);
  const int end = std::min<int>(from + length - 1, block->length);
  bool applied = false;
  int first = 0, last = 0;
  // Going on behind last offers each stretch once, even when the callback left it without a
  // language, so the loop ends.
  for (int at = from; at <= end && NextStretch(block, at, end, &first, &last); at = last + 1) {
    // The call stands left of || so that it still runs once applied is true.
    applied = RunLanguageCallback(block, first, last, proc, window, error) || applied;
    if (*error != kOk) break;
  }
  return applied;
}

}  // namespace qd
