// QTextDocument with the same pictures: an image resource inserted inline with
// QTextImageFormat, and floating ones in right-floating frames of the picture's size. Units
// are the document's pixels at 96 per inch, as in the text layout baseline.
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "hostkit/editor_session.h"
#include "objects/image_baseline.h"

namespace bench {
namespace {

// 1440 twips and 96 pixels both make an inch, so 15 twips are one pixel.
constexpr double kPixelsPerTwip = 96.0 / 1440.0;

class QtImageBaseline final : public ImageBaseline {
 public:
  // QGuiApplication keeps a reference to the argument count, so what argc points to must outlive
  // this object.
  QtImageBaseline(int* argc, char** argv) : application_(*argc, argv), font_(QStringLiteral("Liberation Serif"), 12) {}

  std::string Name() const override { return "Qt " + std::string(qVersion()) + " QTextDocument"; }

  void Load(const host::FormattedText& text, const std::vector<int32_t>& inline_at,
            const std::vector<int32_t>& floating_at) override {
    document_.setUndoRedoEnabled(false);
    document_.setDefaultFont(font_);
    // Qt's default margin would otherwise take room from the text area on every side.
    document_.setDocumentMargin(0);
    document_.setPageSize(PageSize(false));
    document_.setPlainText(QString::fromUtf16(text.text.data(), static_cast<qsizetype>(text.text.size())));
    QImage picture(96, 48, QImage::Format_RGB32);
    picture.fill(qRgb(200, 120, 40));
    const QUrl name(QStringLiteral("picture"));
    // The image formats below carry only this name; the layout finds the picture by looking the
    // resource up under it.
    document_.addResource(QTextDocument::ImageResource, name, picture);
    QTextImageFormat image;
    image.setName(name.toString());
    image.setWidth(96);
    image.setHeight(48);
    // From the end, so that earlier positions stay where they were.
    std::vector<std::pair<int32_t, bool>> places;
    for (int32_t p : inline_at) places.emplace_back(p, false);
    for (int32_t p : floating_at) places.emplace_back(p, true);
    // At equal positions the inline entry sorts before the floating one, so the backward walk
    // inserts the frame first and the inline picture then lands ahead of it.
    std::sort(places.begin(), places.end());
    QTextCursor cursor(&document_);
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
      cursor.setPosition(it->first);
      if (it->second) {
        QTextFrameFormat frame;
        frame.setPosition(QTextFrameFormat::FloatRight);
        frame.setWidth(96);
        frame.setHeight(48);
        frame.setMargin(0);
        frame.setBorder(0);
        frame.setPadding(0);
        // insertFrame leaves the cursor inside the new frame, so the image that follows goes into
        // the frame and not into the paragraph.
        cursor.insertFrame(frame);
        cursor.insertImage(image);
      } else {
        cursor.insertImage(image);
      }
    }
    (void)document_.documentLayout()->documentSize();
  }

  void LayOutAll() override {
    narrow_ = !narrow_;
    // A new page size invalidates the layout, and asking for the document size makes Qt finish it,
    // since it otherwise lays out lazily. After Load the first call is the narrow one.
    document_.setPageSize(PageSize(narrow_));
    (void)document_.documentLayout()->documentSize();
  }

  int32_t PageCount() const override { return document_.pageCount(); }

 private:
  static QSizeF PageSize(bool narrow) {
    // Narrow takes off one twip, a fifteenth of a pixel; the height stays the same.
    return QSizeF(host::kA4TextWidthTwips * kPixelsPerTwip - (narrow ? kPixelsPerTwip : 0.0),
                  host::kA4TextHeightTwips * kPixelsPerTwip);
  }

  // Declared first so that it is built before the font and document and destroyed after them.
  QGuiApplication application_;
  QFont font_;
  QTextDocument document_;
  bool narrow_ = false;
};

}  // namespace

std::unique_ptr<ImageBaseline> MakeQtImageBaseline(int* argc, char** argv) {
  // The platform plugin is chosen when QGuiApplication is constructed, so this must come first. A
  // value already set in the environment is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return std::make_unique<QtImageBaseline>(argc, argv);
}

}  // namespace bench
