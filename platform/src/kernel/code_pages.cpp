// Code pages: GetACP/GetOEMCP, GetCPInfo, IsValidCodePage and the two conversions, over ICU
// converters named after the Windows code page numbers.
//
// The ANSI code page is process-wide (an atomic, 1252 unless a test chose another). A
// converter is opened per call; ICU shares the conversion tables, so this costs little.
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "kernel/locale_state.h"
#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace qdwin::kernel {
namespace {

constexpr UINT kDefaultAnsiCodePage = 1252;
constexpr UINT kOemUnitedStates = 437;
constexpr UINT kMacCodePage = 2;
constexpr UINT kThreadAnsiCodePage = 3;
constexpr UINT kUtf7 = 65000;

// Relaxed order is enough because no other data is published along with this number.
std::atomic<UINT> ansi_code_page{kDefaultAnsiCodePage};

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Builds the name by rule where the table has no entry: 28592 gives iso-8859-2, 437 gives ibm-437
// and 1252 gives windows-1252. The number itself is not checked here, so an unknown page yields a
// name that ICU then fails to open.
std::string ConverterName(UINT code_page) {
  switch (code_page) {
    case CP_UTF8: return "UTF-8";
    case kUtf7: return "UTF-7";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20127: return "US-ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 10000: return "macintosh";
    case 50220: return "ISO-2022-JP";
    case 51932: return "EUC-JP";
    case 54936: return "GB18030";
    case 28603: return "iso-8859-13";
    case 28605: return "iso-8859-15";
    default: break;
  }
  if (code_page >= 28591 && code_page <= 28599) return "iso-8859-" + std::to_string(code_page - 28590);
  if (code_page < 1000) {
    if (code_page == 874 || code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950) {
      return "windows-" + std::to_string(code_page);
    }
    return "ibm-" + std::to_string(code_page);
  }
  return "windows-" + std::to_string(code_page);
}

// Null when ICU has no converter of that name; callers turn this into their own error.
Converter OpenConverter(UINT code_page) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(ConverterName(code_page).c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  return Converter(converter);
}

// CP_ACP and friends become the code page they stand for.
UINT ResolveCodePage(UINT code_page) {
  // The result is what the later tests must use: if the ANSI page is set to 65001, CP_ACP has to
  // be treated as UTF-8.
  switch (code_page) {
    case CP_ACP: return AnsiCodePage();
    case CP_OEMCP: return OemCodePage();
    case kMacCodePage: return 10000;
    case kThreadAnsiCodePage: return AnsiCodePage();
    default: return code_page;
  }
}

bool IsUnicodePage(UINT code_page) { return code_page == CP_UTF8 || code_page == kUtf7; }

// Expects a resolved page. The listed pages have fixed answers; the rest report what ICU says.
UINT MaxCharSizeOf(UINT code_page, UConverter* converter) {
  switch (code_page) {
    case 932: case 936: case 949: case 950: return 2;
    case CP_UTF8: case 54936: return 4;
    case kUtf7: return 5;
    default: return static_cast<UINT>(ucnv_getMaxCharSize(converter));
  }
}

void SetLeadBytes(UINT code_page, BYTE* lead) {
  // Lead bytes are listed as pairs of first and last value, ended by a zero pair. Clearing the
  // array first supplies that end, so page 932 writes two pairs and the other double-byte pages
  // one.
  std::memset(lead, 0, MAX_LEADBYTES);
  if (code_page == 932) {
    const BYTE ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
    std::memcpy(lead, ranges, sizeof(ranges));
  } else if (code_page == 936 || code_page == 949 || code_page == 950) {
    lead[0] = 0x81;
    lead[1] = 0xFE;
  }
}

// The 0 also serves as FALSE where a BOOL function returns it.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Counts the characters that had no mapping and were given the default character.
void SubstituteAndCount(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                        int32_t length, UChar32 code_point, UConverterCallbackReason reason, UErrorCode* status) {
  // ICU also calls this when the converter is reset or closed. Going on would set the flag without
  // any character having been replaced, and at closing time the caller's flag is already out of
  // scope, because it was declared after the converter.
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to substitute
  *static_cast<bool*>(const_cast<void*>(context)) = true;
  // The null context makes ICU substitute for illegal input, such as a lone surrogate, as well as
  // for unmapped characters.
  UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, code_point, reason, status);
}

}  // namespace

UINT AnsiCodePage() { return ansi_code_page.load(std::memory_order_relaxed); }
UINT OemCodePage() { return kOemUnitedStates; }

// Returns the number of UTF-16 units, or 0 with the last error set. A capacity of 0 asks only for
// the size needed.
int MultiByteToWide(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR buffer, int capacity) {
  // Only -1 is accepted as a negative length, and an empty input is an error rather than a result
  // of 0, so 0 always means failure.
  if (!text || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !buffer)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  Converter converter = OpenConverter(ResolveCodePage(code_page));
  if (!converter) return Fail(ERROR_INVALID_PARAMETER);
  UErrorCode status = U_ZERO_ERROR;
  // Without this flag ICU's default callback stays in place and writes a replacement character for
  // bad bytes, so the conversion goes on.
  if (flags & MB_ERR_INVALID_CHARS) {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  // A length of -1 converts the terminating null as well, so the answer counts it.
  int32_t bytes = length == -1 ? static_cast<int32_t>(std::strlen(text)) + 1 : length;
  // With a null target of capacity 0, ICU counts without writing. For "abc" with length -1 it
  // reads 4 bytes and returns 4.
  int32_t needed = ucnv_toUChars(converter.get(), capacity ? buffer : nullptr, capacity, text, bytes, &status);
  if (status == U_ILLEGAL_CHAR_FOUND || status == U_INVALID_CHAR_FOUND || status == U_TRUNCATED_CHAR_FOUND) {
    return Fail(ERROR_NO_UNICODE_TRANSLATION);
  }
  // Overflow is the expected status of a size query, so it is an error only when a buffer was
  // given. An exact fit merely raises an ICU warning, which U_FAILURE lets through.
  if (status == U_BUFFER_OVERFLOW_ERROR) return capacity == 0 ? needed : Fail(ERROR_INSUFFICIENT_BUFFER);
  if (U_FAILURE(status)) return Fail(ERROR_INVALID_PARAMETER);
  return needed;
}

int WideToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length, LPSTR buffer, int capacity,
                    LPCSTR default_char, LPBOOL used_default_char) {
  // The same argument rules as in MultiByteToWide. These early failures leave *used_default_char
  // unwritten.
  if (!text || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !buffer)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // Resolved once, so that every later test and the converter agree on one page even if the ANSI
  // page is changed meanwhile.
  UINT resolved = ResolveCodePage(code_page);
  // As on Windows, the Unicode pages have no default character to report.
  if (IsUnicodePage(resolved) && (default_char || used_default_char)) return Fail(ERROR_INVALID_PARAMETER);
  Converter converter = OpenConverter(resolved);
  if (!converter) return Fail(ERROR_INVALID_PARAMETER);
  UErrorCode status = U_ZERO_ERROR;
  bool used_default = false;
  if (!IsUnicodePage(resolved)) {
    // A null or empty default character becomes "?". Longer strings count as two bytes at most; a
    // single-byte page rejects two, and that failure reaches the status check below.
    const char* substitute = default_char && *default_char ? default_char : "?";
    ucnv_setSubstChars(converter.get(), substitute, static_cast<int8_t>(std::strlen(substitute) > 1 ? 2 : 1),
                       &status);
    // With best fit off, a character that has only an approximate mapping gets the default
    // character instead.
    ucnv_setFallback(converter.get(), (flags & WC_NO_BEST_FIT_CHARS) == 0);
  }
  // The strict flag takes effect only for UTF-8 and UTF-7; other pages substitute regardless of
  // it.
  if (IsUnicodePage(resolved) && (flags & WC_ERR_INVALID_CHARS)) {
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  } else {
    ucnv_setFromUCallBack(converter.get(), SubstituteAndCount, &used_default, nullptr, nullptr, &status);
  }
  // One check covers all the setup calls above, since ICU functions do nothing once the status
  // holds a failure.
  if (U_FAILURE(status)) return Fail(ERROR_INVALID_PARAMETER);
  int32_t units = length;
  if (length == -1) {
    // Starts at 1 to include the terminating null: "ab" ends with units at 3.
    units = 1;
    while (text[units - 1]) ++units;
  }
  int32_t needed = ucnv_fromUChars(converter.get(), capacity ? buffer : nullptr, capacity, text, units, &status);
  // Written before the status is examined, so a size query or a buffer that is too short still
  // tells whether a substitution took place.
  if (used_default_char) *used_default_char = used_default ? TRUE : FALSE;
  if (status == U_ILLEGAL_CHAR_FOUND || status == U_INVALID_CHAR_FOUND) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (status == U_BUFFER_OVERFLOW_ERROR) return capacity == 0 ? needed : Fail(ERROR_INSUFFICIENT_BUFFER);
  if (U_FAILURE(status)) return Fail(ERROR_INVALID_PARAMETER);
  return needed;
}

BOOL CodePageInfo(UINT code_page, LPCPINFO info) {
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  UINT resolved = ResolveCodePage(code_page);
  // The UTF-16 pages have converter names but are not multibyte pages, so they take the same
  // failure path as an unknown one.
  Converter converter = resolved == 1200 || resolved == 1201 ? nullptr : OpenConverter(resolved);
  if (!converter) return Fail(ERROR_INVALID_PARAMETER);
  info->MaxCharSize = MaxCharSizeOf(resolved, converter.get());
  // Matches the substitute WideToMultiByte uses when the caller names none.
  info->DefaultChar[0] = '?';
  info->DefaultChar[1] = 0;
  SetLeadBytes(resolved, info->LeadByte);
  return TRUE;
}

BOOL IsValidPage(UINT code_page) {
  // UTF-16 is no multibyte code page, and the symbolic values (CP_ACP ...) are no pages.
  if (code_page < 37 || code_page == 1200 || code_page == 1201) return FALSE;
  // A page is valid if its converter can be opened; the temporary converter is closed at once.
  return OpenConverter(code_page) ? TRUE : FALSE;
}

}  // namespace qdwin::kernel

QDWIN_API UINT GetACP(void) { return qdwin::kernel::AnsiCodePage(); }
QDWIN_API UINT GetOEMCP(void) { return qdwin::kernel::OemCodePage(); }
QDWIN_API BOOL GetCPInfo(UINT code_page, LPCPINFO info) { return qdwin::kernel::CodePageInfo(code_page, info); }
QDWIN_API BOOL IsValidCodePage(UINT code_page) { return qdwin::kernel::IsValidPage(code_page); }
QDWIN_API int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR buffer,
                                  int capacity) {
  return qdwin::kernel::MultiByteToWide(code_page, flags, text, length, buffer, capacity);
}
QDWIN_API int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length, LPSTR buffer,
                                  int capacity, LPCSTR default_char, LPBOOL used_default_char) {
  return qdwin::kernel::WideToMultiByte(code_page, flags, text, length, buffer, capacity, default_char,
                                        used_default_char);
}
// Changes the page for every thread of the process; 0 restores 1252. The number is not checked, so
// an unknown page shows up only as failing CP_ACP conversions.
QDWIN_API void QdTestSetAnsiCodePage(UINT code_page) {
  qdwin::kernel::ansi_code_page.store(code_page ? code_page : qdwin::kernel::kDefaultAnsiCodePage,
                                      std::memory_order_relaxed);
}
