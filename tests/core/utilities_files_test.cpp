// File names, the module folder and sibling modules.
#include <gtest/gtest.h>

#include <string>

#include "core/file_names.h"
#include "core/module_state.h"
#include "core/sibling_modules.h"
#include "qdsvggen.h"
#include "qdwin/kernel.h"

namespace {

// The name is cut in place by ending it at its last dot, and the answer points to that spot. When
// there is nothing to cut the answer is the start of the name, index 0. In the row C:\a.b\c.d the
// dot at 4 belongs to a folder, so the cut falls at 8.
TEST(FileNames, CutFileExtension) {
  struct Case {
    const char16_t* name;
    const char16_t* expected;
    int answer;  // index of the answered position
  };
  const Case cases[] = {
      {u"letter.txt", u"letter", 6},
      {u"archive.tar.gz", u"archive.tar", 11},
      {u"noext", u"noext", 0},
      {u"C:\\reports.2024\\letter", u"C:\\reports.2024\\letter", 0},  // never into a folder name
      {u"dir.d/file", u"dir.d/file", 0},
      {u"C:name.x", u"C:name", 6},
      {u"C:\\a.b\\c.d", u"C:\\a.b\\c", 8},
      {u"", u"", 0},
  };
  for (const Case& c : cases) {
    std::u16string name = c.name;
    WCHAR* answer = qd::CutFileExtension(name.data());
    // Going through c_str() stops at the new terminator; the string object itself still has its
    // old length.
    EXPECT_EQ(std::u16string(name.c_str()), c.expected);
    EXPECT_EQ(answer - name.data(), c.answer) << std::string(name.begin(), name.end());
  }
}

// The name starts after the last slash, backslash or colon. A separator in the very first position
// does not count, so \file stays whole, while a path ending in a separator gives an empty name.
TEST(FileNames, GetFileNamePart) {
  struct Case {
    const char16_t* path;
    const char16_t* expected;
  };
  const Case cases[] = {{u"C:\\dir\\file.txt", u"file.txt"}, {u"dir/file", u"file"}, {u"file", u"file"},
                        {u"C:file", u"file"}, {u"\\file", u"\\file"}, {u"dir\\", u""}, {u"a/b\\c:d", u"d"}};
  for (const Case& c : cases) {
    WCHAR out[64];
    EXPECT_EQ(qd::GetFileNamePart(c.path, out), out);
    EXPECT_EQ(std::u16string(out), c.expected);
  }
}

// The SVG module stands in for the core module: it lives in the same folder.
class ModuleFolder : public ::testing::Test {
 protected:
  // The present module instance is saved before it is replaced, so TearDown can put it back.
  void SetUp() override {
    module_ = LoadLibraryW(u"qdsvggen.dll");
    ASSERT_NE(module_, nullptr);
    saved_ = qd::GetModuleInstance();
    qd::SetModuleInstanceForTesting(module_);
  }
  // Undoes the reported version and the module instance, which later tests would otherwise
  // inherit, before giving up the library reference.
  void TearDown() override {
    SVG_TestSetVersion(0);
    qd::SetModuleInstanceForTesting(saved_);
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
  HINSTANCE saved_ = nullptr;
};

TEST_F(ModuleFolder, DirectoryKeepsTheSeparator) {
  WCHAR full[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(module_, full, MAX_PATH), 0u);
  WCHAR folder[MAX_PATH];
  ASSERT_EQ(qd::GetModuleDirectory(module_, folder, MAX_PATH), 1);
  std::u16string directory = folder;
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), u'/');
  // rfind from position 0 can match only at the start, so this is a prefix test. The next check
  // makes sure no separator is left over in the file name.
  EXPECT_EQ(std::u16string(full).rfind(directory, 0), 0u) << "the folder is the start of the file name";
  EXPECT_EQ(std::u16string(full).substr(directory.size()).find(u'/'), std::u16string::npos);
}

TEST_F(ModuleFolder, DirectoryFailsEmptyWhenTheNameDoesNotFit) {
  // Filled with letters so that an empty result must have been written by the call.
  WCHAR folder[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(qd::GetModuleDirectory(module_, folder, 4), 0);
  EXPECT_EQ(folder[0], 0);
}

// The arguments 200 and 300 are the lowest and the preferred version: 250 loads but is reported as
// older, and 150 is refused. A version export that cannot be found counts as too old, while
// passing no export name skips the check, so even 150 loads.
TEST_F(ModuleFolder, LoadSiblingModuleChecksTheVersion) {
  struct Case {
    int version;  // what the module reports
    const char* export_name;
    int expected;
  };
  const Case cases[] = {
      {300, "SVG_GetVersion", qd::kSiblingLoaded},
      {250, "SVG_GetVersion", qd::kSiblingOlderThanPreferred},
      {150, "SVG_GetVersion", qd::kSiblingTooOld},
      {300, "NoSuchVersionExport", qd::kSiblingTooOld},
      {150, nullptr, qd::kSiblingLoaded},
  };
  for (const Case& c : cases) {
    SVG_TestSetVersion(c.version);
    HMODULE sibling = reinterpret_cast<HMODULE>(this);  // must be overwritten
    int result = qd::LoadSiblingModule(u"qdsvggen.dll", 200, 300, c.export_name, &sibling);
    EXPECT_EQ(result, c.expected) << c.version << " " << (c.export_name ? c.export_name : "none");
    // Both of these results hand over a library reference, which the caller must free; the others
    // must leave the handle null.
    bool loaded = result == qd::kSiblingLoaded || result == qd::kSiblingOlderThanPreferred;
    EXPECT_EQ(sibling != nullptr, loaded);
    if (sibling) FreeLibrary(sibling);
  }
}

TEST_F(ModuleFolder, LoadSiblingModuleReportsAMissingFile) {
  HMODULE sibling = nullptr;
  EXPECT_EQ(qd::LoadSiblingModule(u"qd34_nosuchmodule.dll", 0, 0, nullptr, &sibling), qd::kSiblingNotLoaded);
  EXPECT_EQ(sibling, nullptr);
}

}  // namespace
