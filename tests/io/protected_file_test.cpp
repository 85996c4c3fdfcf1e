// Document protection in native files: what a save of a protected document stores (the
// password's stored form only), what a load makes of it with the right, a wrong or no
// password, saves that cannot keep the protection, and the stored flags' conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/stored_protection.h"
#include "io/filter_settings.h"
#include "io/scratch_file.h"
#include "qd34.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using Bytes = std::vector<uint8_t>;
using SetSiblingFolderProc = void (*)(HINSTANCE);

// Pure ASCII, so a test can narrow it unit by unit and look for its 8-bit text as well as its
// UTF-16 text.
constexpr const char16_t* kPassword = u"Open sesame";
// The bit of behaviour_options that IsProtected reads.
constexpr uint32_t kProtected = 0x8;

// Copies the value out because fields in an image need not be aligned. The caller must make sure
// that at + sizeof(T) lies within the bytes, so tests check the result of StoredFormAt before they
// subtract from it.
template <typename T>
T At(const Bytes& b, size_t at) {
  T value{};
  std::memcpy(&value, b.data() + at, sizeof(T));
  return value;
}

// Compares at each byte offset, so UTF-16 text is found at odd offsets too. n counts bytes, not
// characters.
bool Contains(const Bytes& haystack, const void* needle, size_t n) {
  const auto* p = static_cast<const uint8_t*>(needle);
  return std::search(haystack.begin(), haystack.end(), p, p + n) != haystack.end();
}

// Where the PasswordBlock's data starts: the stored form, which the module writes as ASCII
// text "$scrypt$..."; npos when the image has none.
size_t StoredFormAt(const Bytes& image) {
  const char16_t prefix[] = u"$scrypt$";
  const auto* p = reinterpret_cast<const uint8_t*>(prefix);
  // Eight characters of two bytes make 16; the terminating zero of the array is left out, since in
  // an image more text follows the prefix.
  const auto found = std::search(image.begin(), image.end(), p, p + 16);
  return found == image.end() ? std::string::npos : static_cast<size_t>(found - image.begin());
}

// Runs the protection tests on one editor holding a known text. The helpers save it to memory or
// to a scratch file and load images into further windows, while HideModules and RestoreModules
// decide whether the password module can be found. The fixture holds one scratch file at a time,
// in file_ and path_, and TearDown removes it.
class ProtectedFiles : public OneEditorTest {
 protected:
  void SetUp() override {
    OneEditorTest::SetUp();
    set_sibling_folder_ = Export<SetSiblingFolderProc>("QDTestSetSiblingFolderModule");
    ASSERT_NE(set_sibling_folder_, nullptr);
    ASSERT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"confidential body")), 1);
  }
  void TearDown() override {
    // The override goes first, so that it no longer names elsewhere_ when that module is unloaded.
    set_sibling_folder_(nullptr);
    if (elsewhere_ != nullptr) FreeLibrary(elsewhere_);
    RemoveScratchFile(file_, path_);
    OneEditorTest::TearDown();
  }

  // Sibling modules are looked for beside a module that has none: the password module is
  // missing until RestoreModules.
  void HideModules() {
    // The handle is kept until TearDown, because the module must stay loaded while the sibling
    // lookup refers to it.
    elsewhere_ = LoadLibraryW(u"elsewhere/qdtest_elsewhere.so");
    ASSERT_NE(elsewhere_, nullptr);
    set_sibling_folder_(elsewhere_);
  }
  void RestoreModules() { set_sibling_folder_(nullptr); }

  // A file of UINT64_MAX is INVALID_HANDLE_VALUE in 64 bits: the request names no file and works
  // on memory. Tests that save to a file overwrite the field.
  static LoadSaveRequest Request(uint16_t format) {
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = format;
    return request;
  }
  // The document saved into memory (empty when the save failed).
  Bytes SaveToMemory(HWND window, uint16_t format = 10) {
    LoadSaveRequest request = Request(format);
    if (SendMessageW(window, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)) != 1) return {};
    // The save hands over a global block in result and its byte count in size. The bytes are
    // copied out and the block freed here, which the block count in the allocation test relies on.
    auto block = reinterpret_cast<HGLOBAL>(request.result);
    const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
    Bytes bytes(at, at + request.size);
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  // A QDM_LOAD of the image into a new window, with the settings (or none).
  HWND LoadInto(const Bytes& image, qd::DocumentSettings* settings) {
    HWND window = Create(nullptr, RECT{10, 320, 410, 580}, 8);
    EXPECT_NE(window, nullptr);
    // The handle of a GMEM_FIXED block is its address, so it can be written without locking. The
    // block stays the test's own and is freed after the load.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
    std::memcpy(block, image.data(), image.size());
    LoadSaveRequest request = Request(10);
    request.memory = reinterpret_cast<ULONGLONG>(block);
    request.settings = reinterpret_cast<ULONGLONG>(settings);
    // The streamed part is evaluated only when the check fails, so TakeError does not run after a
    // good load.
    EXPECT_EQ(SendMessageW(window, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)), 1) << std::hex << TakeError();
    GlobalFree(block);
    return window;
  }
  // Reads the flag from the instance behind the window, so it works for the main editor, loaded
  // windows and header or footer windows alike.
  static bool IsProtected(HWND window) {
    bool on = false;
    WithInstance(window, [&](qd::CEditorInstance* instance) { on = (instance->behaviour_options & kProtected) != 0; });
    return on;
  }
  // The whole permission word. Its bit 0x2000 tells that the password is held in the module's
  // stored form.
  static uint16_t Permissions(HWND window) {
    uint16_t p = 0;
    WithInstance(window, [&](qd::CEditorInstance* instance) { p = instance->allowed_operations; });
    return p;
  }
  // Sets the protection with 0x18. The tests lift it with 0x8000 and the same password; a wrong
  // one makes that message return 0 and leaves the protection on.
  void Protect(const char16_t* password = kPassword) {
    ASSERT_EQ(Send(QDM_SETPROTECTION, 0x18, reinterpret_cast<LPARAM>(password)), 1);
  }
  HANDLE FileWith(const Bytes& bytes) {
    file_ = OpenScratchFile("protected_", &path_);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    // Back to the start, so that the file is handed over at its first byte and not behind what was
    // just written.
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    return file_;
  }
  Bytes FileBytes() {
    // The file is closed before it is read by its path, and file_ is reset so that TearDown is not
    // given a closed handle.
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  SetSiblingFolderProc set_sibling_folder_ = nullptr;
  HMODULE elsewhere_ = nullptr;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string path_;
};

TEST_F(ProtectedFiles, ASaveStoresThePasswordOnlyInItsStoredForm) {
  Protect();
  ASSERT_EQ(Permissions(editor_) & 0x2000, 0x2000) << "kept in the module's stored form";
  const Bytes image = SaveToMemory(editor_);
  ASSERT_FALSE(image.empty()) << std::hex << TakeError();
  const size_t data = StoredFormAt(image);
  ASSERT_NE(data, std::string::npos) << "a PasswordBlock";
  // In front of the text stand four bytes of flags and two bytes of length, hence data - 6 and
  // data - 2.
  EXPECT_EQ(At<uint32_t>(image, data - 6) & 0x400, 0x400u) << "stored flags: the module's form";
  const uint16_t n = At<uint16_t>(image, data - 2);
  // The length is in bytes and includes the terminator: a form of 100 characters has n = 202, and
  // its zero unit lies at data + 200.
  EXPECT_EQ(At<uint16_t>(image, data + n - 2), 0) << "a zero-terminated text";
  // 158 bytes: the 34 of the extra record, the 2 of the section count and one section record of
  // 122.
  EXPECT_EQ(image.size() - (data + n), 34u + 2u + 122u) << "then the TrailerExtraRecord and the section part";

  const std::u16string wide(kPassword);
  const std::string narrow(wide.begin(), wide.end());
  EXPECT_FALSE(Contains(image, wide.data(), wide.size() * 2)) << "the password's UTF-16 text";
  EXPECT_FALSE(Contains(image, narrow.data(), narrow.size())) << "the password's 8-bit text";
  // The module salts each form anew, so equal images show that the second save did not make
  // another form.
  EXPECT_EQ(SaveToMemory(editor_), image) << "the form is made once, when the password is set";
}

TEST_F(ProtectedFiles, ALoadOpensUnprotectedOnlyWithTheRightPassword) {
  Protect();
  const uint16_t permissions = Permissions(editor_);
  const Bytes image = SaveToMemory(editor_);
  ASSERT_FALSE(image.empty());
  struct Case {
    bool settings;
    const char16_t* offered;
    bool is_protected;
  } cases[] = {
      {true, kPassword, false}, {true, u"open sesame", true}, {true, nullptr, true}, {false, nullptr, true}};
  for (const Case& c : cases) {
    qd::DocumentSettings settings{};
    settings.version = 1800;
    settings.protection_password = const_cast<char16_t*>(c.offered);
    HWND loaded = LoadInto(image, c.settings ? &settings : nullptr);
    const std::string name = c.offered ? std::string(c.offered, c.offered + 4) : std::string("none");
    EXPECT_EQ(Text(loaded), u"confidential body") << name;
    EXPECT_EQ(IsProtected(loaded), c.is_protected) << name;
    const HGLOBAL left = settings.stored_password_data;  // a copy: the packed field is not aligned
    EXPECT_EQ(left, nullptr) << "consumed by the load: " << name;
    if (c.is_protected) {
      EXPECT_EQ(Permissions(loaded), permissions) << name;
      // The wrong password is tried first: it must leave the protection in place for the right one
      // to lift.
      EXPECT_EQ(SendMessageW(loaded, QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(u"wrong")), 0) << name;
      EXPECT_TRUE(IsProtected(loaded)) << name;
      EXPECT_EQ(SendMessageW(loaded, QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(kPassword)), 1) << name;
      EXPECT_FALSE(IsProtected(loaded)) << name;
    }
    DestroyWindow(loaded);
  }
}

TEST_F(ProtectedFiles, ASavedAgainDocumentKeepsItsProtection) {
  Protect();
  // Both loads go without settings, so no password is offered and the protection can come only
  // from the stored form in the image.
  HWND loaded = LoadInto(SaveToMemory(editor_), nullptr);
  ASSERT_TRUE(IsProtected(loaded));
  HWND again = LoadInto(SaveToMemory(loaded), nullptr);
  EXPECT_TRUE(IsProtected(again));
  EXPECT_EQ(SendMessageW(again, QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(kPassword)), 1)
      << "the stored form went through load and save unchanged";
}

TEST_F(ProtectedFiles, WithoutThePasswordModuleTheSaveFailsAndTheFileIsUntouched) {
  // This must come before Protect, which would otherwise find the module and make the stored form
  // at once.
  HideModules();
  Protect();  // kept as given: there is no module to make the stored form
  ASSERT_EQ(Permissions(editor_) & 0x2000, 0);
  // The file has contents beforehand, so a save that truncated it or wrote a part before failing
  // would show.
  const Bytes before = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};
  LoadSaveRequest request = Request(10);
  request.file = reinterpret_cast<ULONGLONG>(FileWith(before));
  EXPECT_EQ(Send(QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(30400));
  EXPECT_EQ(FileBytes(), before);
  EXPECT_TRUE(SaveToMemory(editor_).empty()) << "nor into memory";
  (void)TakeError();

  RestoreModules();
  // Protect is not called again: this save itself turns the password kept as given into the stored
  // form.
  const Bytes image = SaveToMemory(editor_);
  const size_t data = StoredFormAt(image);
  ASSERT_NE(data, std::string::npos) << "the module stores the password at the save";
  EXPECT_EQ(At<uint32_t>(image, data - 6) & 0x400, 0x400u);
  HWND loaded = LoadInto(image, nullptr);
  EXPECT_TRUE(IsProtected(loaded));
  EXPECT_EQ(SendMessageW(loaded, QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(kPassword)), 1);
}

TEST_F(ProtectedFiles, HeadersAndFootersAreProtectedWithTheLoadedDocument) {
  // The answer is 2 for two kinds here and also for a single kind in the allocation test, so it is
  // not a count of what was added.
  ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x1 | 0x4), 2);
  Protect();
  HWND loaded = LoadInto(SaveToMemory(editor_), nullptr);
  // Asks for the windows anew at each call, so the second loop does not depend on handles fetched
  // before the protection was lifted.
  const auto windows = [&] {
    return std::vector<HWND>{
        reinterpret_cast<HWND>(SendMessageW(loaded, QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0)),
        reinterpret_cast<HWND>(SendMessageW(loaded, QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x4, 0))};
  };
  for (HWND w : windows()) {
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsProtected(w));
    EXPECT_EQ(Permissions(w), Permissions(loaded));
  }
  ASSERT_EQ(SendMessageW(loaded, QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(kPassword)), 1);
  for (HWND w : windows()) EXPECT_FALSE(IsProtected(w)) << "lifted with the document";
}

// A save and a load of a protected document with a header, with every allocation failing in
// turn: an error or a whole result, and no block left behind by either.
TEST_F(ProtectedFiles, FailedAllocationsLeaveNoBlocksBehind) {
  ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  Protect();
  const Bytes image = SaveToMemory(editor_);
  ASSERT_FALSE(image.empty());
  // One window takes all the loads, so later rounds load over a document that is already there.
  HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  int failed_saves = 0;
  int failed_loads = 0;
  for (UINT nth = 1; nth <= 120; ++nth) {
    SCOPED_TRACE(nth);
    const UINT blocks = QdTestCountGlobalBlocks();
    // Armed just before the save and disarmed with 0 right after it, so that the failure hits the
    // save and not the test's own allocations.
    QdTestFailAllocations(nth, FALSE);
    const Bytes saved = SaveToMemory(editor_);
    QdTestFailAllocations(0, FALSE);
    (void)TakeError();
    if (!saved.empty()) {
      // A save that reports success under a failed allocation must still give the full image, byte
      // for byte.
      EXPECT_EQ(saved, image);
    }
    failed_saves += saved.empty() ? 1 : 0;
    EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << "the save";

    // Allocated before the failure is armed; otherwise the first round would fail this block and
    // not one of the load's.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
    std::memcpy(block, image.data(), image.size());
    QdTestFailAllocations(nth, FALSE);
    const LRESULT loaded = SendMessageW(other, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    QdTestFailAllocations(0, FALSE);
    GlobalFree(block);
    (void)TakeError();
    if (loaded != 0) {
      EXPECT_TRUE(IsProtected(other));
    }
    failed_loads += loaded == 0 ? 1 : 0;
  }
  // These guard the loop itself: if the injected failures hit nothing, all rounds would succeed
  // and prove nothing.
  EXPECT_GT(failed_saves, 4);
  EXPECT_GT(failed_loads, 4);
  EXPECT_LT(failed_saves, 120) << "the last ones are past the save's allocations";
  EXPECT_TRUE(QdTestCheckGlobalHeap());
}

// The short native messages carry no settings; the protection travels all the same.
TEST_F(ProtectedFiles, TheShortNativeMessagesKeepTheProtection) {
  Protect();
  // This message takes the file handle itself in wParam, not a request.
  ASSERT_EQ(Send(QDM_SAVEOLDNATIVE, reinterpret_cast<WPARAM>(FileWith({})), 0), 1) << std::hex << TakeError();
  const Bytes file = FileBytes();
  const size_t data = StoredFormAt(file);
  ASSERT_NE(data, std::string::npos) << "the 8-bit file has the PasswordBlock too";
  EXPECT_EQ(At<uint32_t>(file, data - 6) & 0x400, 0x400u);

  HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, file.size());
  std::memcpy(block, file.data(), file.size());
  EXPECT_NE(SendMessageW(other, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block)), 0) << std::hex << TakeError();
  GlobalFree(block);
  EXPECT_EQ(Text(other), u"confidential body");
  EXPECT_TRUE(IsProtected(other));
  EXPECT_EQ(SendMessageW(other, QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(kPassword)), 1);
}

TEST_F(ProtectedFiles, AFailedLoadPutsBackTheProtectedDocumentProtected) {
  Protect();
  Bytes image = SaveToMemory(editor_);
  ASSERT_FALSE(image.empty());
  // The section part is 2 + 122 = 124 bytes at the end, so 84 of them remain and all before it,
  // the PasswordBlock included, is whole.
  image.resize(image.size() - 40);  // cut inside the section part
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
  std::memcpy(block, image.data(), image.size());
  LoadSaveRequest request = Request(10);
  request.memory = reinterpret_cast<ULONGLONG>(block);
  // Loaded into the protected editor itself, so the failure has a document to put back.
  EXPECT_EQ(Send(QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)), 0);
  EXPECT_NE(TakeError(), 0u);
  GlobalFree(block);
  EXPECT_EQ(Text(editor_), u"confidential body");
  EXPECT_TRUE(IsProtected(editor_));
  // Both answers are needed: they show that the password came back with the document and not just
  // the protected flag.
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(u"wrong")), 0);
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(kPassword)), 1);
}

TEST_F(ProtectedFiles, AFileFormatThatCannotCarryThePasswordIsRefused) {
  Protect();
  // An error of 0 marks a format whose save must succeed. The two refused ones, 6 and 13, are also
  // refused for a password in the table of FormatsThatKeepAPassword.
  struct Case {
    uint16_t format;
    DWORD error;
  } cases[] = {{6, QDERR_PUBLIC(18257)}, {13, QDERR_PUBLIC(18257)}, {4, 0}, {8, 0}, {10, 0}};
  for (const Case& c : cases) {
    LoadSaveRequest request = Request(c.format);
    request.file = reinterpret_cast<ULONGLONG>(FileWith({}));
    EXPECT_EQ(Send(QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)), c.error == 0 ? 1 : 0) << c.format;
    EXPECT_EQ(TakeError(), c.error) << c.format;
    // The next round opens a new file into the same two members, so this one has to go first.
    RemoveScratchFile(file_, path_);
    file_ = INVALID_HANDLE_VALUE;
  }
}

// Permission 0x10 is inverted in the stored flags: stored 0 gives 0x10. The other bits add to it,
// as 0x0200 gives 0x10 + 0x02 = 0x12. Stored 0x40 and 0x80 both give 0x08, so stored flags cannot
// all be recovered from permissions, and the round trip below starts from the permission side.
TEST(StoredProtection, FlagsConvertBitByBit) {
  struct Case {
    uint32_t stored;
    uint16_t permissions;
  } cases[] = {
      {0x0000, 0x0010},  // regions in force, nothing else allowed
      {0x0120, 0x0001},  // formatting allowed, regions not in force
      {0x0040, 0x0018},  {0x0080, 0x0018}, {0x0200, 0x0012}, {0x0010, 0x0014},
      {0x0002, 0x0810},  {0x0400, 0x2010}, {0x0800, 0x4010},
  };
  for (const Case& c : cases) EXPECT_EQ(qd::ProtectionFromStoredFlags(c.stored), c.permissions) << std::hex << c.stored;
  EXPECT_EQ(qd::ProtectionToStoredFlags(0x0010), 0u);
  // 0x100 stands for permission 0x01 and 0x2D for the missing 0x10. Reading back needs less:
  // 0x0120 in the table already gives 0x0001.
  EXPECT_EQ(qd::ProtectionToStoredFlags(0x0001), 0x012Du) << "without regions in force: 0x2D";
  // Every permission word of the mapped bits comes back from its stored form.
  for (uint32_t p = 0; p < 0x10000; ++p) {
    // The mask has eight bits, so 256 words are tried. p is wider than the word it stands for
    // because a 16-bit counter would wrap before reaching 0x10000.
    if ((p & ~0x681Fu) != 0) continue;
    const auto permissions = static_cast<uint16_t>(p);
    EXPECT_EQ(qd::ProtectionFromStoredFlags(qd::ProtectionToStoredFlags(permissions)), permissions) << std::hex << p;
  }
}

TEST(StoredProtection, FormatsThatKeepAPassword) {
  struct Case {
    uint16_t format;
    bool none, filter, host;
  } cases[] = {
      {3, true, true, true},  {4, true, true, true},   {5, true, true, true},   {8, true, true, true},
      {9, true, true, true},  {10, true, true, true},  {7, true, true, false},  {11, true, true, false},
      {16, true, true, false}, {14, true, false, true}, {6, true, false, false}, {13, true, false, false},
      {0, true, false, false}, {17, true, false, false},
  };
  // The three words differ just in how the password is held: neither bit, 0x2000 for the module's
  // form, or 0x4000. Format 7 accepts the second but not the third, format 14 the reverse, and
  // without either bit all the listed formats pass.
  for (const Case& c : cases) {
    EXPECT_EQ(qd::CanSaveProtectedAs(c.format, 0x081F), c.none) << c.format;
    EXPECT_EQ(qd::CanSaveProtectedAs(c.format, 0x281F), c.filter) << c.format;
    EXPECT_EQ(qd::CanSaveProtectedAs(c.format, 0x481F), c.host) << c.format;
  }
}

}  // namespace
}  // namespace qdtest
