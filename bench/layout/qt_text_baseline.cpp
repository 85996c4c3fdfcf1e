// QTextDocument as the baseline. Units are the document's own (pixels at 96 per inch), so the
// A4 text area of 9638 x 14570 twips is 642.5 x 971.3; the document margin is 0 so that text
// runs over exactly that width. Undo is off while the document is built and on afterwards,
// as the component keeps undo steps for typing too.
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>

#include "hostkit/editor_session.h"
#include "layout/text_baseline.h"

namespace bench {
namespace {

constexpr double kPixelsPerTwip = 96.0 / 1440.0;
// One twip narrower on alternate layouts, the same hair the component's margin change takes.
constexpr double kNarrower = kPixelsPerTwip;

class QtBaseline final : public TextBaseline {
 public:
  QtBaseline(int* argc, char** argv) : application_(*argc, argv), font_(QStringLiteral("Liberation Serif"), 12) {}

  std::string Name() const override { return "Qt " + std::string(qVersion()) + " QTextDocument"; }
  std::string ResolvedFace() const override { return QFontInfo(font_).family().toStdString(); }

  void Load(const host::FormattedText& text) override {
    document_.setUndoRedoEnabled(false);
    document_.setDefaultFont(font_);
    document_.setDocumentMargin(0);
    document_.setPageSize(PageSize(false));
    document_.setPlainText(QString::fromUtf16(text.text.data(), static_cast<qsizetype>(text.text.size())));
    QTextCursor cursor(&document_);
    cursor.beginEditBlock();
    for (const host::StyledRun& run : text.runs) {
      cursor.setPosition(run.start);
      cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
      QTextCharFormat format;
      if (run.style == host::RunStyle::kBold) {
        format.setFontWeight(QFont::Bold);
      } else {
        format.setFontItalic(true);
      }
      cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
    document_.setUndoRedoEnabled(true);
    (void)document_.documentLayout()->documentSize();
  }

  void LayOutAll() override {
    narrow_ = !narrow_;
    document_.setPageSize(PageSize(narrow_));
    (void)document_.documentLayout()->documentSize();
  }

  void PlaceCaret(int32_t position) override {
    cursor_ = QTextCursor(&document_);
    cursor_.setPosition(position);
  }

  bool TypeAndLayOut(char16_t character) override {
    const int before = document_.characterCount();
    cursor_.insertText(QString(QChar(character)));
    (void)document_.documentLayout()->documentSize();
    return document_.characterCount() == before + 1;
  }

  void Backspace() override {
    cursor_.deletePreviousChar();
    (void)document_.documentLayout()->documentSize();
  }

  int32_t PageCount() const override { return document_.pageCount(); }

 private:
  static QSizeF PageSize(bool narrow) {
    return QSizeF(host::kA4TextWidthTwips * kPixelsPerTwip - (narrow ? kNarrower : 0.0),
                  host::kA4TextHeightTwips * kPixelsPerTwip);
  }

  QGuiApplication application_;
  QFont font_;
  QTextDocument document_;
  QTextCursor cursor_;
  bool narrow_ = false;
};

}  // namespace

std::unique_ptr<TextBaseline> MakeQtBaseline(int* argc, char** argv) {
  // Headless unless the caller chose a platform.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return std::make_unique<QtBaseline>(argc, argv);
}

}  // namespace bench
