// Host settings and selection queries driven through messages: the character format of the
// selection, user names, the resource language, protection, the colour dialog, the area
// cursors and what a reset does to the style sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/area_cursors.h"
#include "core/save_string_pool.h"
#include "format/style_sheet.h"
#include "qd34.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// Sets formatting, names, texts, protection and styles through messages and reads them back,
// partly by message and partly from the instance behind the window. Every fixture test starts with
// a fresh window holding "abcdef". Within a test the steps build on one another: a selection or
// protection state left by one message is the precondition of the next, so reordering them changes
// the expected results. Tests that count notifications empty the event log just before the step
// they measure.
class HostSettingsRoad : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    window_ = Create();
    // A fatal failure here skips the test body, but TearDown still runs, hence its check for a
    // null window.
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(Send(WM_SETTEXT, 0, u"abcdef"), 1);
  }
  void TearDown() override {
    // The window goes before the base fixture is torn down, so that whatever it sends while
    // closing still finds the fixture in place.
    if (window_ != nullptr) DestroyWindow(window_);
    EditorTest::TearDown();
  }

  // Two overloads take pointers and integers. A literal 0 as third argument would fit both and be
  // ambiguous, so callers write LPARAM{0} when they mean a null lParam.
  LRESULT Send(UINT message, WPARAM wparam, const void* lparam) {
    return SendMessageW(window_, message, wparam, reinterpret_cast<LPARAM>(lparam));
  }
  LRESULT Send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) { return SendMessageW(window_, message, wparam, lparam); }
  void Select(INT from, INT to) {
    // With wParam 1 the selection is passed as a pointer to two values, the end first: Select(0,
    // 2) sends {2, 0}.
    const INT pair[2] = {to, from};
    Send(QDM_SETSEL, 1, pair);
  }
  uint32_t Behaviour() {
    uint32_t bits = 0;
    // Reads the live option bits. The protection tests mask them with 0x9, where 0x1 is read-only
    // and 0x8 is protected.
    WithInstance(window_, [&](qd::CEditorInstance* instance) { bits = instance->behaviour_options; });
    return bits;
  }

  HWND window_ = nullptr;
};

// ---- the character format of the selection ----

TEST_F(HostSettingsRoad, BaselineOfTheSelection) {
  struct Case {
    const char* what;
    // Each pair is the wParam and lParam of one baseline message: 2 for none, 4 for raised, 8 for
    // lowered, with the amount in twips, so 200 is 10 points.
    std::vector<std::pair<WPARAM, LPARAM>> shifts;  // applied to "ab", "cd", "ef"
    // The kind is in the low word and the amount in the high word. If only the amounts differ, the
    // kind stays and the amount is 0; if the kinds differ, the answer is 1 with 0x8000 as the
    // amount.
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"none", {{2, 0}, {2, 0}, {2, 0}}, 2},
      {"raised by 10 points", {{4, 200}, {4, 200}, {4, 200}}, 4 | (200u << 16)},
      {"lowered", {{8, 100}, {8, 100}, {8, 100}}, 8 | (100u << 16)},
      {"raised by the largest amount", {{4, 960}, {4, 960}, {4, 960}}, 4 | (960u << 16)},
      {"raised by different amounts", {{4, 200}, {4, 100}, {4, 200}}, 4},
      {"lowered by different amounts", {{8, 200}, {8, 100}, {8, 100}}, 8},
      {"raised and lowered", {{4, 200}, {8, 100}, {2, 0}}, 1 | (0x8000u << 16)},
  };
  // The cases share one window. That works because each case sets all three pieces and so
  // overwrites what the case before it left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int piece = 0; piece < 3; ++piece) {
      // Piece 1 selects positions 2 to 4, the letters "cd".
      Select(2 * piece, 2 * piece + 2);
      Send(QDM_SETBASELINE, c.shifts[piece].first, c.shifts[piece].second);
    }
    Select(0, 6);
    EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETBASELINE)), c.expected);
  }
  // Relies on the last case, which left "ab" raised by 200. The other pieces are lowered and
  // plain, so including them would give the mixed answer.
  Select(0, 2);
  EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETBASELINE)), 4 | (200u << 16)) << "only the selected runs count";
}

TEST_F(HostSettingsRoad, TextAndBackgroundColoursWithTheirStates) {
  Select(0, 6);
  // Element 0 receives the text colour and element 1 the background. The sevens reveal an element
  // that was not written.
  uint32_t colors[2] = {7, 7};
  EXPECT_EQ(Send(QDM_GETTEXTCOLORS, 0, colors), 1) << "automatic text";
  EXPECT_EQ(colors[0], GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(colors[1], 7u) << "wParam 0 asks for the text colour only";
  EXPECT_EQ(Send(QDM_GETTEXTCOLORS, 1, colors), 1 | 0x100000) << "the background of the text beneath";
  EXPECT_EQ(colors[1], GetSysColor(COLOR_WINDOW)) << "the control's back colour is automatic";
  // Changing the control's back colour alters the reported background but not the state, because
  // the text still has no background of its own.
  Send(QDM_SETBACKCOLOR, 0, 0x123456);
  EXPECT_EQ(Send(QDM_GETTEXTCOLORS, 1, colors), 1 | 0x100000);
  EXPECT_EQ(colors[1], 0x123456u);

  const uint32_t own[2] = {0x0000FF, 0x00FF00};
  // Bit 0x02 applies the first colour to the text and 0x08 the second to the background. The state
  // changes accordingly from 1 to 2 for the text and from 0x100000 to 0x80000 for the background.
  Send(QDM_SETCHARCOLORS, 0x02 | 0x08, own);
  EXPECT_EQ(Send(QDM_GETTEXTCOLORS, 1, colors), 2 | 0x80000);
  EXPECT_EQ(colors[0], 0x0000FFu);
  EXPECT_EQ(colors[1], 0x00FF00u);
  const uint32_t automatic[2] = {0, 0};
  // Bit 0x04 makes the background automatic. That is a state of its own, 0x40000, and it answers
  // the system window colour even though the control's back colour is still 0x123456.
  Send(QDM_SETCHARCOLORS, 0x04, automatic);
  EXPECT_EQ(Send(QDM_GETTEXTCOLORS, 1, colors), 2 | 0x40000);
  EXPECT_EQ(colors[1], GetSysColor(COLOR_WINDOW));

  Select(0, 2);
  // With wParam 0 the text colour is passed in lParam itself. Only "ab" changes, so the full
  // selection then has two text colours and one background state.
  Send(QDM_SETCHARCOLORS, 0, 0xFF0000);
  Select(0, 6);
  EXPECT_EQ(Send(QDM_GETTEXTCOLORS, 1, colors), 0 | 0x40000) << "text colours differ";
  // 0x80000000 stands for differing colours. It cannot be mistaken for an RGB value, which leaves
  // the top byte 0.
  EXPECT_EQ(colors[0], 0x80000000u);
  Select(0, 2);
  // Gives "ab" its own background while the rest stays automatic. Now neither half of the state is
  // uniform and the whole answer is 0.
  Send(QDM_SETCHARCOLORS, 0x08, own);
  Select(0, 6);
  EXPECT_EQ(Send(QDM_GETTEXTCOLORS, 1, colors), 0) << "both differ";
  EXPECT_EQ(colors[1], 0x80000000u);
  EXPECT_EQ(Send(QDM_GETTEXTCOLORS, 1, LPARAM{0}), 0) << "without an array only the state";
}

TEST_F(HostSettingsRoad, LanguageOfTheSelection) {
  Select(0, 6);
  EXPECT_EQ(Send(QDM_SETTEXTLANGUAGE, 0x0407), 2);
  EXPECT_EQ(Send(QDM_GETTEXTLANGUAGE), 0x0407);
  Select(0, 3);
  EXPECT_EQ(Send(QDM_SETTEXTLANGUAGE, 0x040C), 2);
  EXPECT_EQ(Send(QDM_GETTEXTLANGUAGE), 0x040C);
  // Covers position 2 in the one language and positions 3 and 4 in the other, so no single
  // language can be answered.
  Select(2, 5);
  EXPECT_EQ(Send(QDM_GETTEXTLANGUAGE), 0xFFFF) << "languages differ";
}

TEST_F(HostSettingsRoad, EffectsSpacingAndScalingOfTheSelection) {
  Select(0, 6);
  uint32_t packed = 7;
  // Each group without an effect reports a bit of its own, 0x10000 for position and 0x20000 for
  // capitals. Setting 0x20 removes the second bit, and setting 0x01 later removes the first.
  EXPECT_EQ(Send(QDM_GETCHAREFFECTS, 0, &packed), 0x30000) << "no position and no capitals effect";
  EXPECT_EQ(packed, 100u << 16);
  // The scaling percentage is in the high word and the spacing in the low word, so this asks for
  // 150 percent and 20.
  EXPECT_EQ(Send(QDM_SETCHAREFFECTS, 0x20, (150 << 16) | 20), 2);
  EXPECT_EQ(Send(QDM_GETCHAREFFECTS, 0, &packed), 0x10000 | 0x20);
  EXPECT_EQ(packed, (150u << 16) | 20u);
  Select(0, 2);
  // The low word is signed: 0xFFF6 is -10 in 16 bits. The capitals effect set before is kept,
  // because this message names only the position group.
  EXPECT_EQ(Send(QDM_SETCHAREFFECTS, 0x01, (100 << 16) | 0xFFF6), 2);  // superscript, spacing -10
  EXPECT_EQ(Send(QDM_GETCHAREFFECTS, 0, &packed), 0x01 | 0x20);
  EXPECT_EQ(packed, (100u << 16) | 0xFFF6u);
  Select(0, 6);
  EXPECT_EQ(Send(QDM_GETCHAREFFECTS, 0, &packed), 0x20) << "the position group differs: none of its bits";
  // "ab" has 100 percent and -10, the rest 150 percent and 20. Each word has its own marker for a
  // difference, 0xFFFF for scaling and 0x8000 for spacing.
  EXPECT_EQ(packed, (0xFFFFu << 16) | 0x8000u) << "spacing of either sign and scaling differ";
  EXPECT_EQ(Send(QDM_GETCHAREFFECTS, 0, LPARAM{0}), 0x20);
}

// ---- user names ----

TEST_F(HostSettingsRoad, UserNamesReplaceTheListAndShareEqualNames) {
  // The names follow one another, each ended by a zero, and wParam says how many there are.
  const char16_t names[] = u"alice\0bob\0alice\0";
  EXPECT_EQ(Send(QDM_SETUSERNAMES, 3, names), 1);
  WithInstance(window_, [](qd::CEditorInstance* instance) {
    const auto* list = static_cast<const qd::SaveStringPool*>(instance->user_names);
    // An ASSERT inside the lambda leaves only the lambda, not the test, and guards the reads that
    // follow it there.
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(std::u16string(list->entries[0].text), u"alice") << "the first name is the current user";
    EXPECT_EQ(list->entries[0].id, 1);
    // Three names make two entries: the second "alice" finds the first and raises its count to 2
    // instead of being added.
    EXPECT_EQ(list->entries[0].reference_count, 2);
    EXPECT_EQ(std::u16string(list->entries[1].text), u"bob");
  });
  const char16_t other[] = u"carol\0";
  EXPECT_EQ(Send(QDM_SETUSERNAMES, 1, other), 1);
  WithInstance(window_, [](qd::CEditorInstance* instance) {
    const auto* list = static_cast<const qd::SaveStringPool*>(instance->user_names);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(std::u16string(list->entries[0].text), u"carol");
  });
  // A count without names fails, yet the old list is already gone afterwards: "carol" is not kept.
  EXPECT_EQ(Send(QDM_SETUSERNAMES, 2, LPARAM{0}), 0) << "names missing";
  WithInstance(window_, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->user_names, nullptr); });
  EXPECT_EQ(Send(QDM_SETUSERNAMES, 0, LPARAM{0}), 1) << "an empty list";
}

// ---- resource language ----

std::u16string MessageText(HWND window, UINT id) {
  // The buffer starts zeroed, so a request that writes nothing reads back as an empty string.
  WCHAR buffer[256] = {};
  SendMessageW(window, QDM_GETMESSAGETEXT, id, reinterpret_cast<LPARAM>(buffer));
  return std::u16string(buffer);
}

INT CALLBACK HostTexts(UINT request, WCHAR* buffer) {
  // The text number is in the low word of the request. Only number 7 gets a text; for others
  // nothing is written to the buffer.
  const std::u16string text = (request & 0xFFFF) == 7 ? u"from the host" : u"";
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
  return 0;
}

TEST_F(HostSettingsRoad, ResourceLanguageLoadsTheModuleAsTextsOnly) {
  // Kept from before the first change, to be compared once the module and the callback have been
  // dropped again.
  const std::u16string core_text = MessageText(window_, 7);
  EXPECT_EQ(Send(QDM_SETRESOURCELANGUAGE, 49, u"qdtest_strings.dll"), 0);
  EXPECT_EQ(Send(QDM_GETRESOURCELANGUAGE), 49);
  EXPECT_EQ(MessageText(window_, 7), u"Hello, world");

  // Setting answers 0 here just as it does for a successful load, so the result cannot tell them
  // apart. The language query and the text have to show that 49 is still in force.
  EXPECT_EQ(Send(QDM_SETRESOURCELANGUAGE, 44, u"no_such_module.dll"), 0);
  EXPECT_EQ(Send(QDM_GETRESOURCELANGUAGE), 49) << "a failed load changes nothing";
  EXPECT_EQ(MessageText(window_, 7), u"Hello, world");

  // A module whose entry point refuses every load is still read for its texts: nothing of it runs.
  EXPECT_EQ(Send(QDM_SETRESOURCELANGUAGE, 33, u"qdtest_refuse.dll"), 0);
  EXPECT_EQ(Send(QDM_GETRESOURCELANGUAGE), 33);

  // For this value lParam is the address of a callback instead of a module name, and texts then
  // come from the function above.
  EXPECT_EQ(Send(QDM_SETRESOURCELANGUAGE, 20000, reinterpret_cast<LPARAM>(&HostTexts)), 0);
  EXPECT_EQ(Send(QDM_GETRESOURCELANGUAGE), 20000);
  EXPECT_EQ(MessageText(window_, 7), u"from the host");

  EXPECT_EQ(Send(QDM_SETRESOURCELANGUAGE, 44, LPARAM{0}), 0);
  EXPECT_EQ(MessageText(window_, 7), core_text) << "back to the core module's own texts";
}

// ---- protection ----

TEST_F(HostSettingsRoad, ProtectAndLiftWithoutAPassword) {
  Log().events.clear();
  // 0x8 protects and 0x8000 lifts. Both answer 1 when the state changes and 0 when there is
  // nothing to change.
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8), 1);
  EXPECT_EQ(Behaviour() & 0x9u, 0x8u);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_PROTECTIONCHANGED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CANPASTECHANGED), 1) << "regions are in force: no longer editable as a whole";
  EXPECT_EQ(Send(QDM_SETALLOWEDOPERATIONS, 0x1), 0) << "refused while protected";
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8), 0) << "already protected";
  // Cleared again so that the count below belongs to the lifting alone and not to the protecting
  // before it.
  Log().events.clear();
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8000), 1);
  EXPECT_EQ(Behaviour() & 0x9u, 0u);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_PROTECTIONCHANGED), 1);
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8000), 0) << "nothing to lift";
}

TEST_F(HostSettingsRoad, PasswordProtectionNeedsTheRightPassword) {
  // 0x18 is 0x8 with the bit 0x10 that asks for a password, which comes in lParam. In the option
  // bits the document is protected just as without one.
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x18, u"secret"), 1);
  EXPECT_EQ(Behaviour() & 0x9u, 0x8u);
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x1), 0) << "a password-protected document does not become read-only";
  Log().events.clear();
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8000, u"wrong"), 0);
  // A refused attempt sends no notification, so a host is not told of a change that did not
  // happen.
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_PROTECTIONCHANGED), 0);
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8000), 0) << "no password given: the confirm dialog did not confirm";
  EXPECT_EQ(Behaviour() & 0x8u, 0x8u);
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8000, u"secret"), 1);
  EXPECT_EQ(Behaviour() & 0x9u, 0u);
  // The stored password is dropped along with the protection and does not carry over to the next
  // one.
  WithInstance(window_, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->protection_password, nullptr); });
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x18), 0) << "the new-password dialog did not confirm";
  EXPECT_EQ(Behaviour() & 0x8u, 0u);
}

TEST_F(HostSettingsRoad, ReadOnlyAndTheResetThatLiftsProtection) {
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x1), 1);
  EXPECT_EQ(Behaviour() & 0x9u, 0x1u);
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8), 1) << "protecting lifts read-only";
  EXPECT_EQ(Behaviour() & 0x9u, 0x8u);
  // Without a password the two states replace each other directly. The bits show 0x1 or 0x8, not
  // both.
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x1), 1) << "protected without a password: read-only instead";
  EXPECT_EQ(Behaviour() & 0x9u, 0x1u);
  // The same lifting message ends read-only too, which clears the way for the password case below.
  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x8000), 1);

  EXPECT_EQ(Send(QDM_SETPROTECTION, 0x18, u"secret"), 1);
  Log().events.clear();
  // WM_SETTEXT replaces the whole document and resets its protection with it, so it succeeds
  // although the password was not given.
  EXPECT_EQ(Send(WM_SETTEXT, 0, u"new"), 1);
  EXPECT_EQ(Behaviour() & 0x9u, 0u) << "a reset lifts protection without the password";
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_PROTECTIONCHANGED), 1);
  WithInstance(window_, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->protection_password, nullptr);
    // The reset also puts the allowed operations back to their starting value.
    EXPECT_EQ(instance->allowed_operations, 0x081F);
  });
}

// ---- colour dialog and cursors ----

TEST_F(HostSettingsRoad, ColourDialogAnswersItsResultAndAppliesNothingUnconfirmed) {
  Send(QDM_SETBACKCOLOR, 0, 0x123456);
  EXPECT_EQ(Send(QDM_COLORDIALOG, 7), 0) << "no such target";
  // The last target is 512 with a 1 in the high word, so the extra word must be accepted alongside
  // a valid target.
  for (WPARAM target : {WPARAM{128}, WPARAM{256}, WPARAM{512}, WPARAM{512 | (1u << 16)}}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Send(QDM_COLORDIALOG, target), 1) << "no test script: the chooser opened and was cancelled";
    EXPECT_EQ(Behaviour() & 0x100u, 0u) << "the dialog-open bit is cleared again";
  }
  COLORREF color = 0;
  // The colour set at the start is still there after four cancelled dialogs.
  EXPECT_EQ(Send(QDM_GETBACKCOLOR, 0, &color), 2);
  EXPECT_EQ(color, 0x123456u);
}

TEST(AreaCursors, ModuleCursorsOfTheAreas) {
  // Each pair is an area and the cursor number expected for it, where 0 means the module has none.
  // Areas 4, 5, 12 and 18 lie between or beyond the mapped ones and check that gaps fall to 0.
  const std::pair<WPARAM, int> table[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 0},
                                          {6, 3}, {12, 0}, {16, 4}, {17, 5}, {18, 0}};
  for (auto [area, resource] : table) EXPECT_EQ(qd::CursorResourceForArea(area), resource) << area;
}

TEST_F(HostSettingsRoad, LoadCursorOfAnAreaWithoutOne) {
  // Areas 1 and 5 map to 0 in the table above, so there is no cursor to load and the message
  // answers 0.
  EXPECT_EQ(Send(QDM_LOADCURSOR, 1), 0);
  EXPECT_EQ(Send(QDM_LOADCURSOR, 5), 0);
}

// ---- reset and the style sheet ----

TEST_F(HostSettingsRoad, ResetGivesAFreshDefaultStyleTreeWithTheOldFont) {
  LONG height = 0;
  WithInstance(window_, [&](qd::CEditorInstance* instance) {
    // The sheet is held in a global memory handle. The pointer is good only while it is locked, so
    // each lock here is paired with an unlock before the lambda ends.
    auto* sheet = static_cast<qd::StyleSheet*>(GlobalLock(instance->style_sheet));
    ASSERT_NE(sheet, nullptr);
    height = sheet->paragraph_root->format.font.lfHeight;
    // A style of the user's below the root, which the reset must not keep.
    qd::StyleNode* mine = qd::CreateStyleNode(sheet->paragraph_root->format, u"mine", nullptr);
    ASSERT_NE(mine, nullptr);
    qd::AddChildStyle(sheet->paragraph_root, mine, 0);
    // Making the added style current lets the test see that the reset clears this pointer as well.
    // Left as it was, it would refer to a node that is no longer in the tree.
    sheet->current_style = mine;
    GlobalUnlock(instance->style_sheet);
  });
  Log().events.clear();
  EXPECT_EQ(Send(WM_SETTEXT, 0, u"x"), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_STYLESHEETCHANGED), 1);
  WithInstance(window_, [&](qd::CEditorInstance* instance) {
    // Handle and pointer are both fetched anew, since the reset may have put another sheet in
    // place. Only the font height is carried over in a variable.
    auto* sheet = static_cast<qd::StyleSheet*>(GlobalLock(instance->style_sheet));
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->paragraph_root, nullptr);
    EXPECT_EQ(sheet->paragraph_root->first_child, nullptr);
    EXPECT_EQ(sheet->paragraph_root->format.font.lfHeight, height);
    EXPECT_EQ(sheet->current_style, nullptr);
    EXPECT_NE(sheet->character_root, nullptr);
    GlobalUnlock(instance->style_sheet);
  });
}

TEST_F(HostSettingsRoad, ResetInHostModeOneKeepsAValidDocument) {
  EXPECT_EQ(Send(QDM_SETHOSTMODE, 1), 1);
  // Even an empty text leaves one paragraph, so the length is 0 while the paragraph count is 1.
  EXPECT_EQ(Send(WM_SETTEXT, 0, u""), 1);
  EXPECT_EQ(Send(QDM_GETDOCUMENTLENGTH), 0);
  EXPECT_EQ(Send(QDM_GETPARAGRAPHCOUNT), 1);
}

}  // namespace
}  // namespace qdtest
