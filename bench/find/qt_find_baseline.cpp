// QTextDocument::find as the baseline: the same plain text, searched with case ignored (its
// default), from the start of the document.
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>

#include "find/find_baseline.h"

namespace bench {
namespace {

class QtFindBaseline final : public FindBaseline {
 public:
  QtFindBaseline(int* argc, char** argv) : application_(*argc, argv) {}

  std::string Name() const override { return "Qt " + std::string(qVersion()) + " QTextDocument::find"; }

  void Load(const std::u16string& text) override {
    document_.setUndoRedoEnabled(false);
    document_.setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }

  long long FindFromStart(const std::u16string& pattern) override {
    const QString what = QString::fromUtf16(pattern.data(), static_cast<qsizetype>(pattern.size()));
    const QTextCursor found = document_.find(what, 0);
    return found.isNull() ? -1 : found.selectionStart();
  }

 private:
  QGuiApplication application_;
  QTextDocument document_;
};

}  // namespace

std::unique_ptr<FindBaseline> MakeQtFindBaseline(int* argc, char** argv) {
  // Headless unless the caller chose a platform.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return std::make_unique<QtFindBaseline>(argc, argv);
}

}  // namespace bench
