// Character sets for inserted text after bidirectional analysis: each item whose direction
// differs from its run font's gets the font with a character set of its own direction and
// the language of an installed keyboard layout for that set.
#include <algorithm>
#include <memory>
#include <new>

#include "core/charset_lookup.h"
#include "core/editor_instance.h"
#include "layout/script_analysis.h"
#include "layout/text_measuring.h"
#include "qdwin/kernel.h"
#include "store/char_run.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/store_errors.h"
#include "store/text_block.h"

namespace qd {

namespace {

bool IsRightToLeftCharset(uint8_t charset) { return charset == kCharSetHebrew || charset == kCharSetArabic; }

uint8_t CharsetOfItem(const SCRIPT_ITEM& item, const WCHAR* text) {
  if (!item.a.fLayoutRTL) return ANSI_CHARSET;
  const WCHAR first = text[item.iCharPos];
  return first >= 0x0590 && first <= 0x05FF ? kCharSetHebrew : kCharSetArabic;
}

int16_t KeyboardLanguageOf(uint8_t charset) {
  const HKL layout = FindKeyboardLayoutForCharset(charset);
  if (layout == nullptr) return kNotSetSmall;
  return static_cast<int16_t>(reinterpret_cast<UINT_PTR>(layout) & 0xFFFF);
}

bool AllAgree(const SCRIPT_ITEM* items, int count, bool right_to_left) {
  for (int i = 0; i < count; ++i) {
    if (static_cast<bool>(items[i].a.fRTL) != right_to_left) return false;
  }
  return true;
}

}  // namespace

ErrorCode ApplyScriptFonts(CEditorInstance* instance, CTextBlock* block, int block_offset, uint16_t run,
                           const WCHAR* text, int count) {
  if (count <= 0 || run == 0 || run > block->run_count()) return kOk;
  LOGFONTW font{};
  if (GetFontDescription(block->Run(run).font_id, &font, nullptr, nullptr) == 0) return kOk;
  const bool right_to_left = IsRightToLeftCharset(font.lfCharSet);
  int item_count = 0;
  SCRIPT_ITEM* items =
      ItemizeText(text, count, &item_count, right_to_left ? kDirectionRightToLeft : kDirectionLeftToRight);
  if (items == nullptr) return kOk;
  ErrorCode rc = kOk;
  if (!AllAgree(items, item_count, right_to_left)) {
    // Every run of an item's range takes the one description (index 1 of the list).
    // Each update splits at most two runs, so this many indexes cover every call.
    const size_t index_count = static_cast<size_t>(block->run_count()) + 2 * static_cast<size_t>(item_count) + 2;
    std::unique_ptr<uint16_t[]> indexes(new (std::nothrow) uint16_t[index_count]);
    if (!indexes) rc = store_errors::kRangeAttributes;
    if (indexes) std::fill(indexes.get(), indexes.get() + index_count, uint16_t{1});
    for (int i = 0; i < item_count && rc == kOk; ++i) {
      if (static_cast<bool>(items[i].a.fLayoutRTL) == right_to_left) continue;
      LOGFONTW description = font;
      description.lfCharSet = CharsetOfItem(items[i], text);
      const int first = block_offset + items[i].iCharPos + 1;
      const int last = block_offset + items[i + 1].iCharPos;
      rc = SetRangeCharAttributes(first, last, block, indexes.get(), static_cast<int>(index_count), &description,
                                  instance->formatting_device, kNotSet16, nullptr, nullptr,
                                  KeyboardLanguageOf(description.lfCharSet), 0, kNotSet16, kNotSetSmall, false);
    }
  }
  GlobalFree(items);
  return rc;
}

}  // namespace qd
