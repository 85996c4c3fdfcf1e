// Changes to a field's data, name and properties, and typed insertions, are one undo step
// each: undo puts the old state back, redo the new one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fields/form_field_fixture.h"

namespace qdtest {
namespace {

#pragma pack(push, 1)
struct HostData {
  uint32_t unused;
  int32_t value;
  uint32_t size;
  const void* source;
  HGLOBAL data;
};
#pragma pack(pop)

class FieldDataUndoTest : public FormFieldTest {
 protected:
  // "ab" [drop-down "one" with the items one, two] "cd", or the drop-down alone.
  void DropDown(bool alone = false) {
    SetText(alone ? u"" : u"abcd");
    PlaceCaret(alone ? 0 : 2);
    const char16_t items[] = u"one\0two\0";
    ASSERT_EQ(1, InsertTyped(QDFT_DROPDOWN, 0, items, sizeof(items), u"one"));
  }
  std::u16string Name() {
    BSTR name = reinterpret_cast<BSTR>(Send(QDM_GETFIELDNAME, 1, 0));
    std::u16string text = name != nullptr ? std::u16string(name) : u"<none>";
    SysFreeString(name);
    return text;
  }
  // Every state a change can touch, as one string.
  std::u16string State() {
    std::u16string state = FieldText(1) + u"|" + Name() + u"|";
    const std::vector<unsigned char> bytes = TypeBytes(1);
    for (unsigned char b : bytes) state += static_cast<char16_t>(u'a' + b % 26);
    FieldProperties properties{};
    properties.size = sizeof(properties);
    Send(QDM_GETFIELDPROPERTIES, 1, reinterpret_cast<LPARAM>(&properties));
    state += u"|" + std::u16string(1, static_cast<char16_t>(u'0' + properties.color % 10)) +
             std::u16string(1, static_cast<char16_t>(u'0' + properties.percent % 10));
    HostData host{};
    Send(QDM_GETFIELDDATA, 1, reinterpret_cast<LPARAM>(&host));
    state += u"|" + std::u16string(1, static_cast<char16_t>(u'0' + host.value % 10));
    if (host.data != nullptr) {
      state += static_cast<char16_t>(*static_cast<const unsigned char*>(static_cast<void*>(host.data)));
      GlobalFree(host.data);
    }
    return state;
  }
};

struct DataChange {
  const char* name;
  std::function<LRESULT()> change;
};

TEST_F(FieldDataUndoTest, EachChangeIsUndoneAndRedone) {
  static const char16_t kNewItems[] = u"three\0four\0five\0";
  static const char kHostBytes[] = "Q";
  const DataChange changes[] = {
      {"type data", [this] { return SetTypeData(1, QDFT_DROPDOWN, 0, kNewItems, sizeof(kNewItems)); }},
      {"name", [this] { return Send(QDM_SETFIELDNAME, 1, reinterpret_cast<LPARAM>(u"Choice")); }},
      {"properties",
       [this] {
         FieldProperties p{};
         p.size = sizeof(p);
         p.color = 0x000007;
         p.percent = 33;
         p.request = 2 | 4;
         p.type = QDFT_DROPDOWN;
         p.type_size = sizeof(kNewItems);
         p.type_data = kNewItems;
         p.name = u"Picked";
         return Send(QDM_SETFIELDPROPERTIES, 1, reinterpret_cast<LPARAM>(&p));
       }},
      {"properties with every request",
       [this] {
         FieldProperties p{};
         p.size = sizeof(p);
         p.color = 0x80000000;
         p.request = 1 | 2 | 4;
         p.type = QDFT_DROPDOWN;
         p.type_size = sizeof(kNewItems);
         p.type_data = kNewItems;
         p.name = u"Everything";
         return Send(QDM_SETFIELDPROPERTIES, 1, reinterpret_cast<LPARAM>(&p));
       }},
      {"host data",
       [this] {
         HostData h{};
         h.value = 5;
         h.size = 1;
         h.source = kHostBytes;
         return Send(QDM_SETFIELDDATA, 1, reinterpret_cast<LPARAM>(&h));
       }},
  };
  // Alone, the field is the first run of the block the undo puts back.
  for (const bool alone : {false, true}) {
    for (const DataChange& c : changes) {
      SCOPED_TRACE(std::string(c.name) + (alone ? ", alone" : ""));
      DropDown(alone);
      // The name's own case starts without one: its undo must take the new name away again.
      if (std::string(c.name) != "name") {
        ASSERT_EQ(1, Send(QDM_SETFIELDNAME, 1, reinterpret_cast<LPARAM>(u"First")));
      }
      const std::u16string before = State();
      ASSERT_NE(0, c.change());
      const std::u16string after = State();
      ASSERT_NE(before, after);
      ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
      EXPECT_EQ(before, State());
      ASSERT_NE(0, Send(QDM_REDO, 0, 0));
      EXPECT_EQ(after, State());
      ExpectWholeDocument();
    }
  }
}

TEST_F(FieldDataUndoTest, ATypedFieldInsertionIsUndoneAndRedoneWithItsData) {
  SetText(u"xyz");
  PlaceCaret(2);
  const char16_t items[] = u"red\0green\0";
  ASSERT_EQ(1, InsertTyped(QDFT_DROPDOWN, 0, items, sizeof(items), u"green"));
  const std::vector<unsigned char> data = TypeBytes(1);
  ASSERT_FALSE(data.empty());
  ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"xyz", Document().substr(0, 3));
  EXPECT_EQ(0, Send(QDM_FIELDEXISTS, 1, 0));
  ASSERT_NE(0, Send(QDM_REDO, 0, 0));
  EXPECT_EQ(u"xygreenz", Document().substr(0, 8));
  EXPECT_EQ(data, TypeBytes(1)) << "the items came back from the kept copy";
  ExpectWholeDocument();
}

TEST_F(FieldDataUndoTest, SettingAFieldsTextKeepsTheCaretBehindItAtItsDistance) {
  SetText(u"abcd");
  PlaceCaret(2);
  ASSERT_EQ(1, Send(QDM_INSERTFIELD, 0, reinterpret_cast<LPARAM>(u"one")));  // "ab" [one] "cd"
  struct Case {
    int caret;
    const char16_t* text;
    int expected;
  };
  const Case cases[] = {
      {6, u"three", 8},  // behind the field: two more characters before it
      {7, u"t", 5},      // at the end of the document
      {4, u"t", 3},      // inside the part that is gone: the new end
      {3, u"three", 3},  // inside the part that stays
      {1, u"t", 1},      // before the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    (void)Send(QDM_SETFIELDTEXT, 1, reinterpret_cast<LPARAM>(u"one"));
    ASSERT_EQ(u"abonecd", Document().substr(0, 7));
    PlaceCaret(c.caret);
    ASSERT_EQ(2, Send(QDM_SETFIELDTEXT, 1, reinterpret_cast<LPARAM>(c.text)));
    DWORD start = 0, end = 0;
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(static_cast<DWORD>(c.expected), start);
    EXPECT_EQ(start, end);
  }
}

}  // namespace
}  // namespace qdtest
