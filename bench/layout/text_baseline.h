// Another text engine measured on the same text in the same run as the component: it lays
// out a FormattedText in Liberation Serif 12 pt on the A4 text area, lays all of it out
// again on request, and takes one typed character with the layout brought up to date.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hostkit/formatted_text.h"

namespace bench {

class TextBaseline {
 public:
  virtual ~TextBaseline() = default;
  virtual std::string Name() const = 0;
  // The face the engine actually uses for the requested one, for the report.
  virtual std::string ResolvedFace() const = 0;
  // Builds the document (formats included) and lays it out.
  virtual void Load(const host::FormattedText& text) = 0;
  // Lays out the whole document again; alternate calls use a width smaller by a hair, as
  // the component's full-layout benchmark does.
  virtual void LayOutAll() = 0;
  virtual void PlaceCaret(int32_t position) = 0;
  // Inserts the character at the caret and forces the layout; false when the text did not grow.
  virtual bool TypeAndLayOut(char16_t character) = 0;
  virtual void Backspace() = 0;
  virtual int32_t PageCount() const = 0;
};

// The Qt 6 QTextDocument baseline, or null when the benchmarks were built without Qt.
std::unique_ptr<TextBaseline> MakeQtBaseline(int* argc, char** argv);

}  // namespace bench
