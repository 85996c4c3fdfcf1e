// The folder the main job writes its pages and its PDF into. Opening it makes it when it is
// missing and clears the files an earlier run wrote there (page-*.svg, page-*.png, *.pdf),
// so what it holds afterwards is this run's output alone; other files stay untouched.
#pragma once

#include <string>

namespace host {

class OutputFolder {
 public:
  // False with *why set when the folder cannot be made or cleared.
  [[nodiscard]] bool Open(const std::string& path, std::string* why);

  const std::string& path() const { return path_; }
  // "<folder>/page-0007.svg" for page 7 and "svg".
  std::string PagePath(int page, const char* extension) const;
  std::string FilePath(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The default folder: build/out when the working folder has a build folder, else ./out.
std::string DefaultOutputFolder();

}  // namespace host
