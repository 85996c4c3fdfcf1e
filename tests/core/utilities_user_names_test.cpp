// The user-name helpers over a window's user-name list.
#include <gtest/gtest.h>

#include <cstring>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/save_string_pool.h"
#include "core/user_names.h"
#include "core/wide_string.h"

namespace {

// Sets up a zeroed editor instance whose user-name list is a pool owned by the fixture. The pool
// starts empty; tests that need names call Fill, which attaches the two entries. The tests then
// read entries by index and ask whether a name is the current user's, which is decided by the
// first entry.
class UserNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(static_cast<void*>(&instance_), 0, sizeof(instance_));
    instance_.user_names = &pool_;
  }
  void Fill() {
    pool_.entries = entries_;
    pool_.count = 2;
    pool_.capacity = 2;
  }
  WCHAR first_[6] = u"Alice";
  WCHAR second_[4] = u"Bob";
  // The second number is the value GetUserNameEntry returns: 3 for Alice, 1 for Bob.
  qd::PoolEntry entries_[2] = {{1, 3, first_}, {2, 1, second_}};
  qd::SaveStringPool pool_;
  qd::CEditorInstance instance_;
};

TEST_F(UserNames, EntryGivesNameAndValue) {
  Fill();
  qd::CWideString name;
  EXPECT_EQ(qd::GetUserNameEntry(&pool_, 0, name), 3);
  EXPECT_TRUE(name.EqualsText(u"Alice"));
  EXPECT_EQ(qd::GetUserNameEntry(&pool_, 1, name), 1);
  EXPECT_TRUE(name.EqualsText(u"Bob"));
}

TEST_F(UserNames, IndexBeyondTheListRaises15953) {
  Fill();
  // With two entries, 2 is the first index past the end; -1 checks the lower bound.
  for (int index : {2, 3, -1}) {
    qd::CWideString name;
    try {
      (void)qd::GetUserNameEntry(&pool_, index, name);
      ADD_FAILURE() << "index " << index << " did not raise";
    } catch (const qd::ErrorException& error) {
      EXPECT_EQ(error.code, 15953) << index;
    }
  }
}

TEST_F(UserNames, CurrentUserIsTheFirstName) {
  Fill();
  EXPECT_TRUE(qd::IsCurrentUserName(&instance_, u"Alice"));
  EXPECT_FALSE(qd::IsCurrentUserName(&instance_, u"Bob"));
  EXPECT_FALSE(qd::IsCurrentUserName(&instance_, u"alice")) << "names compare exactly";
  // Once a first name exists, null and empty text no longer match.
  EXPECT_FALSE(qd::IsCurrentUserName(&instance_, nullptr));
  EXPECT_FALSE(qd::IsCurrentUserName(&instance_, u""));
}

TEST_F(UserNames, EmptyListMatchesOnlyANoName) {
  EXPECT_TRUE(qd::IsCurrentUserName(&instance_, nullptr));
  EXPECT_TRUE(qd::IsCurrentUserName(&instance_, u""));
  EXPECT_FALSE(qd::IsCurrentUserName(&instance_, u"Alice"));
  // A missing list behaves like an empty one.
  instance_.user_names = nullptr;
  EXPECT_TRUE(qd::IsCurrentUserName(&instance_, nullptr));
}

}  // namespace
