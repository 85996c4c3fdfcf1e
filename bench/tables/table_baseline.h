// Another engine's table measured in the same run as the component's: a table of four equal
// columns over the A4 text width in Liberation Serif 12 pt, its cells holding the given texts
// row by row; it lays the document out again on request and takes one typed character in a
// cell or a new row with the layout brought up to date. Load starts a new document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class TableBaseline {
 public:
  virtual ~TableBaseline() = default;
  virtual std::string Name() const = 0;
  // texts: rows x columns cell texts, row by row.
  virtual void Load(int rows, int columns, const std::vector<std::u16string>& texts) = 0;
  // Lays out the whole document again (alternate calls a hair narrower).
  virtual void LayOutAll() = 0;
  // Types the character at the start of the cell and lays out; false when it did not arrive.
  virtual bool TypeInCell(int row, int column, char16_t character) = 0;
  // Inserts one empty row before the 0-based row and lays out; false when no row went in.
  virtual bool InsertRowAt(int row) = 0;
  virtual int32_t PageCount() const = 0;
};

// The Qt 6 QTextTable baseline, or null when the benchmarks were built without Qt.
std::unique_ptr<TableBaseline> MakeQtTableBaseline(int* argc, char** argv);

}  // namespace bench
