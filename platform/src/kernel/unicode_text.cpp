// UTF-16 helpers over ICU; see unicode_text.h.
#include "kernel/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace qdwin::kernel {

// Wraps ICU's string calls so that callers deal in whole strings. Each conversion allocates for
// the worst case up front, makes one ICU call and trims the result to the reported length, so no
// second pass is needed. If ICU fails, FoldCase returns its input unchanged and the UTF-8
// conversions return an empty string.
std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text.size() * 3 + 1, u'\0');  // full folding can lengthen a string
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                                 static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return std::u16string(text);
  folded.resize(length);
  return folded;
}

std::string ToUtf8(std::u16string_view text) {
  // One unit needs at most 3 bytes, U+FFFD included; a surrogate pair needs 4 for its two units.
  // The extra byte leaves room for a terminator.
  std::string out(text.size() * 3 + 1, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string();
  out.resize(length);
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  // No byte yields more than one unit: a 4-byte sequence becomes a surrogate pair.
  std::u16string out(text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::u16string();
  out.resize(length);
  return out;
}

// Gives the same answer as comparing two FoldCase results, without building them.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;  // ICU answers 0 ("equal") without one: it must be given
  int32_t order = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                   static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status);
  return U_SUCCESS(status) && order == 0;
}

}  // namespace qdwin::kernel
