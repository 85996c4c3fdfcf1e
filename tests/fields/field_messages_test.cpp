// The text-field messages driven as a host drives them: inserting at the caret, where a
// field lies, its attribute word, type data, walking the fields and deleting them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "edit/typing_fixture.h"
#include "fields/text_field_access.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// Sends the text-field messages to a live editor and checks the answers, the text, the caret and
// the notices the host gets. The helpers fill the packed records for inserting a field and for
// reading or setting its type data; reading also leaves the message's answer in last_typed_. A new
// field takes the lowest free id in these tests, so the literal ids depend on the order of the
// insertions. Text is always set before the caret is placed, and the caret decides where a field
// goes.
class FieldMessagesTest : public TypingTest {
 protected:
  LRESULT Insert(WPARAM flags, const char16_t* text) {
    return Send(QDM_INSERTFIELD, flags, reinterpret_cast<LPARAM>(text));
  }
  // The size counts bytes, not characters. A window other than the editor can be passed, which the
  // page-number test needs for its header.
  LRESULT InsertTyped(uint8_t type, uint32_t value, const void* data, uint32_t size, const char16_t* text = nullptr,
                      HWND window = nullptr) {
    InsertFieldRequest request{};
    request.size = sizeof(request);
    request.text = text;
    request.type = type;
    request.value = value;
    request.data = data;
    request.data_size = size;
    return SendMessageW(window != nullptr ? window : editor_, QDM_INSERTTYPEDFIELD, 0,
                        reinterpret_cast<LPARAM>(&request));
  }
  // With request 0 the record comes back with a block of its own, which the caller frees with
  // GlobalFree. The answer of the message is kept in last_typed_, since the return value is the
  // record itself.
  qd::FieldTypeData TypeData(uint16_t id, uint16_t request = 0, HWND window = nullptr) {
    qd::FieldTypeData record{};
    record.request_flags = request;
    last_typed_ = SendMessageW(window != nullptr ? window : editor_, QDM_GETFIELDTYPEDATA, id,
                               reinterpret_cast<LPARAM>(&record));
    return record;
  }
  LRESULT SetTypeData(uint16_t id, uint8_t type, uint32_t value, const void* data = nullptr, uint32_t size = 0) {
    qd::FieldTypeData record{};
    record.field_type = type;
    record.type_value = value;
    record.source = data;
    record.data_size = size;
    return Send(QDM_SETFIELDTYPEDATA, id, reinterpret_cast<LPARAM>(&record));
  }
  // The record is packed: its pointer is read through a copy.
  static void* DataOf(const qd::FieldTypeData& record) {
    void* data = nullptr;
    std::memcpy(&data, reinterpret_cast<const char*>(&record) + offsetof(qd::FieldTypeData, data), sizeof(data));
    return data;
  }
  // The low 16 bits of the last reported error (the public form spreads them).
  DWORD LastError() {
    const DWORD e = TakeError();
    // Joins three groups of bits: bits 0 to 5 stay, bits 8 to 13 move to 6 to 11, and bits 24 to
    // 27 move to 12 to 15. A reported 0x0A00030F gives 0x0F | 0x03 << 6 | 0xA << 12 = 0xA0CF.
    return (e & 0x3F) | ((e >> 8) & 0x3F) << 6 | ((e >> 24) & 0xF) << 12;
  }
  LRESULT last_typed_ = 0;
};

TEST_F(FieldMessagesTest, InsertedFieldLiesWhereItWasInsertedAndTypingStaysOutside) {
  SetText(u"xyz");
  PlaceCaret(2);
  const LRESULT id = Insert(0x100, u"abc");
  EXPECT_EQ(1, id);
  EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_FIELDCREATED));
  EXPECT_EQ(u"xyabcz", Document().substr(0, 6));
  // Without a buffer the answer packs both ends, the last character in the high word and the first
  // in the low word, counted from 1: "abc" behind "xy" covers 3 to 5.
  EXPECT_EQ((5 << 16) | 3, Send(QDM_GETFIELDPOSITION, 1, 0));
  INT ends[2] = {};
  EXPECT_EQ(1, Send(QDM_GETFIELDPOSITION, 1, reinterpret_cast<LPARAM>(ends)));
  EXPECT_EQ(3, ends[0]);
  EXPECT_EQ(5, ends[1]);
  EXPECT_EQ(5, Caret());
  Type(u"Q");
  EXPECT_EQ(u"xyabcQz", Document().substr(0, 7));
  // The caret stood right behind the field, so a Q taken into it would have moved its end to 6.
  EXPECT_EQ((5 << 16) | 3, Send(QDM_GETFIELDPOSITION, 1, 0));
  std::u16string text(8, u'\0');
  EXPECT_EQ(1, Send(QDM_GETFIELDTEXT, 1, reinterpret_cast<LPARAM>(text.data())));
  EXPECT_EQ(u"abc", std::u16string(text.c_str()));
  EXPECT_EQ(1, Send(QDM_FIELDEXISTS, 1, 0));
  EXPECT_EQ(0, Send(QDM_FIELDEXISTS, 2, 0));
  ExpectWholeDocument();
}

TEST_F(FieldMessagesTest, NoFieldIsInsertedInsideAnother) {
  SetText(u"xyz");
  PlaceCaret(1);
  ASSERT_EQ(1, Insert(0x10, u"ab"));
  // Offset 2 lies between the "a" and the "b" of the field, so the insertion must answer 0 and
  // leave the text alone.
  PlaceCaret(2);
  EXPECT_EQ(0, Insert(0, u"cd"));
  EXPECT_EQ(u"xabyz", Document().substr(0, 5));
}

TEST_F(FieldMessagesTest, DropDownWithoutTextHoldsThePlaceholderAndDeletingTakesIt) {
  SetText(u"xyz");
  PlaceCaret(1);
  const char16_t items[] = u"one\0two\0";
  const LRESULT id = InsertTyped(QDFT_DROPDOWN, 0, items, sizeof(items));
  ASSERT_EQ(1, id);
  // With no text given, the field still needs a character to cover: U+0002 stands in the document,
  // and the caret goes behind it.
  EXPECT_EQ(std::u16string(u"x\u0002yz"), Document().substr(0, 4));
  EXPECT_EQ(2, Caret());
  EXPECT_EQ(0, Send(QDM_GETCURRENTFIELD, 0, 0));
  const qd::FieldTypeData data = TypeData(1);
  EXPECT_EQ(1, last_typed_);
  EXPECT_EQ(QDFT_DROPDOWN, int{data.field_type});
  EXPECT_EQ(sizeof(items), size_t{data.data_size});
  ASSERT_NE(nullptr, DataOf(data));
  EXPECT_EQ(0, std::memcmp(DataOf(data), items, sizeof(items)));
  GlobalFree(DataOf(data));
  // The answer tells what happened to the text: 2 when it went with the field, as here, and 1 when
  // only the field went, as in the next test with mode 2.
  EXPECT_EQ(2, Send(QDM_DELETEFIELD, 1, 0));
  EXPECT_EQ(u"xyz", Document().substr(0, 3));
  EXPECT_EQ(0, Send(QDM_FIELDEXISTS, 1, 0));
  ExpectWholeDocument();
}

TEST_F(FieldMessagesTest, DeletingAFieldKeepsItsTextOrTakesIt) {
  SetText(u"xyz");
  PlaceCaret(1);
  ASSERT_EQ(1, Insert(0, u"ab"));
  EXPECT_EQ(1, Send(QDM_DELETEFIELD, 1, 2));
  EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_FIELDDELETED));
  EXPECT_EQ(u"xabyz", Document().substr(0, 5));
  EXPECT_EQ(0, Send(QDM_FIELDEXISTS, 1, 0));
  // The id is already free, so a second deletion finds nothing and answers 0.
  EXPECT_EQ(0, Send(QDM_DELETEFIELD, 1, 0));
  PlaceCaret(5);
  ASSERT_EQ(1, Insert(0, u"cd"));  // the freed id is taken again
  EXPECT_EQ(2, Send(QDM_DELETEFIELD, 1, 1));
  EXPECT_EQ(u"xabyz", Document().substr(0, 5));
  ExpectWholeDocument();
}

TEST_F(FieldMessagesTest, TypeDataRulesAndErrors) {
  SetText(u"xyz");
  PlaceCaret(1);
  EXPECT_EQ(0, InsertTyped(QDFT_CHECKBOX, 0, nullptr, 0, u"a"));
  EXPECT_EQ(0xA0CFu, LastError());
  EXPECT_EQ(u"xyz", Document().substr(0, 3));  // refused before anything changed
  PlaceCaret(3);
  // The same type is refused in the main text but accepted in a header window, as the next test
  // shows.
  EXPECT_EQ(0, InsertTyped(QDFT_PAGENUMBER, 0, nullptr, 0, u"1"));
  EXPECT_EQ(0xA785u, LastError());
  // Getting id 1 also shows that neither refused insertion used up an id.
  ASSERT_EQ(1, Insert(0, u"ab"));  // a field without type
  EXPECT_EQ(0, SetTypeData(1, QDFT_NUMBERED, 7));
  EXPECT_EQ(0xA784u, LastError());
  EXPECT_EQ(0, SetTypeData(1, QDFT_CHECKBOX, 0));
  EXPECT_EQ(0xA0CFu, LastError());
  const char16_t link[] = u"http://a";
  EXPECT_EQ(1, SetTypeData(1, QDFT_HYPERLINK, 0, link, sizeof(link)));
  const qd::FieldTypeData data = TypeData(1);
  EXPECT_EQ(QDFT_HYPERLINK, int{data.field_type});
  ASSERT_NE(nullptr, DataOf(data));
  EXPECT_EQ(std::u16string(link), std::u16string(static_cast<const char16_t*>(DataOf(data))));
  GlobalFree(DataOf(data));
  qd::FieldTypeData named{};
  named.field_type = 4;
  EXPECT_EQ(0, Send(QDM_SETFIELDTYPEDATA, 0, reinterpret_cast<LPARAM>(&named)));
  EXPECT_EQ(0xA78Bu, LastError());
}

TEST_F(FieldMessagesTest, PageNumberFieldsStoreTheirNormalisedValueInAHeaderWindow) {
  HWND header = Create(nullptr, {10, 10, 410, 110}, 32778);
  ASSERT_NE(nullptr, header);
  SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"p"));
  // Both ends at 1 give an empty selection behind the "p". It is set again before the second
  // insertion, which therefore lands in front of the first field.
  INT end[2] = {1, 1};
  SendMessageW(header, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  ASSERT_EQ(1, InsertTyped(QDFT_PAGENUMBER, 0, nullptr, 0, u"1", header));
  // The value 0 passed in is not stored as it is: the field reads back 0x00030001. For the page
  // count below, the high word 5 is kept and the low word 7 is cleared.
  EXPECT_EQ(0x00030001u, uint32_t{TypeData(1, 0, header).type_value});
  SendMessageW(header, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  ASSERT_EQ(2, InsertTyped(QDFT_PAGECOUNT, 0x00050007, nullptr, 0, u"9", header));
  EXPECT_EQ(0x00050000u, uint32_t{TypeData(2, 0, header).type_value});
  DestroyWindow(header);
}

TEST_F(FieldMessagesTest, AttributeWordsSetWinsExceptForHighlight) {
  SetText(u"xyz");
  PlaceCaret(1);
  ASSERT_EQ(1, Insert(0, u"ab"));
  struct Case {
    uint32_t word;
    uint32_t expect_bits;  // of the answer's low word
    uint32_t expect_clear;
  };
  // The rows run on one field without a reset, so their order matters: 0x4000 clears the 0x0002
  // set by the row before it, and the last row clears the 0x0008 set just above. When a word holds
  // both bits of a pair, 0x0001 beats 0x8000, but 0x1000 beats 0x0008.
  const Case cases[] = {
      {0x0008 | 0x1000, 0x1000, 0x0008},  // highlight stays clear
      {0x0001 | 0x8000, 0x0001, 0x8000},  // own-deletion set
      {0x0002, 0x0002, 0x4000},
      {0x4000, 0x4000, 0x0002},
      {0x0008, 0x0008, 0x1000},
      {0x00020000, 0x00020000, 0x0008},  // always highlighted clears 0x08
  };
  for (const Case& c : cases) {
    ASSERT_EQ(1, Send(QDM_SETFIELDATTRIBUTES, 1, static_cast<LPARAM>(c.word)));
    const auto word = static_cast<uint32_t>(Send(QDM_GETFIELDATTRIBUTES, 1, 0));
    EXPECT_EQ(c.expect_bits, word & c.expect_bits) << std::hex << c.word;
    EXPECT_EQ(0u, word & c.expect_clear) << std::hex << c.word;
  }
  EXPECT_EQ(0, Send(QDM_GETFIELDATTRIBUTES, 0, 0));
}

TEST_F(FieldMessagesTest, WalkingFieldsByFilterAndIndex) {
  SetText(u"abcdefgh\nijkl");
  PlaceCaret(1);
  ASSERT_EQ(1, Insert(0, u"L"));  // a field without type
  PlaceCaret(4);
  ASSERT_EQ(2, InsertTyped(QDFT_CHECKBOX, 0x26102612, nullptr, 0, u"\u2610"));
  PlaceCaret(7);
  ASSERT_EQ(3, InsertTyped(QDFT_CHECKBOX, 0x26102612, nullptr, 0, u"\u2610"));
  // The text is now "aLbc☐de☐fgh" in its first paragraph, so offset 9 lies between "f" and "g".
  PlaceCaret(9);
  ASSERT_EQ(4, Insert(0, u"a\nb"));  // over a paragraph mark
  EXPECT_EQ(2, Send(QDM_GETNEXTFIELD, 0, 0x40000));
  EXPECT_EQ(3, Send(QDM_GETNEXTFIELD, 2, 0x40000));
  EXPECT_EQ(0, Send(QDM_GETNEXTFIELD, 3, 0x40000));
  // Adding 0x100 to the filter puts 14 in the high word beside the id 2.
  EXPECT_EQ((14 << 16) | 2, Send(QDM_GETNEXTFIELD, 0, 0x40100));
  // The flag 0x10 walks backwards: nothing comes before the start, and field 2 comes before field
  // 3.
  EXPECT_EQ(0, Send(QDM_GETNEXTFIELD, 0, 0x10));
  EXPECT_EQ(2, Send(QDM_GETNEXTFIELD, 3, 0x10));
  EXPECT_EQ(4, Send(QDM_GETNEXTFIELD, 3, 0));
  // Indexes count from 1, so 0 and 5 find nothing among four fields. With a filter only matching
  // fields are counted: the second check box is field 3.
  EXPECT_EQ(0, Send(QDM_GETFIELDBYINDEX, 0, 0));
  EXPECT_EQ(4, Send(QDM_GETFIELDBYINDEX, 4, 0));
  EXPECT_EQ(0, Send(QDM_GETFIELDBYINDEX, 5, 0));
  EXPECT_EQ(3, Send(QDM_GETFIELDBYINDEX, 2, 0x40000));
  // Field 4 reaches over a paragraph mark and so lies in two paragraphs, yet it counts once.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { EXPECT_EQ(4, instance->field_count); });
}

TEST_F(FieldMessagesTest, CheckBoxesToggleToCheckedFromAnythingButChecked) {
  const std::u16string shown[] = {u"\u2610", u"x", u"\u2612"};
  for (const std::u16string& before : shown) {
    SetText(u"ab");
    PlaceCaret(1);
    // The value holds both characters, the checked one (0x2612) in the low word and the unchecked
    // one (0x2610) in the high word. The "x" is neither, so toggling it must give the checked one.
    ASSERT_EQ(1, InsertTyped(QDFT_CHECKBOX, 0x2612 | 0x2610 << 16, nullptr, 0, before.c_str()));
    // Forgets the notices of the insertion, so the list below holds only those of the toggle.
    Log() = HostLog{};
    EXPECT_EQ(1, Send(QDM_TOGGLECHECKBOX, 1, 0));
    const char16_t expected = before == u"\u2612" ? u'\u2610' : u'\u2612';
    EXPECT_EQ(expected, Document()[1]);
    std::vector<UINT> codes;
    for (const HostEvent& e : Log().events) {
      if (e.message == WM_NOTIFY && (e.code == QDN_CHECKBOXCHANGED || e.code == QDN_CONTENTCHANGED)) codes.push_back(e.code);
    }
    // Comparing the whole list checks the order as well as the number: the check box notice comes
    // first, then the content notice, once each.
    EXPECT_EQ((std::vector<UINT>{QDN_CHECKBOXCHANGED, QDN_CONTENTCHANGED}), codes);
  }
  PlaceCaret(0);
  ASSERT_EQ(2, Send(QDM_INSERTFIELD, 0, reinterpret_cast<LPARAM>(u"t")));
  // Field 2 is a plain field, so the toggle is refused.
  EXPECT_EQ(0, Send(QDM_TOGGLECHECKBOX, 2, 0));
}

TEST_F(FieldMessagesTest, ACheckBoxToggleIsUndone) {
  SetText(u"ab");
  PlaceCaret(1);
  ASSERT_EQ(1, InsertTyped(QDFT_CHECKBOX, 0x2612 | 0x2610 << 16, nullptr, 0, u"\u2610"));
  ASSERT_EQ(1, Send(QDM_TOGGLECHECKBOX, 1, 0));
  ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u'\u2610', Document()[1]);
  // The undo takes back the character only; the field around it must survive.
  EXPECT_EQ(1, Send(QDM_FIELDEXISTS, 1, 0));
}

TEST_F(FieldMessagesTest, HostDataIsStoredCopiedAndRemoved) {
  SetText(u"ab");
  PlaceCaret(1);
  ASSERT_EQ(1, Send(QDM_INSERTFIELD, 0, reinterpret_cast<LPARAM>(u"F")));
  // The record is packed, 28 bytes without padding: the value at 4, the size at 8, the source
  // pointer at 12 and the returned handle at 20. Both pointers take 8 bytes and lie off their
  // natural alignment, hence the memcpy calls.
  unsigned char record[28] = {};
  const uint32_t value = 42, size = 3;
  const char data[3] = {'h', 'o', 's'};
  const void* source = data;
  std::memcpy(record + 4, &value, 4);
  std::memcpy(record + 8, &size, 4);
  std::memcpy(record + 12, &source, 8);
  EXPECT_EQ(1, Send(QDM_SETFIELDDATA, 1, reinterpret_cast<LPARAM>(record)));
  unsigned char answer[28] = {};
  ASSERT_EQ(1, Send(QDM_GETFIELDDATA, 1, reinterpret_cast<LPARAM>(answer)));
  uint32_t got_value = 0, got_size = 0;
  HGLOBAL copy = nullptr;
  std::memcpy(&got_value, answer + 4, 4);
  std::memcpy(&got_size, answer + 8, 4);
  std::memcpy(&copy, answer + 20, 8);
  EXPECT_EQ(42u, got_value);
  EXPECT_EQ(3u, got_size);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(0, std::memcmp(copy, data, 3));
  // The block is the caller's own copy and must be freed here.
  GlobalFree(copy);
  // A record of zeros takes the stored data away. Reading then still answers 1, with value 0,
  // because the field exists; only an unknown id such as 2 answers 0.
  std::memset(record, 0, sizeof(record));
  EXPECT_EQ(1, Send(QDM_SETFIELDDATA, 1, reinterpret_cast<LPARAM>(record)));
  std::memset(answer, 0, sizeof(answer));
  EXPECT_EQ(1, Send(QDM_GETFIELDDATA, 1, reinterpret_cast<LPARAM>(answer)));  // exists without data
  std::memcpy(&got_value, answer + 4, 4);
  EXPECT_EQ(0u, got_value);
  EXPECT_EQ(0, Send(QDM_GETFIELDDATA, 2, reinterpret_cast<LPARAM>(answer)));
}

}  // namespace
}  // namespace qdtest
