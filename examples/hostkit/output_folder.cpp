/*
 * Prepares a folder for one run's output and names the files in it. Open stores the path only once
 * the folder is made and cleared, so PagePath and FilePath need a successful Open first.
 */
#include "hostkit/output_folder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

bool WrittenByAnEarlierRun(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::string extension = file.extension().string();
  if (extension == ".pdf") return true;
  // rfind from position 0 tests the prefix alone: page-0001.svg matches, my-page-1.svg does not.
  return name.rfind("page-", 0) == 0 && (extension == ".svg" || extension == ".png");
}

}  // namespace

bool OutputFolder::Open(const std::string& path, std::string* why) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error || !fs::is_directory(path, error)) {
    *why = "cannot make the output folder " + path;
    return false;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
    if (entry.is_regular_file(error) && WrittenByAnEarlierRun(entry.path())) fs::remove(entry.path(), error);
    if (error) {
      *why = "cannot clear " + entry.path().string();
      return false;
    }
  }
  if (error) {
    *why = "cannot read the output folder " + path;
    return false;
  }
  path_ = path;
  return true;
}

std::string OutputFolder::PagePath(int page, const char* extension) const {
  // Zero padding keeps names in page order up to 9999; page 12345 simply gets five digits.
  char name[32];
  std::snprintf(name, sizeof(name), "page-%04d.%s", page, extension);
  return FilePath(name);
}

std::string DefaultOutputFolder() {
  std::error_code error;
  return fs::is_directory("build", error) ? "build/out" : "out";
}

}  // namespace host
