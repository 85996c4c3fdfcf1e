// QTextDocument with an anchor per page as the baseline of typing beside links. Units are the
// document's own (pixels at 96 per inch); the document margin is 0 so that text runs over
// exactly the A4 text area, as in the layout baseline. Undo is on while typing, as the
// component keeps undo steps for typing too.
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>

#include "fields/anchor_baseline.h"
#include "hostkit/editor_session.h"

namespace bench {
namespace {

constexpr double kPixelsPerTwip = 96.0 / 1440.0;
const char16_t kLinkText[] = u"link";
constexpr int kLinkLength = 4;

class QtAnchorBaseline final : public AnchorBaseline {
 public:
  QtAnchorBaseline(int* argc, char** argv) : application_(*argc, argv), font_(QStringLiteral("Liberation Serif"), 12) {}

  std::string Name() const override { return "Qt " + std::string(qVersion()) + " QTextDocument"; }

  void Load(const host::FormattedText& text, int anchors) override {
    document_.setUndoRedoEnabled(false);
    document_.setDefaultFont(font_);
    document_.setDocumentMargin(0);
    document_.setPageSize(QSizeF(host::kA4TextWidthTwips * kPixelsPerTwip, host::kA4TextHeightTwips * kPixelsPerTwip));
    document_.setPlainText(QString::fromUtf16(text.text.data(), static_cast<qsizetype>(text.text.size())));
    const int pages = anchors > 0 ? anchors : 1;
    const int length = static_cast<int>(text.text.size());
    const int step = length / pages;
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorHref(QStringLiteral("https://example.org/"));
    QTextCursor cursor(&document_);
    cursor.beginEditBlock();
    for (int i = pages - 1; i >= 0; --i) {
      cursor.setPosition(i * step + step / 2);
      cursor.insertText(QString::fromUtf16(kLinkText, kLinkLength), anchor);
    }
    cursor.endEditBlock();
    const int middle = pages / 2;
    // Links inserted from the end back: the middle one starts after the links before it.
    behind_ = middle * step + step / 2 + kLinkLength * (middle + 1);
    document_.setUndoRedoEnabled(true);
    (void)document_.documentLayout()->documentSize();
    cursor_ = QTextCursor(&document_);
    cursor_.setPosition(behind_);
    // Typing goes on outside the anchor, as behind the component's link.
    cursor_.setCharFormat(QTextCharFormat());
  }

  bool TypeAndBackspace(char16_t character) override {
    const int before = document_.characterCount();
    cursor_.insertText(QString(QChar(character)), QTextCharFormat());
    (void)document_.documentLayout()->documentSize();
    const bool arrived = document_.characterCount() == before + 1 && !document_.characterAt(behind_).isNull() &&
                         document_.characterAt(behind_) == QChar(character);
    cursor_.deletePreviousChar();
    (void)document_.documentLayout()->documentSize();
    return arrived && document_.characterCount() == before;
  }

 private:
  QGuiApplication application_;
  QFont font_;
  QTextDocument document_;
  QTextCursor cursor_;
  int behind_ = 0;
};

}  // namespace

std::unique_ptr<AnchorBaseline> MakeQtAnchorBaseline(int* argc, char** argv) {
  // Headless unless the caller chose a platform.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return std::make_unique<QtAnchorBaseline>(argc, argv);
}

}  // namespace bench
