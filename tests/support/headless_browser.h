// Headless Chromium for the tests that check SVG in a real browser: where it is installed,
// and the DOM a page leaves once its scripts ran. Callers skip where no browser is found.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace qdtest {

// The first chromium on PATH, empty when there is none.
inline std::string FindBrowser() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::filesystem::path candidate = std::filesystem::path(dir) / name;
      if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return {};
}

// Runs the browser headless on `arguments`, its standard output into `out`; the profile and
// the log go into `dir`. The shell's status (0 when the browser ran and ended well).
inline int RunBrowser(const std::string& browser, const std::filesystem::path& dir, const std::string& arguments,
                      const std::filesystem::path& out) {
  const std::string command = "timeout 90 '" + browser + "' --headless --disable-gpu --hide-scrollbars " +
                              (geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" +
                              (dir / "profile").string() + "' " + arguments + " > '" + out.string() + "' 2> '" +
                              (dir / "browser.log").string() + "'";
  return std::system(command.c_str());
}

// The DOM of the local page after its scripts ran (files beside it may be read); false when
// the browser failed.
inline bool DumpDom(const std::string& browser, const std::filesystem::path& dir, const std::filesystem::path& page,
                    std::string* dom) {
  const std::filesystem::path out = dir / "dom.html";
  if (RunBrowser(browser, dir,
                 "--allow-file-access-from-files --virtual-time-budget=10000 --dump-dom 'file://" + page.string() + "'",
                 out) != 0) {
    return false;
  }
  std::ifstream file(out);
  dom->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace qdtest
