// QTextTableCellFormat borders as the baseline: every cell of a QTextTable gets its four
// borders (the table's outer edge at the width, inner edges at half of it) and the document
// is laid out again.
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTextTableCellFormat>
#include <QTextTableFormat>

#include "tables/cell_format_baseline.h"

namespace bench {
namespace {

// Builds one Qt table in memory and rewrites the borders of its cells. Load comes first, with at
// least one row and one column, because FrameAsGrid relies on the table pointer and dimensions
// that Load stores. Both end by asking for the document size, which makes Qt finish its lazy
// layout inside the call.
class QtCellFormatBaseline final : public CellFormatBaseline {
 public:
  QtCellFormatBaseline(int* argc, char** argv) : application_(*argc, argv) {}

  std::string Name() const override { return "Qt " + std::string(qVersion()) + " QTextTableCellFormat"; }

  void Load(int rows, int columns) override {
    document_.clear();
    document_.setUndoRedoEnabled(false);
    document_.setDocumentMargin(0);
    document_.setPageSize(QSizeF(642.5, 971.3));
    QTextCursor cursor(&document_);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setBorder(0);
    format.setBorderCollapse(true);
    table_ = cursor.insertTable(rows, columns, format);
    rows_ = rows;
    columns_ = columns;
    (void)document_.documentLayout()->documentSize();
  }

  bool FrameAsGrid(double points) override {
    // Points become pixels at 96 per inch: 3 points give outer lines of 4 and inner lines of 2.
    const qreal outer = points * 96.0 / 72.0;
    const qreal inner = outer / 2;
    QTextCursor edit(&document_);
    // One edit block around the loops makes Qt report the changes to the layout once, at
    // endEditBlock, instead of cell by cell.
    edit.beginEditBlock();
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        QTextTableCell cell = table_->cellAt(r, c);
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.setLeftBorder(c == 0 ? outer : inner);
        f.setRightBorder(c == columns_ - 1 ? outer : inner);
        f.setTopBorder(r == 0 ? outer : inner);
        f.setBottomBorder(r == rows_ - 1 ? outer : inner);
        f.setBorderBrush(Qt::black);
        f.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        // The format read above is a copy, so the borders reach the document only through this
        // call.
        cell.setFormat(f);
      }
    }
    edit.endEditBlock();
    (void)document_.documentLayout()->documentSize();
    // Reads back the bottom-right cell alone; its right edge is an outer one whatever the table's
    // size.
    const QTextTableCellFormat last = table_->cellAt(rows_ - 1, columns_ - 1).format().toTableCellFormat();
    return qFuzzyCompare(last.rightBorder(), outer);
  }

 private:
  // Declared first so that it is built before the document and destroyed after it. It keeps a
  // reference to argc, which must outlive this object.
  QGuiApplication application_;
  QTextDocument document_;
  QTextTable* table_ = nullptr;
  int rows_ = 0;
  int columns_ = 0;
};

}  // namespace

std::unique_ptr<CellFormatBaseline> MakeQtCellFormatBaseline(int* argc, char** argv) {
  return std::make_unique<QtCellFormatBaseline>(argc, argv);
}

}  // namespace bench
