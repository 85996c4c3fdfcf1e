// The tracked-change list keeps an index of itself (the merged order, the lengths an edit may
// have changed) so that a keystroke needs no pass over all changes. Two editors take the same
// seeded mix of typing, deleting, pasting, undoing, accepting and rejecting among many
// changes; one of them has the index switched off and passes over all entries every time. The
// host must see the same from both after every step: text, changes, ids, order and notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "edit/typing_fixture.h"
#include "fields/range_field_list.h"
#include "qdwin/windows.h"
#include "support/tracked_change_walk.h"

namespace qdtest {
namespace {

constexpr WPARAM kTrackedEdit = 0x8000000;
constexpr int kReadEvery = 25;

struct Seen {
  std::u16string text;
  std::vector<std::string> changes;  // kind, start, end, flags, id, user value, in list order
  std::vector<std::string> notices;  // code and value, in the order they came
};

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += part + " ";
  return out;
}

class TrackedChangeIndexTest : public TypingTest {
 protected:
  void SetUp() override {
    TypingTest::SetUp();
    // Tall enough for the whole text: a window of fixed size keeps the caret in what fits.
    MoveWindow(editor_, 10, 10, 800, 1000, FALSE);
    plain_ = Create(nullptr, {10, 10, 810, 1010}, 8);
    ASSERT_NE(plain_, nullptr);
    SetFocus(parent_);
  }
  void TearDown() override {
    if (plain_ != nullptr) DestroyWindow(plain_);
    TypingTest::TearDown();
  }

  // The plain editor's lists keep no index (set again: a new text makes new lists).
  void WholePasses() {
    WithInstance(plain_, [](qd::CEditorInstance* instance) {
      for (qd::RangeFieldList* list : instance->range_fields) list->whole_passes = true;
    });
  }
  // Sends the message to both editors (each with its own lParam); the answers must agree.
  void BothWith(UINT message, WPARAM wparam, LPARAM for_indexed, LPARAM for_plain, const char* what) {
    // Each takes the focus for the message, as keys need it.
    SetFocus(editor_);
    const LRESULT indexed = SendMessageW(editor_, message, wparam, for_indexed);
    SetFocus(plain_);
    WholePasses();
    const LRESULT plain = SendMessageW(plain_, message, wparam, for_plain);
    SetFocus(parent_);
    QdTestPump();
    EXPECT_EQ(indexed, plain) << what << " at step " << step_;
  }
  void Both(UINT message, WPARAM wparam, LPARAM lparam, const char* what) {
    BothWith(message, wparam, lparam, lparam, what);
  }
  // A record of its own for each: the answer may be written into it.
  void BothWithInfo(UINT message, WPARAM wparam, const RangeFieldInfo& info, const char* what) {
    RangeFieldInfo first = info;
    RangeFieldInfo second = info;
    BothWith(message, wparam, reinterpret_cast<LPARAM>(&first), reinterpret_cast<LPARAM>(&second), what);
  }
  void User(const char16_t* name) {
    const std::u16string names = std::u16string(name) + u'\0';
    Both(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(names.c_str()), "user");
  }
  void Tracking(bool on) { Both(QDM_SETBEHAVIOROPTIONS, 0, on ? 0x40 : 0x400, "tracking"); }
  void SelectBoth(int32_t caret, int32_t anchor) {
    INT pair[2] = {caret, anchor};
    Both(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair), "select");
  }
  void Key(WPARAM key) { Both(WM_KEYDOWN, key, 0, "key"); }
  void Char(char16_t c) { Both(WM_CHAR, c, 0, "char"); }

  Seen SeenBy(HWND window) {
    Seen seen;
    seen.text = DocumentOf(window);
    if (step_ % kReadEvery == 0) {
      // As a host reads them (the walk costs a pass per entry, so not after every step).
      ForEachTrackedChange(window, [&](const RangeFieldInfo& info) { seen.changes.push_back(Described(info)); });
    }
    // The entries themselves, of the changes and of the editable regions (a list that merges
    // at any depth too).
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      for (int kind : {qd::kTrackedChangeKind, 1}) {
        const qd::RangeFieldList& list = *instance->range_fields[kind];
        for (int i = 0; i < list.count; ++i) {
          const qd::RangeFieldEntry& entry = list.entries[i];
          std::ostringstream out;
          out << kind << ":" << entry.start << "-" << entry.end << ":" << std::hex << entry.flags << std::dec << "#"
              << entry.id << "u" << entry.user_value;
          seen.changes.push_back(out.str());
        }
      }
    });
    for (const HostEvent& event : Log().events) {
      if (event.message != WM_NOTIFY || event.record.hwndFrom != window) continue;
      seen.notices.push_back(std::to_string(event.code) + ":" + std::to_string(event.record.value));
    }
    return seen;
  }

  static std::string Described(const RangeFieldInfo& info) {
    std::ostringstream out;
    const int32_t start = info.start;
    const int32_t length = info.length;
    const uint16_t id = info.id;
    const int32_t user = info.user_value;
    out << start << "+" << length << ":" << std::hex << static_cast<uint16_t>(info.flags) << "#" << std::dec << id
        << "u" << user;
    return out.str();
  }

  // Both editors saw the same; the indexed list's own state holds.
  void Compare() {
    const Seen indexed = SeenBy(editor_);
    const Seen plain = SeenBy(plain_);
    Log().events.clear();
    ASSERT_EQ(indexed.text.size(), plain.text.size()) << "step " << step_;
    ASSERT_TRUE(indexed.text == plain.text) << "step " << step_;
    for (size_t i = 0; i < std::min(indexed.changes.size(), plain.changes.size()); ++i) {
      ASSERT_EQ(indexed.changes[i], plain.changes[i]) << "step " << step_ << " change " << i;
    }
    ASSERT_EQ(indexed.changes.size(), plain.changes.size()) << "step " << step_;
    ASSERT_EQ(Joined(indexed.notices), Joined(plain.notices)) << "step " << step_;
    WithInstance(plain_, [&](qd::CEditorInstance* instance) {
      EXPECT_FALSE(instance->range_fields[qd::kTrackedChangeKind]->fully_merged) << "step " << step_;
    });
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::RangeFieldList& list = *instance->range_fields[qd::kTrackedChangeKind];
      if (!list.fully_merged) return;
      ++merged_steps_;
      for (int i = 0; i < list.count; ++i) {
        const qd::RangeFieldEntry& entry = list.entries[i];
        ASSERT_LE(entry.end - entry.start, list.longest_bound) << "step " << step_ << " entry " << i;
        if (i > 0) {
          ASSERT_LE(list.entries[i - 1].start, entry.start) << "step " << step_ << " entry " << i;
        }
      }
    });
  }

  int32_t Length() { return static_cast<int32_t>(DocumentOf(editor_).size()); }
  int Changes() { return static_cast<int>(Send(QDM_GETRANGEFIELDCOUNT, 2, 0)); }
  uint16_t ChangeIdAt(int index) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 2;
    info.index = static_cast<DWORD>(index);
    info.request_flags = 4;
    (void)Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
    return info.id;
  }

  HWND plain_ = nullptr;
  int step_ = 0;
  int merged_steps_ = 0;
};

TEST_F(TrackedChangeIndexTest, ASeededMixOfEditsSeesTheSameAsWholePasses) {
  std::mt19937 random(20261228);
  auto below = [&](int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  std::u16string text;
  while (text.size() < 3000) text += u"lorem ipsum dolor sit amet ";
  Both(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), "text");
  Log().events.clear();
  User(u"Ann");
  Tracking(true);
  // Many changes, spread, from two authors.
  for (int i = 0; i < 300; ++i) {
    if (i % 50 == 0) User(i % 100 == 0 ? u"Ann" : u"Bob");
    const int32_t at = below(Length());
    SelectBoth(at, at);
    Char(u'a' + static_cast<char16_t>(i % 26));
  }
  Compare();
  ASSERT_GT(Changes(), 200);

  static const char16_t* const kPastes[] = {u"X", u"pasted", u"two words", u"a\rb"};
  for (step_ = 1; step_ <= 500; ++step_) {
    const int32_t length = Length();
    switch (below(22)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {  // typing on at the caret
        const int n = 1 + below(6);
        for (int k = 0; k < n; ++k) Char(u'k' + static_cast<char16_t>(k));
        break;
      }
      case 5:
      case 6: {  // typing elsewhere
        const int32_t at = below(length);
        SelectBoth(at, at);
        Char(u'z');
        break;
      }
      case 7:
        Key(VK_BACK);
        break;
      case 8:
        Key(VK_DELETE);
        break;
      case 9: {  // a selection deleted or typed over
        const int32_t at = below(length);
        SelectBoth(at, std::min(length, at + 1 + below(12)));
        if (below(2) == 0) {
          Key(VK_DELETE);
        } else {
          Char(u'T');
        }
        break;
      }
      case 10:
      case 11: {  // pasted over the selection or at the caret
        const int32_t at = below(length);
        SelectBoth(at, std::min(length, at + below(4)));
        const char16_t* paste = kPastes[below(4)];
        Both(QDM_REPLACESEL, kTrackedEdit, reinterpret_cast<LPARAM>(paste), "paste");
        break;
      }
      case 12:
      case 13:
        Both(QDM_UNDO, 0, 0, "undo");
        break;
      case 14:
      case 15: {  // accepting or rejecting one change
        const int count = Changes();
        if (count == 0) break;
        RangeFieldInfo info{};
        info.size = sizeof(info);
        info.kind = 2;
        info.id = ChangeIdAt(1 + below(count));
        BothWithInfo(QDM_ACCEPTCHANGE, static_cast<WPARAM>(below(2)), info, "accept");
        break;
      }
      case 16:
        User(below(2) == 0 ? u"Ann" : u"Bob");
        break;
      case 20: {  // a change's user value set, so that it may join a neighbour on the next merge
        const int count = Changes();
        if (count == 0) break;
        RangeFieldInfo info{};
        info.size = sizeof(info);
        info.kind = 2;
        info.id = ChangeIdAt(1 + below(count));
        info.user_value = below(2);
        info.color = 0x80000000;
        info.extra = 0xFFFFFFFF;
        BothWithInfo(QDM_SETRANGEFIELD, 0, info, "set");
        break;
      }
      case 19: {  // an editable region, which may join a neighbour of the same user value
        RangeFieldInfo info{};
        info.size = sizeof(info);
        info.kind = 1;
        const int32_t start = below(length - 1);
        info.start = start;
        info.length = std::min(length - start, 1 + below(20));
        info.user_value = below(2);
        BothWithInfo(QDM_ADDRANGEFIELD, 0, info, "region");
        break;
      }
      case 17:
        if (below(4) == 0) Tracking(below(3) != 0);
        break;
      default: {  // the caret moves
        const int32_t at = below(length);
        SelectBoth(at, at);
        break;
      }
    }
    Compare();
    if (HasFatalFailure()) return;
  }
  // The index was in force for most of the run, so the fast roads were taken.
  EXPECT_GT(merged_steps_, 200);
  EXPECT_GT(Changes(), 50);
}

// Changes that touch but differ in their user value stay apart; once a user value makes them
// alike, the next keystroke anywhere joins them, even one that only types on at another change.
TEST_F(TrackedChangeIndexTest, AUserValueMadeAlikeJoinsOnTheNextKeystroke) {
  const std::u16string text = u"abcdefghijklmnopqrstuvwxyz0123456789";
  Both(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), "text");
  Log().events.clear();
  User(u"Ann");
  Tracking(true);
  auto set_user_value = [&](int index, int value) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 2;
    info.id = ChangeIdAt(index);
    info.user_value = value;
    info.color = 0x80000000;
    info.extra = 0xFFFFFFFF;
    BothWithInfo(QDM_SETRANGEFIELD, 0, info, "set");
  };
  SelectBoth(5, 5);
  Char(u'A');
  set_user_value(1, 1);
  SelectBoth(6, 6);
  Char(u'B');  // touches the first change but has another user value
  SelectBoth(20, 20);
  Char(u'C');
  Compare();
  ASSERT_EQ(3, Changes());
  const uint16_t second = ChangeIdAt(2);
  set_user_value(2, 1);
  SelectBoth(21, 21);
  Char(u'D');  // typing on at the third change
  const Seen seen = SeenBy(editor_);
  Compare();
  EXPECT_EQ(2, Changes());
  const std::string gone = std::to_string(QDN_TRACKEDCHANGEDELETED) + ":" + std::to_string(second);
  EXPECT_NE(std::find(seen.notices.begin(), seen.notices.end(), gone), seen.notices.end()) << Joined(seen.notices);
}

}  // namespace
}  // namespace qdtest
