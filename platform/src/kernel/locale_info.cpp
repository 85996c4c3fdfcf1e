// GetLocaleInfoW, IsValidLocale and EnumSystemLocalesW over ICU locale data.
//
// ICU supplies names, number symbols, date patterns and the measurement system. What ICU
// does not know (telephone country codes, Windows code pages, the three-letter Windows
// language abbreviations) comes from the small tables below. The set of failing queries is
// the one test override; a mutex guards it.
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/unum.h>
#include <unicode/unumsys.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/locale_state.h"
#include "kernel/unicode_text.h"
#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace qdwin::kernel {
namespace {

constexpr DWORD kLocaleUseCpAcp = 0x40000000;
// These bits may be combined with a query type and are stripped before the type is looked up. Of
// the three, only LOCALE_RETURN_NUMBER changes the answer.
constexpr DWORD kModifierBits = LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER | kLocaleUseCpAcp;

// Types are stored without modifier bits, so one entry makes the query fail whatever modifiers the
// caller adds.
struct FailingQueries {
  std::mutex mutex;  // guards types
  std::set<DWORD> types;
};

FailingQueries& Failing() {
  // The set is created on first use and never deleted, so queries made during process exit still
  // find it.
  static FailingQueries* failing = new FailingQueries();
  return *failing;
}

bool QueryFails(DWORD type) {
  FailingQueries& failing = Failing();
  std::lock_guard<std::mutex> guard(failing.mutex);
  return failing.types.count(type) != 0;
}

struct CallingCode {
  const char* country;
  int code;
};
// Telephone country codes as LOCALE_ICOUNTRY gives them (Canada keeps its historical 2).
constexpr CallingCode kCallingCodes[] = {
    {"US", 1},   {"CA", 2},   {"GB", 44},  {"DE", 49},  {"AT", 43},  {"CH", 41},  {"LI", 423}, {"FR", 33},
    {"BE", 32},  {"LU", 352}, {"MC", 377}, {"IT", 39},  {"ES", 34},  {"PT", 351}, {"NL", 31},  {"DK", 45},
    {"SE", 46},  {"NO", 47},  {"FI", 358}, {"IS", 354}, {"IE", 353}, {"PL", 48},  {"CZ", 420}, {"SK", 421},
    {"HU", 36},  {"RO", 40},  {"BG", 359}, {"GR", 30},  {"TR", 90},  {"RU", 7},   {"UA", 380}, {"BY", 375},
    {"HR", 385}, {"SI", 386}, {"RS", 381}, {"EE", 372}, {"LV", 371}, {"LT", 370}, {"IL", 972}, {"SA", 966},
    {"AE", 971}, {"EG", 20},  {"JO", 962}, {"LB", 961}, {"KW", 965}, {"QA", 974}, {"BH", 973}, {"OM", 968},
    {"IQ", 964}, {"SY", 963}, {"YE", 967}, {"MA", 212}, {"DZ", 213}, {"TN", 216}, {"IR", 98},  {"PK", 92},
    {"IN", 91},  {"JP", 81},  {"CN", 86},  {"TW", 886}, {"HK", 852}, {"MO", 853}, {"SG", 65},  {"KR", 82},
    {"TH", 66},  {"VN", 84},  {"ID", 62},  {"MY", 60},  {"PH", 63},  {"AU", 61},  {"NZ", 64},  {"ZA", 27},
    {"MX", 52},  {"BR", 55},  {"AR", 54},  {"CL", 56},  {"CO", 57},  {"PE", 51},  {"VE", 58},  {"UY", 598},
};

// The locale field holds a bare language identifier, without sort bits, because
// AbbreviatedLanguage compares it with LANGIDFROMLCID.
struct WindowsAbbreviation {
  LCID locale;
  const char* name;
};
constexpr WindowsAbbreviation kAbbreviations[] = {
    {0x0409, "ENU"}, {0x0809, "ENG"}, {0x0C09, "ENA"}, {0x1009, "ENC"}, {0x0407, "DEU"}, {0x0C07, "DEA"},
    {0x0807, "DES"}, {0x040C, "FRA"}, {0x080C, "FRB"}, {0x0C0C, "FRC"}, {0x100C, "FRS"}, {0x0410, "ITA"},
    {0x0810, "ITS"}, {0x0C0A, "ESN"}, {0x040A, "ESP"}, {0x040D, "HEB"}, {0x0401, "ARA"}, {0x0411, "JPN"},
    {0x0804, "CHS"}, {0x0404, "CHT"}, {0x0412, "KOR"}, {0x0419, "RUS"}, {0x0413, "NLD"}, {0x0416, "PTB"},
    {0x0816, "PTG"}, {0x041D, "SVE"}, {0x0406, "DAN"}, {0x0414, "NOR"}, {0x040B, "FIN"}, {0x0415, "PLK"},
    {0x0405, "CSY"}, {0x040E, "HUN"}, {0x0408, "ELL"}, {0x041F, "TRK"},
};

// The parts of one locale that the queries read.
struct LocaleParts {
  LCID lcid;
  std::string id;        // ICU id of the LCID ("de_DE")
  std::string language;  // "de"
  std::string script;    // likely script ("Latn")
  std::string country;   // given or likely country ("DE")
  bool has_country;      // the LCID names a country itself
};

// Splits the ICU id twice: once as it stands, for the language and has_country, and once with
// likely subtags added, for the script and country. So "en" becomes "en_Latn_US" and reports
// country US, while has_country stays false.
std::optional<LocaleParts> PartsOf(LCID lcid) {
  LocaleParts parts{lcid, IcuLocaleFor(lcid), {}, {}, {}, false};
  // An empty id means that the LCID is unknown, and the query as a whole fails.
  if (parts.id.empty()) return std::nullopt;
  char buffer[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  uloc_getLanguage(parts.id.c_str(), buffer, sizeof(buffer), &status);
  parts.language = U_SUCCESS(status) ? buffer : "";
  // ICU functions do nothing when the status passed in already holds a failure, so it is reset
  // before each independent call. Otherwise one missing part would blank all that follow.
  status = U_ZERO_ERROR;
  uloc_getCountry(parts.id.c_str(), buffer, sizeof(buffer), &status);
  parts.has_country = U_SUCCESS(status) && buffer[0];
  char likely[ULOC_FULLNAME_CAPACITY];
  status = U_ZERO_ERROR;
  uloc_addLikelySubtags(parts.id.c_str(), likely, sizeof(likely), &status);
  // Without likely subtags the plain id is used, so the script and country are then only what the
  // id itself names.
  if (U_FAILURE(status)) std::strcpy(likely, parts.id.c_str());
  status = U_ZERO_ERROR;
  uloc_getScript(likely, buffer, sizeof(buffer), &status);
  parts.script = U_SUCCESS(status) ? buffer : "";
  status = U_ZERO_ERROR;
  uloc_getCountry(likely, buffer, sizeof(buffer), &status);
  // From here on the country may be a guess. Code that must know whether the locale named one has
  // to ask has_country.
  parts.country = U_SUCCESS(status) ? buffer : "";
  return parts;
}

bool IsOneOf(const std::string& value, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* item) { return value == item; });
}

bool IsCyrillic(const LocaleParts& p) { return p.script == "Cyrl"; }
bool IsCentralEuropean(const LocaleParts& p) {
  // Serbian belongs here only in Latin script; in Cyrillic it is caught by the script test that
  // AnsiCodePageOf makes first.
  return IsOneOf(p.language, {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs"}) ||
         (p.language == "sr" && p.script == "Latn");
}
bool IsTraditionalChinese(const LocaleParts& p) { return p.language == "zh" && p.script == "Hant"; }

// 0: a locale that has only Unicode text (Windows answers 0 for those).
UINT AnsiCodePageOf(const LocaleParts& p) {
  if (p.language == "ja") return 932;
  // The likely script decides, so "zh_TW" expands to "zh_Hant_TW" and gives 950, while "zh_CN" has
  // script Hans and gives 936.
  if (p.language == "zh") return IsTraditionalChinese(p) ? 950 : 936;
  if (p.language == "ko") return 949;
  if (p.language == "th") return 874;
  if (p.language == "vi") return 1258;
  // The script is tested before the language lists, so a language written in both alphabets, such
  // as Bosnian or Azerbaijani, gets 1251 when its script is Cyrillic.
  if (IsCyrillic(p)) return 1251;
  if (IsCentralEuropean(p)) return 1250;
  if (p.language == "el") return 1253;
  if (IsOneOf(p.language, {"tr", "az"})) return 1254;
  if (p.language == "he") return 1255;
  if (IsOneOf(p.language, {"ar", "fa", "ur"})) return 1256;
  if (IsOneOf(p.language, {"et", "lv", "lt"})) return 1257;
  // This test must stay last. Polish, Turkish, Vietnamese and the Baltic languages are written in
  // Latin script too and would otherwise all get 1252.
  if (p.script == "Latn") return 1252;
  return 0;
}

// 1: a locale that has only Unicode text.
UINT OemCodePageOf(const LocaleParts& p) {
  // The OEM page follows from the ANSI page, so a language added to AnsiCodePageOf needs a case
  // here as well if its page is a new one.
  UINT ansi = AnsiCodePageOf(p);
  switch (ansi) {
    case 0: return 1;
    case 932: case 936: case 949: case 950: case 874: case 1258: return ansi;
    case 1251: return 866;
    case 1250: return 852;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 720;
    case 1257: return 775;
    // Only 1252 gets this far. "en_US" gives 437, and so does plain "en", whose likely country is
    // US; "en_GB" and "de_DE" give 850.
    default: return p.language == "en" && p.country == "US" ? 437 : 850;
  }
}

// Looks up the given or likely country, so "de" answers 49 just as "de_DE" does. A country not in
// the table has no value, which makes the query fail.
std::optional<int> CallingCodeOf(const LocaleParts& p) {
  for (const CallingCode& entry : kCallingCodes) {
    if (p.country == entry.country) return entry.code;
  }
  return std::nullopt;
}

std::u16string Ascii(const std::string& text) { return FromUtf8(text); }

std::u16string Hex4(LCID lcid) {
  char text[8];
  // Only the low 16 bits are printed, in lower case and padded to four digits: 0x0001040C gives
  // "040c".
  std::snprintf(text, sizeof(text), "%04x", LANGIDFROMLCID(lcid));
  return Ascii(text);
}

using NameGetter = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);
// The getter chooses which name is read and in is the language it is written in. An empty name
// counts as no answer, so the query fails instead of returning an empty string.
std::optional<std::u16string> DisplayName(NameGetter getter, const std::string& id, const char* in) {
  UChar name[256];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = getter(id.c_str(), in, name, 256, &status);
  if (U_FAILURE(status) || length <= 0) return std::nullopt;
  // The string is built from the returned length, because ICU leaves out the terminator when a
  // name exactly fills the buffer.
  return std::u16string(name, length);
}

// The keyword makes ICU use the symbols that go with the digits 0 to 9, even where a locale
// defaults to others. The id must not carry keywords already, since "@" opens the keyword list.
std::string WithLatinDigits(const std::string& id) { return id + "@numbers=latn"; }

std::optional<std::u16string> NumberSymbol(const std::string& id, UNumberFormatStyle style,
                                           UNumberFormatSymbol symbol) {
  UErrorCode status = U_ZERO_ERROR;
  UNumberFormat* format = unum_open(style, nullptr, 0, WithLatinDigits(id).c_str(), nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  UChar text[32];
  int32_t length = unum_getSymbol(format, symbol, text, 32, &status);
  // The formatter is closed before the status is checked, so a failed read does not leak it.
  // Grouping and IcuPattern likewise close theirs before they return.
  unum_close(format);
  if (U_FAILURE(status)) return std::nullopt;
  return std::u16string(text, length);
}

std::optional<std::u16string> Grouping(const std::string& id) {
  UErrorCode status = U_ZERO_ERROR;
  UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, WithLatinDigits(id).c_str(), nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  int32_t primary = unum_getAttribute(format, UNUM_GROUPING_SIZE);
  int32_t secondary = unum_getAttribute(format, UNUM_SECONDARY_GROUPING_SIZE);
  unum_close(format);
  // A size that is not positive falls back to 3. The secondary size is written only when it
  // differs: English gives "3;0", and Hindi, with groups of two after the first three digits,
  // gives "3;2;0".
  std::string text = std::to_string(primary > 0 ? primary : 3);
  if (secondary > 0 && secondary != primary) text += ";" + std::to_string(secondary);
  return Ascii(text + ";0");
}

std::optional<std::u16string> NativeDigits(const std::string& id) {
  UErrorCode status = U_ZERO_ERROR;
  // The plain id is used here, without the Latin digits keyword, because the locale's own digits
  // are wanted.
  UNumberingSystem* system = unumsys_open(id.c_str(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::u16string digits = u"0123456789";
  // Only a decimal system that is not algorithmic has ten digits as its description. Other
  // systems, and a failed read, keep the digits 0 to 9.
  if (!unumsys_isAlgorithmic(system) && unumsys_getRadix(system) == 10) {
    UChar text[64];
    int32_t length = unumsys_getDescription(system, text, 64, &status);
    if (U_SUCCESS(status) && length > 0) digits.assign(text, length);
  }
  unumsys_close(system);
  return digits;
}

std::optional<std::u16string> IcuPattern(const std::string& id, UDateFormatStyle time, UDateFormatStyle date) {
  UErrorCode status = U_ZERO_ERROR;
  // The time style comes before the date style, as in udat_open; UDAT_NONE leaves a half out. The
  // false passed to udat_toPattern asks for the standard pattern letters, not localized ones.
  UDateFormat* format = udat_open(time, date, WithLatinDigits(id).c_str(), u"UTC", -1, nullptr, 0, &status);
  if (U_FAILURE(status)) return std::nullopt;
  UChar text[128];
  int32_t length = udat_toPattern(format, false, text, 128, &status);
  udat_close(format);
  if (U_FAILURE(status)) return std::nullopt;
  return std::u16string(text, length);
}

// An ICU date pattern in the letters of Windows date pictures: years always in four
// digits, weekday names as ddd/dddd; quoted text is kept.
std::u16string WindowsDatePicture(const std::u16string& pattern) {
  std::u16string out;
  for (size_t i = 0; i < pattern.size();) {
    WCHAR c = pattern[i];
    if (c == u'\'') {
      // Quoted text is copied with its quotes, so letters inside it are not taken for fields. If
      // the closing quote is missing, the rest of the pattern is copied as it is.
      size_t close = pattern.find(u'\'', i + 1);
      size_t end = close == std::u16string::npos ? pattern.size() : close + 1;
      out.append(pattern, i, end - i);
      i = end;
      continue;
    }
    // Letters are handled as whole runs, because the length of a run carries meaning. The German
    // "EEEE, d. MMMM y" becomes "dddd, d. MMMM yyyy".
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == u'y') {
      // The run length is ignored here: "M/d/yy" and "M/d/y" both become "M/d/yyyy".
      out += u"yyyy";
    } else if (c == u'E' || c == u'c') {
      // ICU's abbreviated weekday has one to three letters, so those runs become ddd and longer
      // ones dddd.
      out += run >= 4 ? u"dddd" : u"ddd";
    } else if (c == u'L') {
      // ICU writes a month name that stands alone with L. Windows pictures have just M, so the
      // letter changes and the count stays.
      out.append(run, u'M');
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

// The first separator of a pattern: what stands between its first two fields.
std::optional<std::u16string> Separator(const std::optional<std::u16string>& pattern) {
  if (!pattern) return std::nullopt;
  bool seen_field = false;
  for (WCHAR c : *pattern) {
    bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (letter) {
      // Characters before the first letter are skipped, and so are quotes and spaces between
      // fields. "dd.MM.yy" gives "." and "HH:mm" gives ":", but fields parted only by spaces give
      // no value.
      seen_field = true;
    } else if (seen_field && c != u'\'' && c != u' ') {
      return std::u16string(1, c);
    }
  }
  return std::nullopt;
}

std::optional<std::u16string> MeasurementSystem(const std::string& id) {
  UErrorCode status = U_ZERO_ERROR;
  UMeasurementSystem system = ulocdata_getMeasurementSystem(id.c_str(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Only the US system answers "1". ICU's separate value for the United Kingdom counts as metric
  // here.
  return system == UMS_US ? u"1" : u"0";
}

std::u16string AbbreviatedLanguage(const LocaleParts& p) {
  for (const WindowsAbbreviation& entry : kAbbreviations) {
    if (entry.locale == LANGIDFROMLCID(p.lcid)) return Ascii(entry.name);
  }
  // Languages outside the table get the language code and the first letter of the country, or X
  // without one, in capitals: "uk" with "UA" gives "UKU".
  std::string name = p.language + (p.country.empty() ? std::string("X") : p.country.substr(0, 1));
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Ascii(name);
}

// "en-US", "zh-TW", "sr-Latn-RS": the script only where the language needs it said.
std::u16string LocaleName(const LocaleParts& p) {
  std::string tag = p.language;
  char minimal[ULOC_FULLNAME_CAPACITY];
  char script[16] = {};
  UErrorCode status = U_ZERO_ERROR;
  // Minimizing drops the subtags that ICU would add back by itself, so a script that survives is
  // one the name needs. "sr_Latn_RS" keeps Latn, while "en_US" shrinks to "en".
  uloc_minimizeSubtags(p.id.c_str(), minimal, sizeof(minimal), &status);
  if (U_SUCCESS(status)) uloc_getScript(minimal, script, sizeof(script), &status);
  // If minimizing or reading the script failed, the name is built without a script and the query
  // still succeeds.
  if (U_SUCCESS(status) && script[0]) tag += std::string("-") + script;
  // Only a country named by the locale itself is added, so plain "en" stays "en" and does not
  // become "en-US".
  if (p.has_country) tag += "-" + p.country;
  return Ascii(tag);
}

// A neutral locale ("en") names the country it most likely stands for.
std::string WithCountry(const LocaleParts& p) { return p.has_country ? p.id : p.language + "_" + p.country; }

// The language in which localized names are written. It is asked for on each use, so it follows
// the user default locale.
std::string UiLocale() { return IcuLocaleFor(LOCALE_USER_DEFAULT); }

// Produces the value as text for all types; ReturnNumber parses it again where a number is wanted.
// A new type must also be added to IsKnownType, and to IsNumericType if its text is a number, or
// LocaleInfo rejects the request before it gets here.
std::optional<std::u16string> LocaleText(const LocaleParts& p, DWORD type) {
  switch (type) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE: return Hex4(p.lcid);
    case LOCALE_SLANGUAGE: return DisplayName(uloc_getDisplayName, p.id, UiLocale().c_str());
    case LOCALE_SENGLANGUAGE: return DisplayName(uloc_getDisplayLanguage, p.id, "en");
    case LOCALE_SABBREVLANGNAME: return AbbreviatedLanguage(p);
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY: {
      auto code = CallingCodeOf(p);
      if (!code) return std::nullopt;
      return Ascii(std::to_string(*code));
    }
    // WithCountry fills in the likely country first, because ICU has no country name to give for a
    // bare language: "en" is looked up as "en_US".
    case LOCALE_SCOUNTRY: return DisplayName(uloc_getDisplayCountry, WithCountry(p), UiLocale().c_str());
    case LOCALE_SENGCOUNTRY: return DisplayName(uloc_getDisplayCountry, WithCountry(p), "en");
    case LOCALE_IDEFAULTCODEPAGE: return Ascii(std::to_string(OemCodePageOf(p)));
    case LOCALE_IDEFAULTANSICODEPAGE: return Ascii(std::to_string(AnsiCodePageOf(p)));
    case LOCALE_SLIST: {
      auto decimal = NumberSymbol(p.id, UNUM_DECIMAL, UNUM_DECIMAL_SEPARATOR_SYMBOL);
      // Where the comma is the decimal separator, lists use a semicolon, so that "1,5;2,5" can be
      // read as two numbers. If the decimal symbol cannot be read, the answer is a comma.
      return decimal && *decimal == u"," ? u";" : u",";
    }
    case LOCALE_IMEASURE: return MeasurementSystem(p.id);
    case LOCALE_SDECIMAL: return NumberSymbol(p.id, UNUM_DECIMAL, UNUM_DECIMAL_SEPARATOR_SYMBOL);
    case LOCALE_STHOUSAND: return NumberSymbol(p.id, UNUM_DECIMAL, UNUM_GROUPING_SEPARATOR_SYMBOL);
    case LOCALE_SGROUPING: return Grouping(p.id);
    // Fixed for all locales: two digits after the decimal separator here, and a leading zero
    // before it in the next case.
    case LOCALE_IDIGITS: return u"2";
    case LOCALE_ILZERO: return u"1";
    case LOCALE_SNATIVEDIGITS: return NativeDigits(p.id);
    case LOCALE_SCURRENCY: return NumberSymbol(p.id, UNUM_CURRENCY, UNUM_CURRENCY_SYMBOL);
    case LOCALE_SDATE: return Separator(IcuPattern(p.id, UDAT_NONE, UDAT_SHORT));
    case LOCALE_STIME: return Separator(IcuPattern(p.id, UDAT_SHORT, UDAT_NONE));
    case LOCALE_SSHORTDATE: {
      auto pattern = IcuPattern(p.id, UDAT_NONE, UDAT_SHORT);
      if (!pattern) return std::nullopt;
      return WindowsDatePicture(*pattern);
    }
    case LOCALE_SLONGDATE: {
      // The long picture comes from ICU's full style because that is the one that includes the
      // weekday.
      auto pattern = IcuPattern(p.id, UDAT_NONE, UDAT_FULL);
      if (!pattern) return std::nullopt;
      return WindowsDatePicture(*pattern);
    }
    case LOCALE_SISO639LANGNAME: return Ascii(p.language);
    // This is the given or likely country, so a neutral locale such as "de" still answers "DE".
    case LOCALE_SISO3166CTRYNAME: return Ascii(p.country);
    case LOCALE_SNAME: return LocaleName(p);
    default: return std::nullopt;
  }
}

// Expects a type without modifier bits. It lets LocaleInfo answer ERROR_INVALID_FLAGS for an
// unknown type, as opposed to ERROR_INVALID_PARAMETER for a known type without a value.
bool IsKnownType(DWORD type) {
  static const DWORD kTypes[] = {
      LOCALE_ILANGUAGE, LOCALE_SLANGUAGE, LOCALE_SENGLANGUAGE, LOCALE_SABBREVLANGNAME, LOCALE_ICOUNTRY,
      LOCALE_SCOUNTRY, LOCALE_SENGCOUNTRY, LOCALE_IDEFAULTLANGUAGE, LOCALE_IDEFAULTCOUNTRY,
      LOCALE_IDEFAULTCODEPAGE, LOCALE_IDEFAULTANSICODEPAGE, LOCALE_SLIST, LOCALE_IMEASURE, LOCALE_SDECIMAL,
      LOCALE_STHOUSAND, LOCALE_SGROUPING, LOCALE_IDIGITS, LOCALE_ILZERO, LOCALE_SNATIVEDIGITS,
      LOCALE_SCURRENCY, LOCALE_SDATE, LOCALE_STIME, LOCALE_SSHORTDATE, LOCALE_SLONGDATE,
      LOCALE_SISO639LANGNAME, LOCALE_SISO3166CTRYNAME, LOCALE_SNAME};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// The types whose value is a number, and so can be asked for with LOCALE_RETURN_NUMBER.
bool IsNumericType(DWORD type) {
  switch (type) {
    case LOCALE_ILANGUAGE: case LOCALE_IDEFAULTLANGUAGE: case LOCALE_ICOUNTRY: case LOCALE_IDEFAULTCOUNTRY:
    case LOCALE_IDEFAULTCODEPAGE: case LOCALE_IDEFAULTANSICODEPAGE: case LOCALE_IMEASURE: case LOCALE_IDIGITS:
    case LOCALE_ILZERO: return true;
    default: return false;
  }
}

// Zero is free to mean failure because successful answers are at least 1: a text counts its
// terminator and a number takes two units.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

int ReturnNumber(DWORD type, const std::u16string& text, LPWSTR buffer, int capacity) {
  // Language identifiers are written in hexadecimal: "0407" must be read as 0x0407, which is 1031,
  // and not as 407. The other numeric types are decimal.
  bool hex = type == LOCALE_ILANGUAGE || type == LOCALE_IDEFAULTLANGUAGE;
  DWORD value = static_cast<DWORD>(std::strtoul(ToUtf8(text).c_str(), nullptr, hex ? 16 : 10));
  // Sizes are counted in WCHAR units, so a four-byte DWORD takes two of them.
  constexpr int kUnits = sizeof(DWORD) / sizeof(WCHAR);
  if (capacity == 0) return kUnits;
  if (capacity < kUnits) return Fail(ERROR_INSUFFICIENT_BUFFER);
  // Copied as bytes, because a WCHAR buffer need not be aligned for a DWORD.
  std::memcpy(buffer, &value, sizeof(value));
  return kUnits;
}

int ReturnText(const std::u16string& text, LPWSTR buffer, int capacity) {
  // The count includes the terminator, so "de" needs 3. A capacity of 0 only asks for this count,
  // and a buffer that is too small is left unwritten.
  int needed = static_cast<int>(text.size()) + 1;
  if (capacity == 0) return needed;
  if (capacity < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  text.copy(buffer, text.size());
  // copy does not write a terminator, so it is added here.
  buffer[text.size()] = 0;
  return needed;
}

}  // namespace

int LocaleInfo(LCID locale, DWORD type, LPWSTR buffer, int capacity) {
  // A null buffer is accepted only with capacity 0, where nothing is written. ReturnNumber and
  // ReturnText rely on this check.
  if (capacity < 0 || (capacity > 0 && !buffer)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD base = type & ~kModifierBits;
  bool as_number = (type & LOCALE_RETURN_NUMBER) != 0;
  if (!IsKnownType(base) || (as_number && !IsNumericType(base))) return Fail(ERROR_INVALID_FLAGS);
  // The injected failure is tested after the type checks, so it looks like a locale that lacks the
  // value. An invalid type still reports ERROR_INVALID_FLAGS.
  if (QueryFails(base)) return Fail(ERROR_INVALID_PARAMETER);
  auto parts = PartsOf(locale);
  if (!parts) return Fail(ERROR_INVALID_PARAMETER);
  auto text = LocaleText(*parts, base);
  if (!text) return Fail(ERROR_INVALID_PARAMETER);
  return as_number ? ReturnNumber(base, *text, buffer, capacity) : ReturnText(*text, buffer, capacity);
}

void SetQueryFails(DWORD type, bool fail) {
  FailingQueries& failing = Failing();
  std::lock_guard<std::mutex> guard(failing.mutex);
  if (fail) {
    // Stripping the modifiers here matches the base type that LocaleInfo looks up. Setting a type
    // twice or clearing one that is not set does no harm.
    failing.types.insert(type & ~kModifierBits);
  } else {
    failing.types.erase(type & ~kModifierBits);
  }
}

}  // namespace qdwin::kernel

QDWIN_API int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR buffer, int capacity) {
  return qdwin::kernel::LocaleInfo(locale, type, buffer, capacity);
}

QDWIN_API BOOL IsValidLocale(LCID locale, DWORD /*flags*/) {
  // A locale is valid when it maps to an ICU id, the same test that PartsOf makes. The last error
  // is not set for an unknown one.
  return qdwin::kernel::IcuLocaleFor(locale).empty() ? FALSE : TRUE;
}

QDWIN_API BOOL EnumSystemLocalesW(LOCALE_ENUMPROCW callback, DWORD /*flags*/) {
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::set<LCID> seen;
  for (int32_t i = 0, count = uloc_countAvailable(); i < count; ++i) {
    LCID lcid = uloc_getLCID(uloc_getAvailable(i));
    // Several ICU locales can share one LCID and some have none, which ICU reports as 0. The set
    // makes sure the callback gets each value once.
    if (lcid == 0 || !seen.insert(lcid).second) continue;
    char text[16];
    // Eight hexadecimal digits in capitals: 0x040C is passed as "0000040C".
    std::snprintf(text, sizeof(text), "%08X", lcid);
    std::u16string id = qdwin::kernel::FromUtf8(text);
    // The string lives only for this round of the loop, so a callback that wants to keep it must
    // copy it. Returning FALSE ends the enumeration early, and the function still returns TRUE.
    if (!callback(id.data())) break;
  }
  return TRUE;
}

QDWIN_API void QdTestFailLocaleQuery(DWORD type, BOOL fail) { qdwin::kernel::SetQueryFails(type, fail != FALSE); }
