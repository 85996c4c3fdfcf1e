// Measurements in dialogs: the unit codes, the fixed-point text of a measurement with the
// locale's decimal separator, measurement fields with up-down controls that step through
// them, and the dialog message (a message box, or QDM_SHOWMESSAGE when hosted).
//
// A scaled value is the measurement in the unit times k (UnitScale): 1.25 cm with k = 100
// is 125. Internal values are twips for units 1 to 4, hundredths for 5, the number for 6.
#pragma once

#include <cstdint>

#include "qdwin/windows.h"

namespace qd {

enum DialogUnit : int {
  kUnitMillimetres = 1,
  kUnitInches = 2,
  kUnitCentimetres = 3,
  kUnitPoints = 4,
  kUnitHundredths = 5,
  kUnitWholeNumbers = 6,
};

// Flags of showing and stepping: kShowEmpty (the value differs), kFineScale.
inline constexpr UINT kShowEmpty = 1;
inline constexpr UINT kFineScale = 2;
// Flags of reading: kAllowMinus, kAllowEmpty.
inline constexpr UINT kAllowMinus = 1;
inline constexpr UINT kAllowEmpty = 2;

int UnitScale(int unit, UINT flags);
// The up-down step in scaled units; 0 for units outside 1 to 6.
int UnitStep(int unit, UINT flags);
int TwipsToUnit(int value, int unit, int scale);
// 1 parsed, 0 empty, -1 invalid; thousandths of the unit, saturated at the 32-bit limits.
int ParseMeasure(const WCHAR* text, bool allow_minus, int* thousandths);
// value / k with log10(k) decimals into the buffer (at least 16 characters).
void FormatFixed(int scaled, WCHAR* buffer, int scale);
// 1 with the internal value (-1 for an empty field when allowed), 0 for an invalid text.
int ReadMeasureField(HWND dialog, int field, int* value, int unit, UINT flags);
void WriteMeasureField(HWND dialog, int field, int value, int unit, bool convert, UINT flags);
void InitMeasureSpin(HWND dialog, int updown, int field, int value, int minimum, int maximum, int unit, UINT flags);
// The handler of UDN_DELTAPOS: the field's text decides the position; the delta is rewritten
// so that the new position lands on a multiple of the step.
void StepMeasureSpin(HWND dialog, int updown, NMUPDOWN* change, int unit, UINT flags);

// The decimal separator the measurements use (the locale's, read at start-up).
WCHAR MeasureDecimalSeparator();
// Tests set the separator that start-up would read from the locale.
void SetMeasureDecimalSeparatorForTesting(WCHAR separator);

}  // namespace qd
