// Module start-up and shut-down, through the loader as a host sees it, and the start-up values
// through the internal functions.
#include <gtest/gtest.h>

#include <string>

#include "core/module_startup.h"
#include "core/module_state.h"
#include "core/process_tables.h"
#include "qd34.h"
#include "qdsvggen.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"
#include "support/component_fixture.h"

namespace {

using VersionProc = int (*)();
using SetVersionProc = void (*)(int);
using PartNamesProc = WCHAR* (*)(ULONG_PTR, ULONG_PTR, ULONG_PTR);

// Only whether the class is found matters; the filled structure is thrown away. cbSize has to be
// set first, as the platform checks it.
bool ControlClassRegistered() {
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(nullptr, u"QD34", &info) != FALSE;
}

// The SVG module is loaded first so the test can make it report another version; the
// component then links against the same copy.
class SvgVersionGuard {
 public:
  // Has to be built before the component is loaded, because the version is checked during that
  // load. The load count taken here keeps the module, and the version set in it, in memory.
  explicit SvgVersionGuard(int version) : module_(LoadLibraryW(u"qdsvggen.dll")) {
    set_ = reinterpret_cast<SetVersionProc>(GetProcAddress(module_, "SVG_TestSetVersion"));
    if (set_) set_(version);
  }
  // The function pointer leads into the module, so the call with 0 must come before FreeLibrary.
  ~SvgVersionGuard() {
    if (set_) set_(0);
    if (module_) FreeLibrary(module_);
  }
  // Without the export the override would silently not happen, and the cases would run against
  // whatever version the module reports.
  bool ok() const { return module_ && set_; }

 private:
  HMODULE module_;
  SetVersionProc set_ = nullptr;
};

// 199 and 200 lie on either side of the limit; 1000 shows that the check is a minimum and not an
// exact match.
TEST(ModuleLoad, AcceptsSvgModule200AndRefuses199) {
  struct Case {
    int svg_version;
    bool loads;
  };
  for (Case c : {Case{200, true}, Case{199, false}, Case{1000, true}}) {
    // Lives for one round: it is destroyed after the component was freed, and the next round
    // starts with its own version.
    SvgVersionGuard guard(c.svg_version);
    ASSERT_TRUE(guard.ok());
    HMODULE component = LoadLibraryW(u"qd34.dll");
    // A refused attach makes LoadLibraryW return null, and a refused load must not leave the
    // window class behind either.
    EXPECT_EQ(component != nullptr, c.loads) << "svg version " << c.svg_version;
    EXPECT_EQ(ControlClassRegistered(), c.loads) << "svg version " << c.svg_version;
    if (component) FreeLibrary(component);
    EXPECT_FALSE(ControlClassRegistered()) << "unloading leaves the class registered";
  }
}

// The second round finds what the first detach left behind, such as a class that is still
// registered and would spoil the next start.
TEST(ModuleLoad, AttachAndDetachRunTwiceInOneProcess) {
  for (int round = 0; round < 2; ++round) {
    HMODULE component = LoadLibraryW(u"qd34.dll");
    ASSERT_NE(component, nullptr) << "round " << round;
    EXPECT_TRUE(ControlClassRegistered());
    auto version = reinterpret_cast<VersionProc>(GetProcAddress(component, "QDGetVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 3405);
    // The detach, and with it the removal of the class, happens only when this release drops the
    // last load count.
    EXPECT_TRUE(FreeLibrary(component));
    EXPECT_FALSE(ControlClassRegistered());
  }
}

LRESULT CALLBACK SquatterProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// The test takes the class name first, process-wide through CS_GLOBALCLASS, so the component's own
// registration fails. Unlike an SVG module that is too old, this must not stop the load.
TEST(ModuleLoad, FailedClassRegistrationDoesNotRefuseTheLoad) {
  WNDCLASSEXW squatter = {};
  squatter.cbSize = sizeof(squatter);
  squatter.style = CS_GLOBALCLASS;
  squatter.lpfnWndProc = SquatterProc;
  squatter.lpszClassName = u"QD34";
  ASSERT_NE(RegisterClassExW(&squatter), 0);
  HMODULE component = LoadLibraryW(u"qd34.dll");
  EXPECT_NE(component, nullptr);
  if (component) FreeLibrary(component);
  // Unregistering succeeds only while the class still exists, which proves that the component's
  // detach left it alone.
  EXPECT_TRUE(UnregisterClassW(u"QD34", nullptr)) << "the component removed a class it does not own";
}

TEST(ModuleLoad, VersionIsKnownWithoutAnyWindow) { EXPECT_EQ(QDGetVersion(), 3405); }

TEST(ModuleLoad, ExportsHaveTheirPlatformNames) {
  HMODULE component = LoadLibraryW(u"qd34.dll");
  ASSERT_NE(component, nullptr);
  // The names are looked up as plain strings, so an export with a decorated C++ name would come
  // back as null.
  for (const char* name : {"DllMain", "QDGetVersion", "GetErrorCode", "QDGetErrorCode", "QDGetDocumentPartNames",
                           "QD_WndProc"}) {
    EXPECT_NE(GetProcAddress(component, name), nullptr) << name;
  }
  FreeLibrary(component);
}

// The start-up values, read from the internal state after InitModule.
class StartupValues : public ::testing::Test {
 protected:
  void SetUp() override { QdTestResetProfile(); }
  // The locale, code page and failure switches outlive a test, so each is set back here.
  // ShutdownModule also runs for tests that have shut down themselves.
  void TearDown() override {
    qd::ShutdownModule();
    QdTestResetProfile();
    QdTestSetThreadLocale(0x0409);
    QdTestFailLocaleQuery(LOCALE_SDECIMAL, FALSE);
    QdTestFailLocaleQuery(LOCALE_STHOUSAND, FALSE);
    QdTestFailLocaleQuery(LOCALE_ICOUNTRY, FALSE);
    QdTestSetAnsiCodePage(1252);
  }
  // Wipes the state before InitModule, so that no value of an earlier start can pass for a new
  // one. The reference leads to the live state, which a later shutdown or start changes. Tests
  // that start twice shut down in between.
  const qd::ModuleState& Start() {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    return qd::GetModuleState();
  }
};

TEST_F(StartupValues, MeasurementSystemFollowsIMeasure) {
  struct Case {
    const WCHAR* profile;
    int expected;
  };
  // iMeasure 1 gives 2 and iMeasure 0 gives 1; a profile without the entry behaves like 0.
  for (Case c : {Case{u"[Intl]\niMeasure=1\n", 2}, Case{u"[Intl]\niMeasure=0\n", 1}, Case{u"", 1}}) {
    // Without the reset, the empty profile of the last case could still see the value loaded
    // before it.
    QdTestResetProfile();
    QdTestLoadProfileText(c.profile);
    EXPECT_EQ(Start().measurement_system, c.expected);
    qd::ShutdownModule();
  }
}

TEST_F(StartupValues, LocaleSeparatorsAndCountryCode) {
  // Must come before Start, since InitModule reads the locale once and stores the results.
  QdTestSetThreadLocale(0x0407);  // German (Germany)
  const qd::ModuleState& state = Start();
  EXPECT_EQ(state.decimal_separator, u',');
  EXPECT_EQ(state.thousands_separator, u'.');
  EXPECT_EQ(state.country_code, 49);
  EXPECT_TRUE(state.lock_initialised);
}

// The thread stays German on purpose: its separators are the reverse of the defaults, so a value
// that came from the locale in spite of the failure would show.
TEST_F(StartupValues, FailingLocaleQueriesKeepTheDefaults) {
  QdTestSetThreadLocale(0x0407);
  QdTestFailLocaleQuery(LOCALE_SDECIMAL, TRUE);
  QdTestFailLocaleQuery(LOCALE_STHOUSAND, TRUE);
  QdTestFailLocaleQuery(LOCALE_ICOUNTRY, TRUE);
  const qd::ModuleState& state = Start();
  EXPECT_EQ(state.decimal_separator, u'.');
  EXPECT_EQ(state.thousands_separator, u',');
  EXPECT_EQ(state.country_code, 0);
  EXPECT_TRUE(state.lock_initialised) << "a failing locale query does not refuse the load";
}

TEST_F(StartupValues, SingleByteCodePageFlag) {
  QdTestSetAnsiCodePage(1252);
  EXPECT_EQ(Start().single_byte_code_page, 1u);
  qd::ShutdownModule();
  // 932 is a double-byte code page, so the flag drops to 0. It is read at start-up, hence the
  // shutdown and second start around the change.
  QdTestSetAnsiCodePage(932);
  EXPECT_EQ(Start().single_byte_code_page, 0u);
}

TEST_F(StartupValues, ClipboardFormatsAreStableAndNonzero) {
  const qd::ModuleState& state = Start();
  const WCHAR* names[4] = {u"QD32 Format", u"Rich Text Format", u"HTML Format", u"QD Object Format"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(state.clipboard_formats[i], 0u) << i;
    // Registering a name again returns the number it already has, so this ties each array index to
    // its format name.
    EXPECT_EQ(state.clipboard_formats[i], RegisterClipboardFormatW(names[i])) << i;
    for (int j = 0; j < i; ++j) EXPECT_NE(state.clipboard_formats[i], state.clipboard_formats[j]);
  }
}

TEST_F(StartupValues, TablesLiveFromStartUpToShutDown) {
  Start();
  // The reference stays valid across the shutdown, so the same object shows the pointers filled
  // and then cleared.
  qd::ProcessTables& tables = qd::GetProcessTables();
  EXPECT_NE(tables.fonts, nullptr);
  EXPECT_NE(tables.section_formats, nullptr);
  EXPECT_NE(tables.header_footers, nullptr);
  EXPECT_NE(tables.objects, nullptr);
  qd::ShutdownModule();
  EXPECT_EQ(tables.fonts, nullptr);
  EXPECT_EQ(tables.section_formats, nullptr);
  EXPECT_EQ(tables.header_footers, nullptr);
  EXPECT_EQ(tables.objects, nullptr);
  EXPECT_FALSE(qd::GetModuleState().lock_initialised);
  qd::ShutdownModule();  // teardown tolerates a second run
}

// The field holds either a printer-name atom or a small number such as 1. Global string atoms
// start at 0xC000, so the two cannot be confused. Detach deletes a named atom and leaves 2 in the
// field; a 1 stays as it is, and the test's atom survives.
TEST_F(StartupValues, DetachDeletesANamedDefaultPrinterAtom) {
  struct Case {
    bool named_printer;
  };
  for (Case c : {Case{true}, Case{false}}) {
    ASSERT_TRUE(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
    ATOM atom = GlobalAddAtomW(u"Detach Test Printer");
    ASSERT_NE(atom, 0);
    qd::GetModuleState().default_formatting_device = c.named_printer ? atom : 1;
    EXPECT_TRUE(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr));
    EXPECT_EQ(GlobalFindAtomW(u"Detach Test Printer") == 0, c.named_printer);
    EXPECT_EQ(qd::GetModuleState().default_formatting_device, c.named_printer ? 2 : 1);
    // In this case the component did not touch the atom, so the test removes it itself.
    if (!c.named_printer) GlobalDeleteAtom(atom);
  }
}

// The part names come back in a block the caller owns, and the formula module is unloaded
// after every call.
class DocumentPartNames : public qdtest::ComponentTest {};

// Walks a list of zero-terminated names that ends with an empty one, stepping by length + 1:
// "Sheet1", "Sheet2" and the empty name give "Sheet1|Sheet2". An empty list gives an empty string.
std::u16string JoinNames(const WCHAR* list) {
  std::u16string joined;
  for (const WCHAR* p = list; *p; p += std::char_traits<char16_t>::length(p) + 1) {
    if (!joined.empty()) joined += u"|";
    joined += p;
  }
  return joined;
}

TEST_F(DocumentPartNames, ComeBackInABlockTheCallerFrees) {
  auto names = Export<PartNamesProc>("QDGetDocumentPartNames");
  ASSERT_NE(names, nullptr);
  struct Case {
    ULONG_PTR first;
    const char16_t* expected;
  };
  for (Case c : {Case{0, u"Sheet1|Sheet2"}, Case{1, u"Static"}}) {
    WCHAR* list = names(c.first, 0, 0);
    ASSERT_NE(list, nullptr);
    // GetModuleHandleW takes no load count, so asking does not itself keep the module loaded.
    EXPECT_EQ(GetModuleHandleW(u"qd34_xlx.dll"), nullptr) << "the formula module stays loaded";
    EXPECT_EQ(JoinNames(list), c.expected);  // readable after the module is gone
    // For a fixed block, handle and pointer are the same value, which is why the caller can pass
    // the pointer straight to GlobalFree. That call answers null on success.
    EXPECT_EQ(GlobalHandle(list), static_cast<HGLOBAL>(list)) << "not a fixed global block";
    EXPECT_EQ(GlobalFree(list), nullptr);
  }
}

TEST(DocumentPartNamesMissingModule, AnswerNull) {
  // The component's own folder decides where the formula module is looked for.
  HMODULE elsewhere = LoadLibraryW(u"elsewhere/qdtest_elsewhere.so");
  ASSERT_NE(elsewhere, nullptr);
  qd::SetModuleInstanceForTesting(elsewhere);
  EXPECT_EQ(QDGetDocumentPartNames(0, 0, 0), nullptr);
  // The override is withdrawn before the library is freed, so the component never keeps the handle
  // of an unloaded module.
  qd::SetModuleInstanceForTesting(nullptr);
  FreeLibrary(elsewhere);
}

}  // namespace
