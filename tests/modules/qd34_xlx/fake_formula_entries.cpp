// The formula entries of the stand-in formula module. Its language: terms joined by '+', each
// a number, a reference R<row>C<column> (stored notation; A1 style at the interface), SUM(a:b)
// over a rectangle, COLUMNSUM(<column>) over every row of a column (it asks for the total row
// count first), or STATUS(<n>), which evaluates to the status n. A formula holding '?' is
// invalid at that position (code 11). A formula's value is the sum of its terms, the
// referenced cells' values read from the input text in list order. Every call is logged by
// name; with QD_FAKE_XLX_ABSENT set in the environment the module refuses to load.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"

namespace {

using Text = std::u16string;

std::string& Log() {
  static std::string log;
  return log;
}

void Called(const char* name) {
  if (!Log().empty()) Log() += ' ';
  Log() += name;
}

// The fields are shared between the kinds: a range uses both corners, a cell just the first one,
// and for COLUMNSUM and STATUS the column field holds the number in the parentheses.
struct Term {
  enum Kind { kNumber, kCell, kRange, kColumn, kStatus } kind = kNumber;
  double number = 0;
  int row = 0, column = 0, last_row = 0, last_column = 0;
};

// Moves the index past the digits it reads. Without a digit it answers 0 and the index stays.
int ReadInt(const Text& f, size_t* i) {
  int n = 0;
  while (*i < f.size() && f[*i] >= u'0' && f[*i] <= u'9') n = n * 10 + (f[(*i)++] - u'0');
  return n;
}

// Rows and columns count from 1, so R0C0, the mark of a deleted reference, is refused and a
// formula holding it does not parse. The index may have moved even on failure, so callers either
// give up or pass a copy.
bool ReadCell(const Text& f, size_t* i, int* row, int* column) {
  if (*i >= f.size() || f[*i] != u'R') return false;
  ++*i;
  *row = ReadInt(f, i);
  if (*i >= f.size() || f[*i] != u'C') return false;
  ++*i;
  *column = ReadInt(f, i);
  return *row > 0 && *column > 0;
}

// The index must not exceed the length, or compare throws; a word reaching past the end simply
// does not match.
bool StartsWith(const Text& f, size_t i, const char16_t* word) {
  return f.compare(i, Text(word).size(), word) == 0;
}

// Takes one term per pass and then expects a '+' or the end. An empty formula gives no terms and
// succeeds, and a trailing '+' is accepted: "5+" parses like "5".
bool Parse(const Text& f, std::vector<Term>* terms) {
  size_t i = 0;
  while (i < f.size()) {
    Term t;
    if (StartsWith(f, i, u"SUM(")) {
      i += 4;
      t.kind = Term::kRange;
      // The order of the tests matters: the bound is checked before the character is read, and the
      // read itself steps past ':' or ')'.
      if (!ReadCell(f, &i, &t.row, &t.column) || i >= f.size() || f[i++] != u':' ||
          !ReadCell(f, &i, &t.last_row, &t.last_column) || i >= f.size() || f[i++] != u')') {
        return false;
      }
    } else if (StartsWith(f, i, u"COLUMNSUM(") || StartsWith(f, i, u"STATUS(")) {
      t.kind = f[i] == u'C' ? Term::kColumn : Term::kStatus;
      // The steps are the lengths of "COLUMNSUM(" and "STATUS(", whose first letters tell them
      // apart.
      i += t.kind == Term::kColumn ? 10 : 7;
      t.column = ReadInt(f, &i);
      if (i >= f.size() || f[i++] != u')') return false;
    } else if (f[i] == u'R') {
      t.kind = Term::kCell;
      if (!ReadCell(f, &i, &t.row, &t.column)) return false;
    } else if (f[i] >= u'0' && f[i] <= u'9') {
      // Numbers are whole: "1.5" fails, because the point is found where a '+' is expected.
      t.number = ReadInt(f, &i);
    } else {
      return false;
    }
    terms->push_back(t);
    if (i < f.size() && f[i++] != u'+') return false;
  }
  return true;
}

BSTR Bstr(const Text& t) { return SysAllocStringLen(t.data(), static_cast<UINT>(t.size())); }

Text Number(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, v);
  Text out;
  for (const char* c = buffer; *c != 0; ++c) out += static_cast<char16_t>(*c);
  return out;
}

// Text that does not start with a number counts as 0, and anything after the number is ignored.
double ToNumber(const Text& t) {
  std::string narrow;
  for (char16_t c : t) narrow += static_cast<char>(c);
  return std::strtod(narrow.c_str(), nullptr);
}

// The references rewritten by f(row, column) -> false when the reference is gone.
template <typename F>
Text Rewrite(const Text& formula, F f) {
  Text out;
  size_t i = 0;
  while (i < formula.size()) {
    size_t j = i;
    int row = 0;
    int column = 0;
    // A reference is recognised at the start or after '+', '(' or ':', so an R inside a word is
    // left alone. The copy j keeps i in place when the reading fails; the character is then copied
    // as it is, which also preserves an existing R0C0.
    if (formula[i] == u'R' && (i == 0 || formula[i - 1] == u'+' || formula[i - 1] == u'(' || formula[i - 1] == u':') &&
        ReadCell(formula, &j, &row, &column)) {
      if (!f(&row, &column)) {
        out += u"R0C0";
      } else {
        out += u"R" + Number(row, 0) + u"C" + Number(column, 0);
      }
      i = j;
    } else {
      out += formula[i++];
    }
  }
  return out;
}

}  // namespace

QD_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  return reason == DLL_PROCESS_ATTACH && std::getenv("QD_FAKE_XLX_ABSENT") != nullptr ? FALSE : TRUE;
}

// The pointer leads into the log itself, so the next logged call or a clearing may invalidate it.
// Copy the text before calling on.
QD_EXPORT const char* FakeFormulaCallLog() { return Log().c_str(); }
QD_EXPORT void FakeFormulaClearLog() { Log().clear(); }

QD_EXPORT uint16_t ValidateFormula(const WCHAR* formula, int32_t* position, int16_t /*notation*/) {
  Called("ValidateFormula");
  const Text f(formula);
  // The position counts from zero and is written just on failure: "R1C1+?" reports 5.
  const size_t at = f.find(u'?');
  if (at == Text::npos) return 0;
  *position = static_cast<int32_t>(at);
  return 11;
}

QD_EXPORT uint16_t ValidateNumberFormat(const WCHAR* format, int32_t* position) {
  Called("ValidateNumberFormat");
  const Text f(format);
  const size_t at = f.find(u'?');
  if (at == Text::npos) return 0;
  *position = static_cast<int32_t>(at);
  return 11;
}

// Mode 1: R<r>C<c> becomes <letter><r>; mode 2 back. A '!' cannot be converted (status 5).
QD_EXPORT uint16_t ConvertFormula(const WCHAR* formula, int32_t /*cell*/, int32_t /*columns*/, int16_t mode,
                                  BSTR* result) {
  Called("ConvertFormula");
  const Text f(formula);
  Text out;
  for (size_t i = 0; i < f.size();) {
    int row = 0;
    int column = 0;
    size_t j = i;
    // One letter covers 26 columns: R3C2 becomes B3, while R2C27 is copied unchanged.
    if (mode == 1 && ReadCell(f, &j, &row, &column) && column <= 26) {
      out += static_cast<char16_t>(u'A' + column - 1);
      out += Number(row, 0);
      // The way back: B3 gives column 2 and row 3, hence R3C2. The check of the preceding
      // character keeps letters inside words from being taken for columns.
      i = j;
    } else if (mode == 2 && f[i] >= u'A' && f[i] <= u'Z' && i + 1 < f.size() && f[i + 1] >= u'0' && f[i + 1] <= u'9' &&
               (i == 0 || f[i - 1] == u'+' || f[i - 1] == u'(' || f[i - 1] == u':')) {
      column = f[i] - u'A' + 1;
      j = i + 1;
      row = ReadInt(f, &j);
      out += u"R" + Number(row, 0) + u"C" + Number(column, 0);
      i = j;
    } else {
      out += f[i++];
    }
  }
  *result = Bstr(out);
  // The result has been set in either case, so a caller who gets status 5 holds a string as well.
  return f.find(u'!') != Text::npos ? 5 : 0;
}

QD_EXPORT uint16_t GetFormulaInputCells(int32_t cell, const WCHAR* formula, int32_t columns, int32_t total_rows,
                                        HGLOBAL* list) {
  Called("GetFormulaInputCells");
  std::vector<Term> terms;
  if (!Parse(formula, &terms)) return 11;
  std::vector<int32_t> cells;
  for (const Term& t : terms) {
    // Cells are numbered row by row from 1: with 4 columns, R2C3 is (2 - 1) * 4 + 3 = 7. Repeated
    // references are listed repeatedly, since their values are added once per entry.
    if (t.kind == Term::kCell) cells.push_back((t.row - 1) * columns + t.column);
    if (t.kind == Term::kRange) {
      for (int r = t.row; r <= t.last_row; ++r) {
        for (int c = t.column; c <= t.last_column; ++c) cells.push_back((r - 1) * columns + c);
      }
    }
    if (t.kind == Term::kColumn) {
      // Without a row count the column cannot be listed, and status 21 tells the caller so; the
      // list is not set then.
      if (total_rows == 0) return 21;
      for (int r = 1; r <= total_rows; ++r) {
        const int32_t n = (r - 1) * columns + t.column;
        // The formula's own cell is left out, so a total does not depend on itself: COLUMNSUM(2)
        // in cell 8 of a table with 3 columns and 3 rows lists 2 and 5.
        if (n != cell) cells.push_back(n);
      }
    }
  }
  // No cell has the number 0, so it can end the list.
  cells.push_back(0);
  *list = GlobalAlloc(GMEM_FIXED, cells.size() * sizeof(int32_t));
  // A GMEM_FIXED handle is the address of the memory itself, so no lock is needed.
  auto* out = static_cast<int32_t*>(static_cast<void*>(*list));
  for (size_t i = 0; i < cells.size(); ++i) out[i] = cells[i];
  return 0;
}

QD_EXPORT uint16_t GetFormulaResult(int32_t /*cell*/, const WCHAR* formula, const WCHAR* number_format,
                                    int32_t /*columns*/, int32_t /*total_rows*/, const WCHAR* input, int32_t length,
                                    BSTR* result) {
  Called("GetFormulaResult");
  std::vector<Text> values;
  Text piece;
  for (int32_t i = 0; i < length; ++i) {
    // A zero ends a value: "3", zero, "5", zero has length 4 and gives two values. Text after the
    // last zero is dropped.
    if (input[i] == 0) {
      values.push_back(piece);
      piece.clear();
    } else {
      piece += input[i];
    }
  }
  const int decimals = number_format != nullptr && Text(number_format) == u"0.00" ? 2 : 0;
  // Without a formula the first value is merely formatted, with 0 standing in when there is none.
  if (formula == nullptr) {
    *result = Bstr(Number(values.empty() ? 0 : ToNumber(values[0]), decimals));
    return 0;
  }
  std::vector<Term> terms;
  if (!Parse(formula, &terms)) return 11;
  double sum = 0;
  size_t next = 0;
  for (const Term& t : terms) {
    // A status term ends the evaluation at once. STATUS(0) reports success with a null result;
    // other statuses leave the result as it was.
    if (t.kind == Term::kStatus) {
      if (t.column == 0) *result = nullptr;
      return static_cast<uint16_t>(t.column);
    }
    if (t.kind == Term::kNumber) sum += t.number;
  }
  // References are not looked up again: all input values are added, so the input has to follow the
  // list from GetFormulaInputCells. "R1C1+5" with the input 3 gives 5 + 3 = 8.
  for (; next < values.size(); ++next) sum += ToNumber(values[next]);
  *result = Bstr(Number(sum, decimals));
  return 0;
}

// Rows: first and last are whole rows; columns otherwise (first the column, the span over
// every row after it). A reference into deleted cells becomes R0C0.
QD_EXPORT uint16_t UpdateCellReferences(const WCHAR* formula, int32_t /*cell*/, int32_t columns, int32_t first,
                                        int32_t last, int32_t inserted, BSTR* result) {
  Called("UpdateCellReferences");
  // Whole rows begin at a first column and span a multiple of the column count: with 4 columns,
  // cells 5 to 8 give row f = 2 and count n = 1. Deleting them turns R2C1 into R0C0 and R3C1 into
  // R2C1.
  const bool rows = last >= first && (first - 1) % columns == 0 && (last - first + 1) % columns == 0;
  Text out;
  if (rows) {
    const int f = (first - 1) / columns + 1;
    const int n = (last - first + 1) / columns;
    out = Rewrite(formula, [&](int* row, int*) {
      if (inserted != 0) {
        if (*row >= f) *row += n;
        return true;
      }
      if (*row >= f && *row < f + n) return false;
      if (*row >= f + n) *row -= n;
      return true;
    });
  } else {
    const int k = first;
    // The remainder drops the full rows from the span: with 4 columns, cells 2 to 14 span 13, and
    // 13 % 4 leaves one column starting at column 2.
    const int n = (last - k + 1) % columns;
    out = Rewrite(formula, [&](int*, int* column) {
      if (inserted != 0) {
        if (*column >= k) *column += n;
        return true;
      }
      // Deleted columns are sorted out before the shift, which then moves just the references
      // behind them.
      if (*column >= k && *column < k + n) return false;
      if (*column >= k + n) *column -= n;
      return true;
    });
  }
  *result = Bstr(out);
  return 0;
}

QD_EXPORT HGLOBAL GetSupportedFormulaFunctions() {
  Called("GetSupportedFormulaFunctions");
  static const WCHAR kNames[] = u"SUM\0COLUMNSUM\0STATUS\0";
  // The size includes the literal's own terminator, which supplies the empty name that ends the
  // list.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(kNames));
  auto* out = static_cast<WCHAR*>(static_cast<void*>(block));
  for (size_t i = 0; i < sizeof(kNames) / sizeof(WCHAR); ++i) out[i] = kNames[i];
  return block;
}

QD_EXPORT HGLOBAL GetSupportedNumberFormats() {
  Called("GetSupportedNumberFormats");
  static const WCHAR kFormats[] = u"0.00\0";
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(kFormats));
  auto* out = static_cast<WCHAR*>(static_cast<void*>(block));
  for (size_t i = 0; i < sizeof(kFormats) / sizeof(WCHAR); ++i) out[i] = kFormats[i];
  return block;
}
