// Another text engine's find, measured on the same text in the same run as the component:
// the whole text as one plain document, searched from its start as a user's "find next"
// searches it.
#pragma once

#include <memory>
#include <string>

namespace bench {

class FindBaseline {
 public:
  virtual ~FindBaseline() = default;
  virtual std::string Name() const = 0;
  virtual void Load(const std::u16string& text) = 0;
  // The position of the first match from the document start, case ignored; -1 for none.
  virtual long long FindFromStart(const std::u16string& pattern) = 0;
};

// The Qt 6 QTextDocument baseline, or null when the benchmark was built without Qt.
std::unique_ptr<FindBaseline> MakeQtFindBaseline(int* argc, char** argv);

}  // namespace bench
