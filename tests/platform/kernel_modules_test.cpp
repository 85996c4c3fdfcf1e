// Module loading: the name mapping and search, entry points that attach, detach and refuse,
// reference counts, exports, file names and address lookup.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "qdwin/kernel.h"

namespace {

using CountProc = int (*)();
using InstanceProc = HINSTANCE (*)();

// Cuts each unit down to one char, so the result is right only for ASCII paths.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Builds the string from the returned length, so an unknown module, which gives 0, yields an empty
// string.
std::u16string FileNameOf(HMODULE module) {
  WCHAR path[1024];
  DWORD length = GetModuleFileNameW(module, path, 1024);
  return std::u16string(path, length);
}

// Looks the export up by name and calls it. A missing export gives -1, so the caller's comparison
// fails and no null pointer is called.
int Count(HMODULE module, const char* name) {
  auto proc = reinterpret_cast<CountProc>(GetProcAddress(module, name));
  return proc ? proc() : -1;
}

TEST(Modules, AttachAndDetachRunOnEveryLoadAndUnload) {
  int attaches = -1;
  int detaches = -1;
  for (int round = 0; round < 3; ++round) {
    HMODULE module = LoadLibraryW(u"qdtest_attach.dll");
    ASSERT_NE(module, nullptr) << "round " << round << ", error " << GetLastError();
    if (round == 0) {
      // The counters survive an unload, so other tests may already have raised them and a baseline
      // is taken in the first round. The attach count includes this load, hence the minus 1: if it
      // reads 4, the baseline is 3 and round 2 expects 6.
      attaches = Count(module, "QdTestAttachCount") - 1;
      detaches = Count(module, "QdTestDetachCount");
    }
    EXPECT_EQ(Count(module, "QdTestAttachCount"), attaches + round + 1) << "round " << round;
    EXPECT_EQ(Count(module, "QdTestDetachCount"), detaches + round) << "round " << round;
    auto instance = reinterpret_cast<InstanceProc>(GetProcAddress(module, "QdTestAttachInstance"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance(), module) << "the entry point gets the module handle";
    EXPECT_EQ(Count(module, "QdTestAttachKnewFileName"), TRUE) << "the module is known while it attaches";
    // Fetched while the module is still loaded, because its handle is stale after FreeLibrary and
    // could not be used to find the export.
    auto detach_count = reinterpret_cast<CountProc>(GetProcAddress(module, "QdTestDetachCount"));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(detach_count(), detaches + round + 1) << "the module pins itself, so its counter outlives the unload";
    EXPECT_EQ(GetModuleHandleW(u"qdtest_attach.dll"), nullptr);
    EXPECT_FALSE(FreeLibrary(module)) << "a freed module's handle is stale";
  }
}

TEST(Modules, ReferencesAreCountedByPath) {
  HMODULE first = LoadLibraryW(u"qdtest_attach.dll");
  ASSERT_NE(first, nullptr);
  int attaches = Count(first, "QdTestAttachCount");
  std::string path = Narrow(FileNameOf(first));
  std::u16string wide_path(path.begin(), path.end());
  // The full path and the bare name have to lead to the same record. Each successful load adds a
  // reference, so two FreeLibrary calls are needed before the module is gone.
  HMODULE by_path = LoadLibraryW(wide_path.c_str());
  EXPECT_EQ(by_path, first);
  EXPECT_EQ(Count(first, "QdTestAttachCount"), attaches) << "a second load does not attach again";
  EXPECT_EQ(GetModuleHandleW(u"qdtest_attach.dll"), first);
  // Read before the first release, which drops one of two references and so must not run the
  // detach code.
  int detaches = Count(first, "QdTestDetachCount");
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Count(first, "QdTestDetachCount"), detaches) << "still referenced";
  EXPECT_TRUE(FreeLibrary(by_path));
  EXPECT_EQ(GetModuleHandleW(u"qdtest_attach.dll"), nullptr);
}

TEST(Modules, RefusedLoadReturnsNull) {
  // Clears any earlier error, so the code read below must come from this load.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"qdtest_refuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleW(u"qdtest_refuse.dll"), nullptr);
  // A data load skips the entry point, so even a module that refuses to attach gets a handle. The
  // refused code load that follows must leave this reference alone: one FreeLibrary is still owed,
  // and it succeeds.
  HMODULE data = LoadLibraryExW(u"qdtest_refuse.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr) << "a data load runs no entry point";
  EXPECT_EQ(LoadLibraryW(u"qdtest_refuse.dll"), nullptr) << "loading it for its code still asks the entry point";
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_EQ(GetModuleHandleW(u"qdtest_refuse.dll"), nullptr);
}

TEST(Modules, ModuleWithoutEntryPointLoads) {
  HMODULE module = LoadLibraryW(u"qdtest_plain.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(Count(module, "QdTestPlainMarker"), 42);
  EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, MissingAndSystemModulesAreNotFound) {
  // The names cover system modules in both letter cases, an unknown name and a path into a missing
  // directory. All give the same error, which is reset before each try so that an old value cannot
  // pass.
  for (LPCWSTR name : {u"user32.dll", u"USER32.DLL", u"kernel32.dll", u"qdtest_nosuch.dll", u"./nowhere/x.dll"}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(name), nullptr);
  }
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(Modules, GetProcAddressFindsOnlyTheModulesOwnExports) {
  HMODULE module = LoadLibraryW(u"qdtest_plain.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "QdTestNoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // A plain symbol lookup on Linux also searches the libraries a module depends on, so a hit there
  // has to be ruled out.
  EXPECT_EQ(GetProcAddress(module, "GetLastError"), nullptr) << "an export of a dependency is not the module's";
  // A small integer in place of a name pointer asks for an export by ordinal. It has to be
  // recognised before it is read as a string.
  EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1))), nullptr)
      << "ordinals";
  FreeLibrary(module);
}

TEST(Modules, FileNameIsTheFullPathAndTruncatesLikeWindows) {
  HMODULE module = LoadLibraryW(u"qdtest_plain.dll");
  ASSERT_NE(module, nullptr);
  std::u16string path = FileNameOf(module);
  // The suffix checked below has 16 characters. Without this guard a shorter path would make the
  // subtraction wrap around and substr throw.
  ASSERT_GT(path.size(), 16u);
  EXPECT_EQ(path[0], u'/');
  EXPECT_EQ(path.substr(path.size() - 16), u"/qdtest_plain.so");
  WCHAR small[5];
  // A path that does not fit is cut to four characters and a null. The return is then the buffer
  // size, 5, so only the last error or that equality reveals the truncation.
  EXPECT_EQ(GetModuleFileNameW(module, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(small), path.substr(0, 4));
  FreeLibrary(module);
  EXPECT_EQ(GetModuleFileNameW(module, small, 5), 0u);
}

TEST(Modules, ExecutableAndAddressLookup) {
  HMODULE executable = GetModuleHandleW(nullptr);
  ASSERT_NE(executable, nullptr);
  char exe[PATH_MAX];
  // readlink writes no terminator, so the string below is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe));
  ASSERT_GT(length, 0);
  EXPECT_EQ(Narrow(FileNameOf(nullptr)), std::string(exe, length));
  EXPECT_EQ(FileNameOf(executable), FileNameOf(nullptr));
  // Static storage puts the variable inside the executable's image. A local would lie on the
  // stack, which belongs to no module.
  static int in_executable = 0;
  EXPECT_EQ(QdGetModuleFromAddress(&in_executable), executable);
  HMODULE module = LoadLibraryW(u"qdtest_plain.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(QdGetModuleFromAddress(reinterpret_cast<void*>(GetProcAddress(module, "QdTestPlainMarker"))), module);
  FreeLibrary(module);
  EXPECT_EQ(QdGetModuleFromAddress(nullptr), nullptr);
  // Releasing the executable reports success but unloads nothing, so callers may treat its handle
  // like any other.
  EXPECT_TRUE(FreeLibrary(executable)) << "the executable stays loaded";
  EXPECT_EQ(GetModuleHandleW(nullptr), executable);
}

TEST(Modules, ALinkedLibraryGetsARecordWhenLoadedByName) {
  // Has to run before the load below. The library is already mapped because the program links it,
  // but addresses in it are not attributed to a module until LoadLibraryW has made a record.
  EXPECT_EQ(QdGetModuleFromAddress(reinterpret_cast<void*>(&GetLastError)), nullptr)
      << "not loaded through LoadLibraryW";
  HMODULE qdwin = LoadLibraryW(u"qdwin.dll");
  ASSERT_NE(qdwin, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"qdwin.dll"), qdwin);
  EXPECT_EQ(QdGetModuleFromAddress(reinterpret_cast<void*>(&GetLastError)), qdwin);
  EXPECT_NE(GetProcAddress(qdwin, "GetLastError"), nullptr);
  // Drops the record but not the mapping, so the library's functions can still be called
  // afterwards.
  EXPECT_TRUE(FreeLibrary(qdwin));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "still mapped: the program links it";
}

}  // namespace
