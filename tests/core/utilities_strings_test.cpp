// The localised text loader: language roads, host modules, the host callback and the fallback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/editor_instance.h"
#include "core/localized_strings.h"
#include "core/module_state.h"
#include "qdwin/kernel.h"

namespace {

// Loads one known string through the different sources and compares the text that arrives. The
// fixture loads the core module and makes it the current module instance for the duration of a
// test, and Load wraps the call with a local buffer. The last argument of the loader is either a
// module or a callback, and language code 20000 selects the callback. Where a host source gives no
// text, the plain id of the core module answers.
constexpr UINT kReplacedId = 105;
constexpr const char16_t* kReplacedEnglish = u"%u occurrences replaced.";
// Found under id 1105, that is kReplacedId plus 1000.
constexpr const char16_t* kReplacedGerman = u"%u Stellen ersetzt.";

// Strings come from the component's own module, loaded as a host would load it.
class LocalizedStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = LoadLibraryW(u"qd34.dll");
    ASSERT_NE(core_, nullptr);
    saved_ = qd::GetModuleInstance();
    qd::SetModuleInstanceForTesting(core_);
  }
  void TearDown() override {
    // Restored before the library is released, so the module instance does not go on naming the
    // unloaded test module.
    qd::SetModuleInstanceForTesting(saved_);
    if (core_) FreeLibrary(core_);
  }
  // The capacity may be at most 64, the size of the local buffer. The returned length must equal
  // the number of characters before the terminator.
  std::u16string Load(UINT id, uint16_t language, HANDLE module_or_callback, int capacity = 64) {
    WCHAR buffer[64];
    int length = qd::LoadLocalizedString(id, buffer, capacity, language, module_or_callback);
    std::u16string text(buffer);
    EXPECT_EQ(length, static_cast<int>(text.size()));
    return text;
  }
  HMODULE core_ = nullptr;
  HINSTANCE saved_ = nullptr;
};

TEST_F(LocalizedStrings, GermanCodesLoadTheIdPlus1000) {
  struct Case {
    uint16_t language;
    const char16_t* expected;
  };
  // Codes 49, 41 and 43 take the German road; 33, 1 and 0 use the plain id.
  const Case cases[] = {{49, kReplacedGerman}, {41, kReplacedGerman}, {43, kReplacedGerman},
                        {33, kReplacedEnglish}, {1, kReplacedEnglish}, {0, kReplacedEnglish}};
  for (const Case& c : cases) EXPECT_EQ(Load(kReplacedId, c.language, nullptr), c.expected) << c.language;
}

TEST_F(LocalizedStrings, HostModuleKeepsTheIdAndFallsBackToThePlainId) {
  // A module without the string: the plain id of the core module answers, not the German one.
  HMODULE host_module = LoadLibraryW(u"qdsvggen.dll");
  ASSERT_NE(host_module, nullptr);
  EXPECT_EQ(Load(kReplacedId, 49, host_module), kReplacedEnglish);
  FreeLibrary(host_module);
}

TEST_F(LocalizedStrings, UnknownIdGivesAnEmptyText) { EXPECT_EQ(Load(9999, 49, nullptr), u""); }

// Capacity 6 includes the terminator, so five characters remain.
TEST_F(LocalizedStrings, TruncatesToTheCapacity) { EXPECT_EQ(Load(kReplacedId, 33, nullptr, 6), u"%u oc"); }

// The callback has no context parameter, so request and answer travel through globals. They
// outlive a test, so each callback test sets g_answer before loading.
UINT g_request = 0;
const char16_t* g_answer = nullptr;

INT RecordingCallback(UINT request, WCHAR* buffer) {
  g_request = request;
  EXPECT_EQ(buffer[0], 0) << "the buffer is cleared before the callback";
  if (g_answer) std::memcpy(buffer, g_answer, (std::char_traits<char16_t>::length(g_answer) + 1) * sizeof(WCHAR));
  // Answers 1 even when it wrote nothing; the fallback in the empty-answer test therefore depends
  // on the buffer staying empty, not on this result.
  return 1;
}

HANDLE CallbackHandle() { return reinterpret_cast<HANDLE>(&RecordingCallback); }

TEST_F(LocalizedStrings, CallbackLanguageAsksTheHost) {
  g_request = 0;
  g_answer = u"From the host";
  EXPECT_EQ(Load(kReplacedId, 20000, CallbackHandle(), 40), u"From the host");
  // The capacity sits in the high word and the id in the low word: 40 and 105 give 0x00280069.
  EXPECT_EQ(g_request, (40u << 16) | kReplacedId);
}

TEST_F(LocalizedStrings, EmptyCallbackAnswerFallsBackToThePlainId) {
  g_answer = nullptr;
  EXPECT_EQ(Load(kReplacedId, 20000, CallbackHandle()), kReplacedEnglish);
  EXPECT_EQ(Load(kReplacedId, 20000, nullptr), kReplacedEnglish) << "no callback at all";
}

TEST_F(LocalizedStrings, InstanceStringUsesTheWindowsLanguage) {
  qd::CEditorInstance instance;
  std::memset(static_cast<void*>(&instance), 0, sizeof(instance));
  // The language comes from the instance here, not from an argument, so 49 must lead to the German
  // text.
  instance.language_code = 49;
  WCHAR buffer[64];
  EXPECT_GT(qd::LoadInstanceString(&instance, kReplacedId, buffer, 64), 0);
  EXPECT_EQ(std::u16string(buffer), kReplacedGerman);
}

TEST_F(LocalizedStrings, AddModuleReferenceTakesItsOwnReference) {
  EXPECT_EQ(qd::AddModuleReference(CallbackHandle(), 20000), CallbackHandle()) << "a callback is not a module";
  EXPECT_EQ(qd::AddModuleReference(nullptr, 49), nullptr);
  HMODULE module = LoadLibraryW(u"qdsvggen.dll");
  ASSERT_NE(module, nullptr);
  HANDLE reference = qd::AddModuleReference(module, 49);
  ASSERT_NE(reference, nullptr);
  // Drops the reference taken by LoadLibraryW; the one from AddModuleReference remains and is
  // released at the end.
  FreeLibrary(module);
  // The window's reference keeps the module loaded after the host let go of its own.
  EXPECT_NE(GetProcAddress(static_cast<HMODULE>(reference), "SVG_GetVersion"), nullptr);
  FreeLibrary(static_cast<HMODULE>(reference));
}

}  // namespace
