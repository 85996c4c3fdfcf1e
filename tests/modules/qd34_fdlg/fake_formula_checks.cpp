// A formula module for the table properties dialog tests, which hand it to the dialog
// themselves. Its language: "#" is a syntax fault, "()" a call without parameters, "!" a
// reference that cannot be converted; number formats are made of 0 # . , and %.
#include <string>

#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"

namespace {

// A zero ends each name, and an empty name ends the list: the written \0 after SUMIF is followed
// by the terminator that ListBlock adds.
const WCHAR kFunctions[] = u"ABS\0AVERAGE\0SUM\0SUMIF\0";
// An octal escape takes up to three digits, hence \000 before 0.00; a plain \0 there would swallow
// the leading zero and leave ".00". The entries are 0, 0.00 and #,##0.
const WCHAR kFormats[] = u"0\0000.00\0#,##0\0";

HGLOBAL ListBlock(const WCHAR* list, size_t characters) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(WCHAR) * (characters + 1));
  auto* text = static_cast<WCHAR*>(GlobalLock(block));
  if (text == nullptr) return block;
  for (size_t i = 0; i < characters; ++i) text[i] = list[i];
  text[characters] = 0;
  GlobalUnlock(block);
  return block;
}

std::u16string Replaced(std::u16string text, const std::u16string& from, const std::u16string& to) {
  // The search resumes behind the inserted text, so "A1+A1" is replaced at 0, searched again from
  // 4 and replaced at 5. An empty search text would match without end.
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

QD_EXPORT HGLOBAL GetSupportedFormulaFunctions() {
  return ListBlock(kFunctions, sizeof(kFunctions) / sizeof(WCHAR) - 1);
}

QD_EXPORT HGLOBAL GetSupportedNumberFormats() { return ListBlock(kFormats, sizeof(kFormats) / sizeof(WCHAR) - 1); }

QD_EXPORT uint16_t ValidateFormula(const WCHAR* formula, int32_t* position, int16_t /*notation*/) {
  const std::u16string text(formula);
  if (const size_t at = text.find(u'#'); at != std::u16string::npos) {
    *position = static_cast<int32_t>(at);
    return 11;
  }
  // The position is that of the closing parenthesis: "SUM()" matches at 3 and reports 4.
  if (const size_t at = text.find(u"()"); at != std::u16string::npos) {
    *position = static_cast<int32_t>(at + 1);
    return 20;
  }
  return 0;
}

QD_EXPORT uint16_t ValidateNumberFormat(const WCHAR* format, int32_t* position) {
  const std::u16string text(format);
  // An empty format passes; "0.0x" reports 3.
  const size_t at = text.find_first_not_of(u"0#.,%");
  if (at == std::u16string::npos) return 0;
  *position = static_cast<int32_t>(at);
  return 1;
}

QD_EXPORT uint16_t ConvertFormula(const WCHAR* formula, uint32_t /*cell*/, uint16_t /*columns*/, int16_t to,
                                  BSTR* result) {
  const std::u16string text(formula);
  // The refusals come first and leave the result unset; a formula with both signs answers 18.
  if (text.find(u'!') != std::u16string::npos) return 18;
  if (text.find(u'#') != std::u16string::npos) return 11;
  const std::u16string converted = to == 2 ? Replaced(text, u"A1", u"R1C1") : Replaced(text, u"R1C1", u"A1");
  *result = SysAllocString(converted.c_str());
  return 0;
}
