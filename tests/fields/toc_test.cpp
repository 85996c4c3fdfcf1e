// Tables of contents driven as a host drives them: inserting from a settings record, the
// styles, targets and links of the table, refusals, and rebuilding a table by its id.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/record_initializers.h"
#include "edit/typing_fixture.h"
#include "format/paragraph_attributes.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// A test gives paragraphs structure levels, fills a settings record and sends it with Insert. It
// then reads the result back from several sides: the text by paragraphs, the style names, the
// range fields and the notices in the event log. Strings that the editor returns belong to the
// test, so a record filled by Field has to go through Second, which frees them.
class TocTest : public TypingTest {
 protected:
  // Gives the paragraph holding the position the structure level.
  void SetLevel(int32_t position, int level) {
    // The format message works on the paragraph at the caret, so the caret is moved and stays
    // there. Tests place it again before they insert a table.
    PlaceCaret(position);
    qd::ParagraphAttributes record;
    (void)qd::GetParagraphAttributes(nullptr, &record);
    record.structure_level = static_cast<int16_t>(level);
    ASSERT_NE(0, Send(QDM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&record)));
  }
  // "Intro" L1, "Scope" L2, "Body" L1.
  void MakeHeadings() {
    // The headings start at 0, 6 and 12, each line break counting as one position; SetLevel is
    // given these starts.
    SetText(u"Intro\nScope\nBody");
    SetLevel(0, 1);
    SetLevel(6, 2);
    SetLevel(12, 1);
  }
  static TocSettings Settings(int first, int last, int options, const WCHAR* title = nullptr) {
    TocSettings s{};
    s.size = sizeof(s);
    s.first_level = static_cast<WORD>(first);
    s.last_level = static_cast<WORD>(last);
    s.leader = 1;
    s.options = static_cast<WORD>(options);
    s.entry_flags = 1;
    s.percent = 60;
    // The title is allocated here and freed by Insert, so each record made with a title must be
    // passed to Insert once.
    s.title = title != nullptr ? SysAllocString(title) : nullptr;
    return s;
  }
  LRESULT Insert(TocSettings* s) {
    // The tests tell three answers apart: 2 for a table built, 1 when no heading lies in the
    // levels, and 0 when the table is refused.
    const LRESULT r = Send(QDM_INSERTTOC, 0, reinterpret_cast<LPARAM>(s));
    // The title is freed as soon as the message returns, while the id written into the record
    // stays readable. A later redo still builds the title, so it can't depend on this string.
    if (s->title != nullptr) SysFreeString(s->title);
    s->title = nullptr;
    return r;
  }
  std::vector<std::u16string> Paragraphs() {
    // Starts with one empty paragraph, so an empty document gives one entry, and a break at the
    // very end adds an empty last one.
    std::vector<std::u16string> out(1);
    for (char16_t c : Document()) {
      if (c == 10) {
        out.emplace_back();
      } else {
        out.back().push_back(c);
      }
    }
    return out;
  }
  // Paragraphs are numbered from 1 here but from 0 in the result of Paragraphs: StyleOf(1) belongs
  // to p[0].
  std::u16string StyleOf(int paragraph) {
    auto* name = reinterpret_cast<WCHAR*>(Send(QDM_GETPARASTYLENAME, static_cast<WPARAM>(paragraph)));
    std::u16string text = name != nullptr ? name : u"";
    if (name != nullptr) SysFreeString(name);
    return text;
  }
  // Looks an entry up by its index, counted from 1. A failed read is reported but doesn't stop the
  // test, and the record is returned as it stands.
  RangeFieldInfo Field(int kind, int index, int id = 0) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = static_cast<WORD>(kind);
    info.index = static_cast<DWORD>(index);
    info.id = static_cast<WORD>(id);
    info.request_flags = 1;
    info.extra = 0;
    EXPECT_EQ(1, Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info))) << kind << " " << index;
    return info;
  }
  std::u16string Second(RangeFieldInfo* info) {
    std::u16string s = info->second != nullptr ? info->second : u"";
    if (info->second != nullptr) SysFreeString(info->second);
    if (info->name != nullptr) SysFreeString(info->name);
    // Cleared so that a second call on the same record gives an empty string instead of freeing
    // twice.
    info->second = nullptr;
    info->name = nullptr;
    return s;
  }
  std::vector<std::u16string> Targets() {
    std::vector<std::u16string> names;
    const auto n = static_cast<int>(Send(QDM_GETRANGEFIELDCOUNT, QDRF_TARGET));
    for (int i = 1; i <= n; ++i) {
      RangeFieldInfo info = Field(QDRF_TARGET, i);
      names.push_back(Second(&info));
    }
    return names;
  }
  // Reads the whole log in order of arrival, so a test must clear the log just before the step
  // whose notices it wants.
  static std::vector<UINT> Values(UINT code) {
    std::vector<UINT> values;
    for (const HostEvent& e : Log().events) {
      if (e.message == WM_NOTIFY && e.code == code) values.push_back(e.record.value);
    }
    return values;
  }
};

TEST_F(TocTest, InsertListsTheHeadingsWithStylesTargetsAndLinks) {
  MakeHeadings();
  PlaceCaret(0);
  TocSettings s = Settings(1, 2, 7, u"Contents");
  Log().events.clear();
  EXPECT_EQ(2, Insert(&s));
  EXPECT_EQ(1, static_cast<int>(s.id));
  const std::vector<std::u16string> p = Paragraphs();
  // One title, three lines and the three headings themselves make seven paragraphs.
  ASSERT_GE(p.size(), 7u);
  EXPECT_EQ(u"Contents", p[0]);
  EXPECT_EQ(u"Intro\t1", p[1]);
  EXPECT_EQ(u"Scope\t1", p[2]);
  EXPECT_EQ(u"Body\t1", p[3]);
  EXPECT_EQ(u"Intro", p[4]);
  EXPECT_EQ(u"TOC_Title", StyleOf(1));
  EXPECT_EQ(u"TOC_Level1", StyleOf(2));
  EXPECT_EQ(u"TOC_Level2", StyleOf(3));
  EXPECT_EQ(u"TOC_Level1", StyleOf(4));
  // One target for each heading and none for the title; the numbers are 65536 plus 1, 2 and 3.
  EXPECT_EQ((std::vector<std::u16string>{u"TOC_65537", u"TOC_65538", u"TOC_65539"}), Targets());
  RangeFieldInfo toc = Field(QDRF_TOCFIELD, 1);
  // 459265 is 0x70201: options 7 in the upper word, last level 2 in the next byte and first level
  // 1 in the lowest, as given to Settings.
  EXPECT_EQ(459265u, static_cast<uint32_t>(toc.extra));
  EXPECT_EQ(1, static_cast<int>(toc.id));
  EXPECT_EQ(u"Contents", Second(&toc));
  EXPECT_EQ(std::vector<UINT>{1}, Values(QDN_TOCFIELDENTERED));
  // The lines are links to the targets.
  int fields = 0;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { fields = static_cast<int>(instance->field_count); });
  EXPECT_EQ(3, fields);
}

TEST_F(TocTest, RefusalsAndEmptyRanges) {
  MakeHeadings();
  PlaceCaret(0);
  TocSettings none = Settings(3, 3, 7);
  EXPECT_EQ(1, Insert(&none)) << "no heading in levels 3-3";
  EXPECT_EQ(u"Intro\nScope\nBody", Document());
  TocSettings s = Settings(1, 2, 2);
  ASSERT_EQ(2, Insert(&s));
  // Position 1 lies within the first line of the new table.
  PlaceCaret(1);
  TocSettings again = Settings(1, 2, 2);
  EXPECT_EQ(0, Insert(&again)) << "inside the table";
  EXPECT_EQ(0, Send(QDM_UPDATETOC, 9)) << "unknown id";
}

TEST_F(TocTest, InsertInTheMiddleSplitsTheParagraph) {
  MakeHeadings();
  PlaceCaret(2);
  TocSettings s = Settings(1, 1, 2);
  ASSERT_EQ(2, Insert(&s));
  const std::vector<std::u16string> p = Paragraphs();
  ASSERT_GE(p.size(), 4u);
  // The caret was behind "In", so the heading is split around the table. Its line still reads
  // "Intro" in full, and "Scope" is missing because only level 1 was asked for.
  EXPECT_EQ(u"In", p[0]);
  EXPECT_EQ(u"Intro 1", p[1]) << "page number after a space without option 4";
  EXPECT_EQ(u"Body 1", p[2]);
  EXPECT_EQ(u"tro", p[3]);
}

TEST_F(TocTest, UpdateRebuildsWithTheNewHeadingAndKeepsTheId) {
  MakeHeadings();
  PlaceCaret(0);
  TocSettings s = Settings(1, 2, 7);
  ASSERT_EQ(2, Insert(&s));
  // A new heading at the end.
  const auto length = static_cast<int32_t>(Send(QDM_GETDOCUMENTLENGTH, 0));
  PlaceCaret(length);
  (void)Send(WM_CHAR, 13, 0);
  Type(u"More");
  // The typed break takes position length, so "More" starts at length + 1 and length + 2 falls
  // inside it.
  SetLevel(length + 2, 1);
  Log().events.clear();
  EXPECT_EQ(2, Send(QDM_UPDATETOC, 1));
  const std::vector<std::u16string> p = Paragraphs();
  ASSERT_GE(p.size(), 5u);
  EXPECT_EQ(u"Intro\t1", p[0]);
  EXPECT_EQ(u"More\t1", p[3]) << testing::PrintToString(Document());
  RangeFieldInfo toc = Field(QDRF_TOCFIELD, 1);
  EXPECT_EQ(1, static_cast<int>(toc.id));
  (void)Second(&toc);
  // The three old headings keep their targets and only "More" gets a new one, numbered 4. Deleting
  // and making them all again would show up in the deletion notices checked below.
  EXPECT_EQ(4u, Targets().size());
  const std::vector<UINT> created = Values(QDN_TARGETCREATED);
  EXPECT_NE(created.end(), std::find(created.begin(), created.end(), 4u));
  EXPECT_TRUE(Values(QDN_TARGETDELETED).empty());
}

TEST_F(TocTest, ChangingTheLevelsOfTheFieldRebuildsTheTable) {
  MakeHeadings();
  PlaceCaret(0);
  TocSettings s = Settings(1, 2, 2);
  ASSERT_EQ(2, Insert(&s));
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = QDRF_TOCFIELD;
  info.id = 1;
  info.color = 0x80000000;
  info.user_value = -1;
  // Packed like the value read back after inserting: options 2, last level 1, first level 1.
  // Lowering the last level from 2 to 1 drops "Scope", so the third paragraph is already the
  // heading "Intro".
  info.extra = (2u << 16) | (1u << 8) | 1u;
  ASSERT_EQ(1, Send(QDM_SETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)));
  const std::vector<std::u16string> p = Paragraphs();
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(u"Intro 1", p[0]);
  EXPECT_EQ(u"Body 1", p[1]);
  EXPECT_EQ(u"Intro", p[2]);
}

TEST_F(TocTest, InsertingIsOneUndoStepAndRedoBuildsTheSameTable) {
  MakeHeadings();
  PlaceCaret(0);
  // Forgets the steps that made the headings, so that the single undo below can only take back the
  // table.
  Send(QDM_CLEARUNDO, 0);
  const std::u16string before = Document();
  TocSettings s = Settings(1, 2, 2, u"Contents");
  ASSERT_EQ(2, Insert(&s));
  // Kept for comparison with the redo, which has to build the table from what the undo step
  // stored, since Insert has already freed the title.
  const std::u16string built = Document();
  ASSERT_NE(built, before);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0) & 0xFFFF, 61);
  EXPECT_EQ(1, Send(QDM_UNDO, 0));
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(0, Send(QDM_GETRANGEFIELDCOUNT, QDRF_TOCFIELD));
  EXPECT_EQ(1, Send(QDM_REDO, 0));
  EXPECT_EQ(Document(), built) << "the kept settings, title included, build it again";
  EXPECT_EQ(1, Send(QDM_GETRANGEFIELDCOUNT, QDRF_TOCFIELD));
}

}  // namespace
}  // namespace qdtest
