// QTextTable as the baseline. Units are the document's own (pixels at 96 per inch): the A4
// text area of 9638 x 14570 twips is 642.5 x 971.3, the document margin 0, the table without
// cell spacing or padding and with four columns of 25 % each.
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTextTableFormat>

#include "tables/table_baseline.h"

namespace bench {
namespace {

// Keeps one Qt table alive between measurements. Load replaces the document and fills the cells;
// LayOutAll, TypeInCell and InsertRowAt then work on that table, so Load has to come first and
// edits add up until it is called again. These four end by reading the document size, which makes
// Qt complete its lazy layout before they return.
constexpr double kPixelsPerTwip = 96.0 / 1440.0;

class QtTableBaseline final : public TableBaseline {
 public:
  QtTableBaseline(int* argc, char** argv) : application_(*argc, argv), font_(QStringLiteral("Liberation Serif"), 12) {}

  std::string Name() const override { return "Qt " + std::string(qVersion()) + " QTextTable"; }

  void Load(int rows, int columns, const std::vector<std::u16string>& texts) override {
    document_.clear();
    // Filling the cells would otherwise record undo steps. Undo is switched on again at the end,
    // so the measured edits do record them.
    document_.setUndoRedoEnabled(false);
    document_.setDefaultFont(font_);
    document_.setDocumentMargin(0);
    document_.setPageSize(PageSize(false));
    QTextCursor cursor(&document_);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setBorder(0);
    QVector<QTextLength> widths;
    for (int c = 0; c < columns; ++c) widths.append(QTextLength(QTextLength::PercentageLength, 100.0 / columns));
    format.setColumnWidthConstraints(widths);
    table_ = cursor.insertTable(rows, columns, format);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        // The vector needs rows x columns entries: with 4 columns, row 2, column 1 is entry 9.
        const std::u16string& text = texts[static_cast<size_t>(r * columns + c)];
        QTextCursor at = table_->cellAt(r, c).firstCursorPosition();
        at.insertText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
      }
    }
    document_.setUndoRedoEnabled(true);
    (void)document_.documentLayout()->documentSize();
  }

  void LayOutAll() override {
    narrow_ = !narrow_;
    document_.setPageSize(PageSize(narrow_));
    (void)document_.documentLayout()->documentSize();
  }

  bool TypeInCell(int row, int column, char16_t character) override {
    const int before = document_.characterCount();
    QTextCursor at = table_->cellAt(row, column).firstCursorPosition();
    at.insertText(QString(QChar(character)));
    (void)document_.documentLayout()->documentSize();
    return document_.characterCount() == before + 1;
  }

  bool InsertRowAt(int row) override {
    const int before = table_->rows();
    // The rows from this index on move down by one, so repeated calls with the same index put the
    // newest row above the earlier ones.
    table_->insertRows(row, 1);
    (void)document_.documentLayout()->documentSize();
    return table_->rows() == before + 1;
  }

  int32_t PageCount() const override { return document_.pageCount(); }

 private:
  static QSizeF PageSize(bool narrow) {
    // 9638 twips make 642.533 pixels; the narrow form takes off one twip, 1/15 of a pixel, and
    // gives 642.467.
    const double width = 9638 * kPixelsPerTwip - (narrow ? kPixelsPerTwip : 0.0);
    return QSizeF(width, 14570 * kPixelsPerTwip);
  }

  // Comes before the font and the document because Qt needs the application object while they
  // exist; members are destroyed in reverse order.
  QGuiApplication application_;
  QFont font_;
  QTextDocument document_;
  QTextTable* table_ = nullptr;
  bool narrow_ = false;
};

}  // namespace

std::unique_ptr<TableBaseline> MakeQtTableBaseline(int* argc, char** argv) {
  return std::make_unique<QtTableBaseline>(argc, argv);
}

}  // namespace bench
