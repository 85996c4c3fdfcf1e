// The arithmetic keeps MulDiv's rounding throughout, so the figures match the unit table.
#include "dialogs/dialog_units.h"

#include <algorithm>
#include <cstdint>

#include "core/module_state.h"

namespace qd {
namespace {

// Longest text taken from a field; the reading buffers add one character for the terminator.
constexpr int kFieldText = 80;
// UDM_SETPOS carries the position in a signed 16-bit word, so InitMeasureSpin caps the upper limit
// at 32767.
constexpr int kMaxSpinPosition = 0x7FFF;

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

}  // namespace

WCHAR MeasureDecimalSeparator() { return GetModuleState().decimal_separator; }
void SetMeasureDecimalSeparatorForTesting(WCHAR separator) { GetModuleState().decimal_separator = separator; }

// The results are powers of ten from 1 to 1000. FormatFixed relies on that to count decimals, and
// StepMeasureSpin needs 1000 / scale to divide evenly, so a new unit has to keep to such values.
int UnitScale(int unit, UINT flags) {
  const bool fine = (flags & kFineScale) != 0;
  switch (unit) {
    case kUnitMillimetres: return fine ? 100 : 10;
    case kUnitInches: return 1000;
    case kUnitCentimetres: return fine ? 1000 : 100;
    case kUnitPoints: return fine ? 100 : 10;
    case kUnitHundredths: return 100;
    default: return 1;
  }
}

// Steps count in scaled units, so they must be read together with UnitScale: points step by 10 of
// 10 (1 pt), or with kFineScale by 25 of 100 (0.25 pt).
int UnitStep(int unit, UINT flags) {
  const bool fine = (flags & kFineScale) != 0;
  switch (unit) {
    case kUnitMillimetres: return 10;
    case kUnitInches: return fine ? 10 : 100;
    case kUnitCentimetres: return 10;
    case kUnitPoints: return fine ? 25 : 10;
    case kUnitHundredths: return fine ? 25 : 100;
    case kUnitWholeNumbers: return 10;
    default: return 0;
  }
}

// An inch is 1440 twips or 25.4 mm; the factor 254 holds ten times that, which the extra zero in
// the divisor takes out again. 567 twips in centimetres at scale 100 give 567 * 25400 / 144000,
// rounded to 100, shown as 1.00. Hundredths and whole numbers are scaled values already and pass
// through.
int TwipsToUnit(int value, int unit, int scale) {
  switch (unit) {
    case kUnitMillimetres: return MulDiv(value, scale * 254, 14400);
    case kUnitInches: return MulDiv(value, scale, 1440);
    case kUnitCentimetres: return MulDiv(value, scale * 254, 144000);
    case kUnitPoints: return MulDiv(value, scale, 20);
    default: return value;
  }
}

int ParseMeasure(const WCHAR* text, bool allow_minus, int* thousandths) {
  *thousandths = 0;
  if (text == nullptr) return 0;
  while (*text == u' ' || *text == u'\t') ++text;
  if (*text == 0) return 0;
  const WCHAR separator = MeasureDecimalSeparator();
  // A text may not start with the separator: with a point as separator ".5" is invalid, while "5."
  // is read as 5000.
  if (*text == separator) return -1;
  bool negative = false;
  if (*text == u'-') {
    if (!allow_minus) return -1;
    negative = true;
    ++text;
  }
  int64_t whole = 0;
  int fraction = 0;
  int fraction_digits = 0;
  bool after_separator = false;
  bool any_digit = false;
  for (; *text != 0; ++text) {
    if (*text == separator && !after_separator) {
      after_separator = true;
      continue;
    }
    if (!IsDigit(*text)) return -1;
    any_digit = true;
    const int digit = *text - u'0';
    if (!after_separator) {
      // Thousandths saturate at the 32-bit limit instead of wrapping into a wrong value.
      whole = std::min<int64_t>(whole * 10 + digit, INT32_MAX);
    } else if (fraction_digits < 3) {
      // Digits after the third are still checked but no longer counted, so 1.2999 becomes 1299
      // without rounding.
      fraction = fraction * 10 + digit;
      ++fraction_digits;
    }
  }
  // A lone minus sign passes the loop without a digit and is rejected here.
  if (!any_digit) return -1;
  // Fills up to three places: "1.5" arrives with fraction 5 and one digit, becomes 500, and the
  // value is 1500.
  for (int k = fraction_digits; k < 3; ++k) fraction *= 10;
  const int64_t value = std::min<int64_t>(whole * 1000 + fraction, INT32_MAX);
  *thousandths = static_cast<int>(negative ? -value : value);
  return 1;
}

// The digits are gathered from the lowest up, padded with zeros and then written backwards. With
// -5 and scale 100 there are two decimals, the digit 5 is padded to three digits, and the text is
// "-0.05".
void FormatFixed(int scaled, WCHAR* buffer, int scale) {
  int decimals = 0;
  for (int k = scale; k > 1; k /= 10) ++decimals;
  const bool negative = scaled < 0;
  // Widened before negating, because the smallest 32-bit integer has no positive counterpart in 32
  // bits.
  int64_t magnitude = negative ? -static_cast<int64_t>(scaled) : scaled;
  WCHAR digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n < decimals + 1) digits[n++] = u'0';  // at least one digit before the separator
  int out = 0;
  if (negative) buffer[out++] = u'-';
  for (int i = n - 1; i >= 0; --i) {
    buffer[out++] = digits[i];
    if (i == decimals && decimals > 0) buffer[out++] = MeasureDecimalSeparator();
  }
  buffer[out] = 0;
}

int ReadMeasureField(HWND dialog, int field, int* value, int unit, UINT flags) {
  WCHAR text[kFieldText + 1] = {};
  GetDlgItemTextW(dialog, field, text, kFieldText + 1);
  int thousandths = 0;
  const int parsed = ParseMeasure(text, (flags & kAllowMinus) != 0, &thousandths);
  if (parsed == 0 && (flags & kAllowEmpty) != 0) {
    *value = -1;
    return 1;
  }
  // Only an invalid text fails. An empty field without kAllowEmpty goes on with 0 thousandths and
  // succeeds with the value 0.
  if (parsed < 0) return 0;
  switch (unit) {
    // The inverse of TwipsToUnit, starting from thousandths: 10 mm is 10000 * 144 / 2540, rounded
    // to 567 twips.
    case kUnitMillimetres: *value = MulDiv(thousandths, 144, 2540); break;
    case kUnitInches: *value = MulDiv(thousandths, 144, 100); break;
    case kUnitCentimetres: *value = MulDiv(thousandths, 144, 254); break;
    // A point is 20 twips, so 50 thousandths make one twip; this division truncates, and 1.999 pt
    // gives 39.
    case kUnitPoints: *value = thousandths / 50; break;
    case kUnitHundredths: *value = thousandths / 10; break;
    case kUnitWholeNumbers: *value = thousandths / 1000; break;
    default: *value = thousandths; break;
  }
  return 1;
}

// With convert false the value must already be scaled for the unit, because FormatFixed then gets
// it unchanged.
void WriteMeasureField(HWND dialog, int field, int value, int unit, bool convert, UINT flags) {
  const int scale = UnitScale(unit, flags);
  WCHAR text[24];
  FormatFixed(convert ? TwipsToUnit(value, unit, scale) : value, text, scale);
  SetDlgItemTextW(dialog, field, text);
}

void InitMeasureSpin(HWND dialog, int updown, int field, int value, int minimum, int maximum, int unit, UINT flags) {
  const int scale = UnitScale(unit, flags);
  const int low = TwipsToUnit(minimum, unit, scale);
  const int high = std::min(TwipsToUnit(maximum, unit, scale), kMaxSpinPosition);
  const int position = TwipsToUnit(value, unit, scale);
  SendDlgItemMessageW(dialog, updown, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
  SendDlgItemMessageW(dialog, updown, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(position), 0));
  if (const int step = UnitStep(unit, flags); step != 0) {
    UDACCEL accel{0, static_cast<UINT>(step)};
    SendDlgItemMessageW(dialog, updown, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  }
  // The range and position are set in either case; kShowEmpty only leaves the field blank.
  if ((flags & kShowEmpty) != 0) {
    SetDlgItemTextW(dialog, field, u"");
  } else {
    WCHAR text[24];
    FormatFixed(position, text, scale);
    SetDlgItemTextW(dialog, field, text);
  }
}

void StepMeasureSpin(HWND dialog, int updown, NMUPDOWN* change, int unit, UINT flags) {
  const int scale = UnitScale(unit, flags);
  HWND control = GetDlgItem(dialog, updown);
  auto buddy = reinterpret_cast<HWND>(SendMessageW(control, UDM_GETBUDDY, 0, 0));
  // The control's own position serves when there is no buddy window or its text is empty or
  // invalid.
  int position = change->iPos;
  if (buddy != nullptr) {
    WCHAR text[kFieldText + 1] = {};
    GetWindowTextW(buddy, text, kFieldText + 1);
    int thousandths = 0;
    if (ParseMeasure(text, true, &thousandths) == 1) {
      // Brings thousandths to scaled units: 1.25 cm at scale 100 is 1250 / 10 = 125.
      position = thousandths / (1000 / scale);
      SendMessageW(control, UDM_SETPOS32, 0, position);
    }
  }
  int step = change->iDelta;
  if (step != 0) {
    const int size = std::abs(step);
    // The second modulo keeps the remainder non-negative for negative positions: -3 with size 10
    // gives 7, so a step up goes to 0 and a step down to -10.
    const int remainder = ((position % size) + size) % size;
    // Shortens the step to the next multiple: from 125 with size 10, up adds 5 to reach 130 and
    // down takes 5 to reach 120.
    if (remainder != 0) step = step > 0 ? size - remainder : -remainder;
  }
  int low = 0;
  int high = 0;
  SendMessageW(control, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  // An up-down range may run backwards, and std::clamp requires its lower bound not to exceed the
  // upper one.
  const int next = std::clamp(position + step, std::min(low, high), std::max(low, high));
  change->iPos = position;
  change->iDelta = next - position;
  if (buddy != nullptr) {
    WCHAR text[24];
    FormatFixed(next, text, scale);
    SetWindowTextW(buddy, text);
  }
}

}  // namespace qd
