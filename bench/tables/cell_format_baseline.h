// Another engine's cell frames measured in the same run as the component's table properties
// dialog: a table of the same rows and columns whose every cell gets a bordered cell format,
// outer lines at the width and inner lines at half of it, with the layout brought up to date.
#pragma once

#include <memory>
#include <string>

namespace bench {

class CellFormatBaseline {
 public:
  virtual ~CellFormatBaseline() = default;
  virtual std::string Name() const = 0;
  // A new document holding one empty table.
  virtual void Load(int rows, int columns) = 0;
  // Frames every cell as a grid with the outer width in points; false when a cell's format
  // did not take it.
  virtual bool FrameAsGrid(double points) = 0;
};

// The Qt 6 QTextTableCellFormat baseline, or null when the benchmarks were built without Qt.
std::unique_ptr<CellFormatBaseline> MakeQtCellFormatBaseline(int* argc, char** argv);

}  // namespace bench
