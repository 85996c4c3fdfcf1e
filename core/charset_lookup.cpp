#include "core/charset_lookup.h"

#include <atomic>
#include <cstdint>

#include "core/wide_text.h"
#include "qdwin/gdi_text.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

struct CodePageCharset {
  UINT code_page;
  uint8_t charset;
};

// The GDI's charset translation, kept here: the platform offers no such table.
constexpr CodePageCharset kCodePageCharsets[] = {
    {1252, ANSI_CHARSET},    {1250, EASTEUROPE_CHARSET}, {1251, RUSSIAN_CHARSET},  {1253, GREEK_CHARSET},
    {1254, TURKISH_CHARSET}, {1255, HEBREW_CHARSET},     {1256, ARABIC_CHARSET},   {1257, BALTIC_CHARSET},
    {1258, VIETNAMESE_CHARSET}, {874, THAI_CHARSET},     {932, SHIFTJIS_CHARSET},  {936, GB2312_CHARSET},
    {949, HANGUL_CHARSET},   {950, CHINESEBIG5_CHARSET},
};

constexpr int kCodePageTextCapacity = 8;
constexpr DWORD kSortDefault = 0;

LCID LocaleOfLanguage(LANGID language) { return (static_cast<LCID>(kSortDefault) << 16) | language; }

// More layouts than any system installs; those beyond are not looked at.
constexpr int kMaxKeyboardLayouts = 64;

struct KeyboardLayouts {
  HKL layouts[kMaxKeyboardLayouts];
  int count;
  const HKL* begin() const { return layouts; }
  const HKL* end() const { return layouts + count; }
};

KeyboardLayouts InstalledKeyboardLayouts() {
  KeyboardLayouts list = {};
  int count = GetKeyboardLayoutList(kMaxKeyboardLayouts, list.layouts);
  list.count = count > 0 ? (count < kMaxKeyboardLayouts ? count : kMaxKeyboardLayouts) : 0;
  return list;
}

LANGID LanguageOfLayout(HKL layout) { return static_cast<LANGID>(reinterpret_cast<UINT_PTR>(layout) & 0xFFFF); }

}  // namespace

uint8_t GetCharsetForCodePage(UINT code_page) {
  for (const CodePageCharset& pair : kCodePageCharsets) {
    if (pair.code_page == code_page) return pair.charset;
  }
  return kDefaultCharset;
}

uint8_t GetCharsetForLocale(LANGID language) {
  UINT code_page = GetAnsiCodePageForLocale(language);
  return code_page == 0 ? kDefaultCharset : GetCharsetForCodePage(code_page);
}

UINT GetAnsiCodePageForLocale(LANGID language) {
  // Typing asks for the keyboard's language at every keystroke. A language of its own (not the
  // neutral one, which follows the thread's locale) always has the same code page, so the last
  // one found is kept.
  // One word (language above, code page below) so that windows on other threads read a whole
  // pair; no thread-local, which the module's unloading would have to tidy.
  static std::atomic<uint64_t> last{0};
  const bool keepable = (language & 0x3FF) != 0;
  if (keepable) {
    const uint64_t seen = last.load(std::memory_order_relaxed);
    if (static_cast<UINT>(seen) != 0 && static_cast<LANGID>(seen >> 32) == language) {
      return static_cast<UINT>(seen);
    }
  }
  WCHAR text[kCodePageTextCapacity] = {};
  if (GetLocaleInfoW(LocaleOfLanguage(language), LOCALE_IDEFAULTANSICODEPAGE, text, kCodePageTextCapacity) == 0) {
    return 0;
  }
  int code_page = ParseDecimalText(text);
  if (code_page <= 0 || !IsValidCodePage(static_cast<UINT>(code_page))) return 0;
  if (keepable) {
    last.store(uint64_t{language} << 32 | static_cast<uint32_t>(code_page), std::memory_order_relaxed);
  }
  return static_cast<UINT>(code_page);
}

HKL FindKeyboardLayoutForCharset(uint8_t charset) {
  for (HKL layout : InstalledKeyboardLayouts()) {
    if (GetCharsetForLocale(LanguageOfLayout(layout)) == charset) return layout;
  }
  return nullptr;
}

HKL FindKeyboardLayoutForLanguage(LANGID language) {
  for (HKL layout : InstalledKeyboardLayouts()) {
    if (LanguageOfLayout(layout) == language) return layout;
  }
  return nullptr;
}

}  // namespace qd
