// The RTF module's password services as the component calls them: a stored form that does
// not give the password away, and a check that takes exactly the password it was made from.
#include <gtest/gtest.h>

#include <string>

#include "qdwin/kernel.h"

namespace {

using EncryptProc = HGLOBAL (*)(const char16_t*);
using VerifyProc = BOOL (*)(const char16_t*, const char16_t*);

// Each test loads the module anew, looks up its two exports by name and unloads it at the end.
// Stored turns the block that encrypt_ returns into a plain string, so the tests can compare, cut
// and alter stored forms before handing them to verify_.
class PasswordModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"qd34_rtf.dll");
    ASSERT_NE(module_, nullptr);
    // The step through void (*)() keeps compilers from warning about a cast between unlike
    // function types.
    encrypt_ = reinterpret_cast<EncryptProc>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "EncryptPassword")));
    verify_ = reinterpret_cast<VerifyProc>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "VerifyPassword")));
    ASSERT_NE(encrypt_, nullptr);
    ASSERT_NE(verify_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, so the module may still be null here.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  std::u16string Stored(const char16_t* password) {
    HGLOBAL block = encrypt_(password);
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return {};
    // The block belongs to the caller: its text is copied while locked, then the block is freed.
    // GlobalFree returns null on success.
    std::u16string text(static_cast<const char16_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
    return text;
  }

  HMODULE module_ = nullptr;
  EncryptProc encrypt_ = nullptr;
  VerifyProc verify_ = nullptr;
};

TEST_F(PasswordModule, TheStoredFormChecksOnlyItsOwnPassword) {
  const char16_t* password = u"Caf\u00e9 \U0001F511 pass";
  const std::u16string stored = Stored(password);
  EXPECT_EQ(stored.rfind(u"$scrypt$", 0), 0u);
  EXPECT_EQ(stored.find(u"Caf"), std::u16string::npos);
  EXPECT_NE(Stored(password), stored) << "a new salt every time";
  EXPECT_TRUE(verify_(password, stored.c_str()));
  // These differ from the password in the case of one letter, by a missing last character, by
  // being empty and by stopping after the first word.
  for (const char16_t* other : {u"caf\u00e9 \U0001F511 pass", u"Caf\u00e9 \U0001F511 pas", u"", u"Caf\u00e9"}) {
    EXPECT_FALSE(verify_(other, stored.c_str()));
  }
  const std::u16string empty = Stored(u"");
  EXPECT_TRUE(verify_(u"", empty.c_str()));
  EXPECT_FALSE(verify_(u" ", empty.c_str()));
}

TEST_F(PasswordModule, DamagedOrForgedFormsCheckNothing) {
  std::u16string stored = Stored(u"secret");
  std::u16string flipped = stored;
  // An 'A' becomes 'B' and anything else becomes 'A', so the text differs whatever the salt
  // produced.
  flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == u'A' ? u'B' : u'A';
  const std::u16string forms[] = {
      u"",
      u"secret",
      flipped,
      stored.substr(0, stored.size() - 4),
      u"$scrypt$ln=40,r=8,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",  // too costly
      u"$scrypt$ln=14,r=8,p=1$$",
  };
  for (const std::u16string& form : forms) EXPECT_FALSE(verify_(u"secret", form.c_str())) << std::string(form.begin(), form.end());
  EXPECT_FALSE(verify_(nullptr, stored.c_str()));
  EXPECT_FALSE(verify_(u"secret", nullptr));
  EXPECT_EQ(encrypt_(nullptr), nullptr);
}

}  // namespace
