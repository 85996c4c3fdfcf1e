// The object attributes dialog through OpenDialog, modal and hosted: pages and captions by
// kind, the layout and size pages, the frame, barcode, drawing and saving pages, and who
// frees which string.
#include "dialogs/object_attributes_dialog.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "dialog_test_support.h"
#include "dialogs/dialog_units.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/test_kernel.h"

namespace dialogtest {
namespace {

// The id placed in each record. The hosted test expects it back as the wparam of the apply
// message.
constexpr uint16_t kId = 7;

// GMEM_FIXED makes the handle the address itself, so the copy here and the cast in TextAt need no
// lock. The size includes the terminating zero: "Old" takes 4 x 2 = 8 bytes.
HGLOBAL FixedText(const char16_t* text) {
  const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes);
  std::memcpy(block, text, bytes);
  return block;
}

// A list block of zero-terminated strings ended by an empty one.
HGLOBAL ListBlock(std::u16string items) {
  // The items must already carry a zero after each string, so the one added here forms the empty
  // string at the end. "PNG\0*.png\0" with its 10 units becomes a block of 11.
  items.push_back(u'\0');
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, items.size() * sizeof(char16_t));
  // A moveable handle is no pointer, so the block is locked for the copy. It goes back unlocked
  // and belongs to whoever receives the handle.
  std::memcpy(GlobalLock(block), items.data(), items.size() * sizeof(char16_t));
  GlobalUnlock(block);
  return block;
}

// Reads fixed blocks only, because it takes the handle for the address. A null handle gives a
// visible "(null)", so a missing string does not pass for an empty one in a comparison.
std::u16string TextAt(HGLOBAL fixed) { return fixed != nullptr ? static_cast<const WCHAR*>(fixed) : u"(null)"; }

// The barcode host: proposes "PROPOSED" for any type and rejects the text "bad".
int& Proposals() {
  // The counter lives as long as the test program. A test that counts proposals has to set it to 0
  // first.
  static int n = 0;
  return n;
}

// Request 1 asks for a proposal and request 2 for a check of the text. A request with an
// unexpected size or kind is answered with 0 and leaves the counter alone, so the barcode test
// would fail on its proposal count.
LRESULT BarcodeHost(UINT message, WPARAM, LPARAM lparam) {
  if (message != QDN_BARCODETEXT) return 0;
  auto* request = reinterpret_cast<BarcodeTextRequest*>(lparam);
  if (request->size != sizeof(BarcodeTextRequest) || request->kind != 8) return 0;
  if (request->request == 1) {
    ++Proposals();
    request->text = SysAllocString(u"PROPOSED");
    return 1;
  }
  if (request->request == 2 && request->text != nullptr && std::u16string(request->text) == u"bad") {
    // The refusal is carried by this added bit and not by the return value, which is 1 for an
    // accepted text too. The text put in its place is the message the user gets to see, and
    // ExpectRefused compares it in the barcode test.
    request->request |= 0x10000;
    request->text = SysAllocString(u"The host refuses this text.");
  }
  return 1;
}

class ObjectAttributesDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The measurement system belongs to the module and outlives the test, so it is kept here and
    // put back in TearDown. Inches and a point as separator make typed values such as "0.7" mean
    // the same on every machine.
    saved_system_ = qd::GetModuleState().measurement_system;
    qd::GetModuleState().measurement_system = qd::kUnitInches;
    qd::SetMeasureDecimalSeparatorForTesting(u'.');
    QdTestResetMessageBoxes();
  }
  void TearDown() override {
    qd::GetModuleState().measurement_system = saved_system_;
    DialogTest::TearDown();
  }
  // An object of the kind, 2000 x 1000 twips at 100 %, moving with the text, square wrapping.
  ObjectDialogRecord Record(uint16_t kind) {
    // The braces zero the whole record. The tests rely on that for null string handles, distances,
    // margins and z order of 0, and a file name that is terminated after a plain copy of its
    // characters.
    ObjectDialogRecord r{};
    // The record holds its header as raw bytes, so the fields of the header are reached through a
    // cast, here and in the tests that set the language or the hosted flag.
    auto* header = reinterpret_cast<qd::DialogHeader*>(r.header);
    header->owner = editor_;
    header->resolution = 96;
    r.id = kId;
    r.type = kind;
    r.insertion_mode = 3;
    r.anchoring = 1;
    r.page = 1;
    r.page_count = 3;
    // The area limits what the pages accept for positions and distances. It is large enough here
    // not to get in the way; tests that check a limit make it smaller.
    r.area_width = 9000;
    r.area_height = 12000;
    r.width = 2000;
    r.height = 1000;
    r.horizontal_scale = r.vertical_scale = 100;
    r.movable = r.sizeable = 1;
    return r;
  }
  // Pages count from 0, so 2 opens the page that depends on the kind.
  static void FirstPage(ObjectDialogRecord* r, int page) {
    reinterpret_cast<qd::DialogHeader*>(r->header)->first_page = page;
  }
  // Runs the dialog modally; the script gets the page shown first and ends with Cancel unless
  // it closed the dialog.
  LRESULT Run(ObjectDialogRecord* r, const std::function<void(HWND)>& script) {
    // The lambda keeps its own copy of the script. The script runs while OpenDialog is still
    // inside its modal loop, so everything a test wants to see of the windows must be read there.
    Script() = [script](HWND host) {
      qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
      ASSERT_NE(d, nullptr);
      ASSERT_NE(d->page_window, nullptr);
      script(d->page_window);
      // A script that ended with Ok has already destroyed the host. In the other cases Cancel is
      // what lets the modal call return, with kDialogCancelled.
      if (IsWindow(host)) SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
    };
    return qd::OpenDialog(nullptr, qd::QDDLG_OBJECTATTRIBUTES, 0, r);
  }
  // Gives the page's working data, which shows what a confirmation did before the dialog closes
  // and the caller's record is filled.
  static qd::ObjectPageData* Data(HWND page) {
    return static_cast<qd::ObjectPageData*>(qd::DescriptorOfPage(page)->page_data);
  }
  static std::u16string Field(HWND page, int id) { return TextOf(GetDlgItem(page, id)); }
  // Sets the text without leaving the field. Where one field recalculates another, the test has to
  // call Leave afterwards.
  static void Type(HWND page, int id, const char16_t* text) { SetDlgItemTextW(page, id, text); }
  // Sends the focus loss notification by hand, with the id, code and control handle an edit field
  // would send. The focus itself does not move.
  static void Leave(HWND page, int id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  static void Click(HWND page, int id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  // A picture button acts when it takes the focus.
  static void ChooseWrapping(HWND page, int id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_SETFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  static void Choose(HWND page, int combo, int index) {
    // CB_SETCURSEL does not notify the parent, so the selection change is sent separately. Without
    // it the page would not react to the new entry.
    SendDlgItemMessageW(page, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, combo)));
  }
  static int Selection(HWND page, int combo) {
    return static_cast<int>(SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0));
  }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  // Sends IDOK to the page and not to the host: the page checks and takes over its fields while
  // the dialog stays open. The result is 0 when the page accepts and 1 when it refuses.
  static LRESULT Confirm(HWND page) {
    return SendMessageW(page, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(GetParent(page), IDOK)));
  }
  static bool Ok(HWND page) {
    // The host is looked up first, because a successful OK destroys the page and its parent could
    // no longer be found. Success is judged by the page window being gone, so a refusal on the way
    // returns false.
    HWND host = GetParent(page);
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
    return !IsWindow(page);
  }
  static std::u16string LastMessage() {
    // No message box yet means a null pointer, from which a string must not be built.
    const WCHAR* text = QdTestLastMessageBoxText();
    return text != nullptr ? text : u"";
  }
  // Confirms the page and expects the refusal with the text on the field.
  static void ExpectRefused(HWND page, const char16_t* text, int field) {
    // Comparing with the earlier count catches a missing message as well as a second one. The
    // focus check makes sure the user lands on the field that has to be corrected.
    const UINT before = QdTestMessageBoxCount();
    EXPECT_EQ(Confirm(page), 1);
    EXPECT_EQ(QdTestMessageBoxCount(), before + 1);
    EXPECT_EQ(LastMessage(), text);
    EXPECT_EQ(GetFocus(), GetDlgItem(page, field));
  }
  // Builds the expected text with the dialog's own conversion, so the tests do not depend on the
  // number of decimals shown. Such a comparison checks the twips and not the formatting.
  static std::u16string Inches(int twips, UINT flags = 0) {
    WCHAR text[24];
    const int scale = qd::UnitScale(qd::kUnitInches, flags);
    qd::FormatFixed(qd::TwipsToUnit(twips, qd::kUnitInches, scale), text, scale);
    return text;
  }

  uint8_t saved_system_ = 1;
};

TEST_F(ObjectAttributesDialog, TheKindChoosesThePagesAndTheCaption) {
  // Kinds with two pages must have 0 as their third template. The signature field appears twice:
  // with object bit 1 set it loses the third page, which otherwise is template 12, the same as for
  // an image.
  const struct {
    uint16_t kind;
    uint16_t bits;
    int pages;
    const char16_t* caption;
    int third_template;
  } cases[] = {
      {0x8000, 0, 3, u"Image Attributes", 12},         {0x8007, 0, 3, u"Text Frame Attributes", 13},
      {0x8009, 0, 2, u"Chart Layout", 0},              {0x8010, 0, 3, u"Barcode Layout", 23},
      {0x8011, 0, 3, u"Drawing Layout", 29},           {0x8018, 0, 3, u"Signature Field Attributes", 12},
      {0x8018, 1, 2, u"Signature Field Attributes", 0}, {0x8001, 0, 2, u"Object Attributes", 0},
  };
  for (const auto& c : cases) {
    ObjectDialogRecord r = Record(c.kind);
    r.object_bits = c.bits;
    // Filled inside the script and compared after it, because the caption can only be read while
    // the host window exists.
    int pages = 0;
    int third = 0;
    std::u16string caption;
    EXPECT_EQ(Run(&r,
                  [&](HWND page) {
                    const qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(page);
                    pages = d->page_count;
                    third = d->template_ids[2];
                    caption = TextOf(GetParent(page));
                  }),
              qd::kDialogCancelled)
        << std::hex << c.kind;
    EXPECT_EQ(pages, c.pages) << std::hex << c.kind;
    EXPECT_EQ(caption, c.caption) << std::hex << c.kind;
    EXPECT_EQ(third, c.third_template) << std::hex << c.kind;
  }
}

TEST_F(ObjectAttributesDialog, InLineDisablesThePositionsAndSquareInFrontOfAllTakesThem) {
  ObjectDialogRecord r = Record(0x8000);
  // Mode 0 is in line with the text. The position controls start disabled and have to wake up when
  // another wrapping is chosen, without the page being reopened.
  r.insertion_mode = 0;
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  for (int id : {qd::kLayoutMoveWithText, qd::kLayoutFixed, qd::kLayoutPage, qd::kLayoutLeft,
                                 qd::kLayoutOther, qd::kLayoutX, qd::kLayoutY}) {
                    EXPECT_FALSE(Enabled(page, id)) << id;
                  }
                  ChooseWrapping(page, qd::kWrapSquare);
                  EXPECT_TRUE(Enabled(page, qd::kLayoutMoveWithText));
                  EXPECT_TRUE(Enabled(page, qd::kLayoutY));
                  EXPECT_FALSE(Enabled(page, qd::kLayoutPage)) << "only for a fixed position";
                  EXPECT_TRUE(Enabled(page, qd::kLayoutX)) << "no alignment: other position";
                  EXPECT_EQ(Field(page, qd::kLayoutXReference), u"to the left of paragraph");
                  // Fixed and back again: the page number becomes available and the reference text
                  // changes from paragraph to page. The last click must bring the anchoring back
                  // to 1, which is checked after OK.
                  Click(page, qd::kLayoutFixed);
                  EXPECT_TRUE(Enabled(page, qd::kLayoutPage));
                  EXPECT_EQ(Field(page, qd::kLayoutYReference), u"below page");
                  Click(page, qd::kLayoutMoveWithText);
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(r.insertion_mode), 3);
  // The record started with z order 0, which has no place in front of or behind the text. Leaving
  // the in-line mode turns it into the largest value, in front of all.
  EXPECT_EQ(Held(r.z_order), 0x7FFFFFFF);
  EXPECT_EQ(Held(r.anchoring), 1);
}

TEST_F(ObjectAttributesDialog, BehindAndInFrontGiveTheRelativeZOrderCodes) {
  // Behind and in front both store wrapping 1, so only the sign of the z order tells them apart. A
  // value on the wrong side is replaced by the extreme one: 1000 sent behind becomes 0x80000000,
  // and -5 brought forward becomes 0x7FFFFFFF. A value already on the right side, 1000 in front,
  // is kept, and in line resets it to 0.
  const struct {
    int button;
    int32_t z;
    int32_t stored;
    uint16_t wrapping;
  } cases[] = {
      {qd::kWrapBehind, 1000, static_cast<int32_t>(0x80000000u), 1},
      {qd::kWrapInFront, -5, 0x7FFFFFFF, 1},
      {qd::kWrapInFront, 1000, 1000, 1},
      {qd::kWrapTopBottom, -5, 0x7FFFFFFF, 2},
      {qd::kWrapInLine, 1000, 0, 0},
  };
  for (const auto& c : cases) {
    ObjectDialogRecord r = Record(0x8000);
    r.insertion_mode = 3;
    r.z_order = c.z;
    EXPECT_EQ(Run(&r,
                  [&](HWND page) {
                    ChooseWrapping(page, c.button);
                    EXPECT_TRUE(Ok(page));
                  }),
              qd::kDialogConfirmed);
    EXPECT_EQ(Held(r.z_order), c.stored) << c.button << " from " << c.z;
    EXPECT_EQ(Held(r.insertion_mode), c.wrapping) << c.button;
  }
}

TEST_F(ObjectAttributesDialog, ThePageNumberAndThePositionsAreChecked) {
  ObjectDialogRecord r = Record(0x8000);
  // Anchoring 2 is the fixed position, for which the page number counts. With three pages 0 and 4
  // are refused and 3 is taken. The position is wrong from the start, -600 in an area 500 wide,
  // yet the page number is reported first, so the order of the checks is tested too.
  r.anchoring = 2;
  r.x = -600;
  r.area_width = 500;
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  Type(page, qd::kLayoutPage, u"0");
                  ExpectRefused(page, u"The page number is invalid.", qd::kLayoutPage);
                  Type(page, qd::kLayoutPage, u"4");
                  ExpectRefused(page, u"The page number is invalid.", qd::kLayoutPage);
                  Type(page, qd::kLayoutPage, u"3");
                  ExpectRefused(page, u"The alignment value is invalid.", qd::kLayoutX);
                  Type(page, qd::kLayoutX, u"-0.3");  // 432 twips
                  // Confirming on its own must leave the dialog open and must not spoil the OK
                  // that follows.
                  EXPECT_EQ(Confirm(page), 0);
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(r.page), 3);
  EXPECT_EQ(Held(r.x), -432);
  EXPECT_EQ(Held(r.alignment), 0);
  EXPECT_EQ(Held(r.anchoring), 2);
}

TEST_F(ObjectAttributesDialog, TheSizeIsShownScaledAndEachSizeIsLinkedToItsScaleOnly) {
  ObjectDialogRecord r = Record(0x8000);
  // The fields show size times scale: 2000 x 50 % = 1000 and 1000 x 50 % = 500 twips.
  r.horizontal_scale = r.vertical_scale = 50;
  FirstPage(&r, 1);
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  EXPECT_EQ(Field(page, qd::kSizeWidth), Inches(1000));
                  EXPECT_EQ(Field(page, qd::kSizeHeight), Inches(500));
                  Type(page, qd::kSizeHeight, u"0.7");  // 1008 twips
                  Leave(page, qd::kSizeHeight);
                  // The scale comes from the unscaled height: 1008 x 100 / 1000 = 100.8, shown as
                  // 100 because the fraction is dropped. The horizontal scale and the width must
                  // not follow, since there is no locked proportion.
                  EXPECT_EQ(Field(page, qd::kSizeVerticalScale), u"100");
                  EXPECT_EQ(Field(page, qd::kSizeHorizontalScale), u"50");
                  EXPECT_EQ(Field(page, qd::kSizeWidth), Inches(1000));
                  Type(page, qd::kSizeHorizontalScale, u"200");
                  Leave(page, qd::kSizeHorizontalScale);
                  // The link works the other way as well: 200 % of the stored 2000 twips is 4000,
                  // whatever the field showed before.
                  EXPECT_EQ(Field(page, qd::kSizeWidth), Inches(4000));
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(r.vertical_scale), 100);
  EXPECT_EQ(Held(r.horizontal_scale), 200);
  EXPECT_EQ(Held(r.width), 2000) << "an image stores its scales";
  EXPECT_EQ(Held(r.height), 1000);
}

TEST_F(ObjectAttributesDialog, ATextFrameStoresItsSizeAndLeavesTheScales) {
  ObjectDialogRecord r = Record(0x8007);
  FirstPage(&r, 1);
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  Type(page, qd::kSizeHeight, u"1");
                  Type(page, qd::kSizeWidth, u"2");
                  // This text would be refused if the page looked at the scales for this kind. OK
                  // succeeding shows that only the two sizes are read, 1 inch as 1440 and 2 inches
                  // as 2880 twips.
                  Type(page, qd::kSizeVerticalScale, u"x");  // not read
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(r.height), 1440);
  EXPECT_EQ(Held(r.width), 2880);
  EXPECT_EQ(Held(r.vertical_scale), 100);
  EXPECT_EQ(Held(r.horizontal_scale), 100);
}

TEST_F(ObjectAttributesDialog, ScalesAndDistancesAreCheckedAndABaseOfZeroKeepsTheScale) {
  ObjectDialogRecord r = Record(0x8000);
  // With an unscaled height of 0 no percentage can be worked out from a typed height, so the 70
  // has to survive leaving the field.
  r.height = 0;
  r.vertical_scale = 70;
  r.area_height = 1440;
  FirstPage(&r, 1);
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  Type(page, qd::kSizeHeight, u"1");
                  Leave(page, qd::kSizeHeight);
                  EXPECT_EQ(Field(page, qd::kSizeVerticalScale), u"70") << "no division by a base of 0";
                  Type(page, qd::kSizeVerticalScale, u"65536");
                  ExpectRefused(page, u"The size is invalid.", qd::kSizeVerticalScale);
                  Type(page, qd::kSizeVerticalScale, u"0");
                  ExpectRefused(page, u"The size is invalid.", qd::kSizeVerticalScale);
                  // The largest scale allowed. That it passes shows in the next refusal, which is
                  // about the distance and no longer about the size.
                  Type(page, qd::kSizeVerticalScale, u"65535");
                  // 1.01 inches are 1454 twips, more than the area height of 1440. Exactly 1 inch
                  // equals the limit and is accepted.
                  Type(page, qd::kSizeBottom, u"1.01");
                  ExpectRefused(page, u"The distance is invalid.", qd::kSizeBottom);
                  Type(page, qd::kSizeBottom, u"1");
                  EXPECT_EQ(Confirm(page), 0);
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(r.vertical_scale), 65535);
  EXPECT_EQ(Held(r.distances[3]), 1440);
}

TEST_F(ObjectAttributesDialog, CancelAfterConfirmingANewDescriptionKeepsTheOld) {
  ObjectDialogRecord r = Record(0x8000);
  HGLOBAL old = FixedText(u"Old");
  r.description = old;
  FirstPage(&r, 1);
  // Counted after the old description was allocated, so the old string is part of the number. One
  // string replaced by another leaves the count unchanged.
  const UINT blocks = QdTestCountGlobalBlocks();
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  EXPECT_EQ(Field(page, qd::kSizeDescription), u"Old");
                  Type(page, qd::kSizeDescription, u"New");
                  EXPECT_EQ(Confirm(page), 0);
                  Type(page, qd::kSizeDescription, u"Newer");
                  EXPECT_EQ(Confirm(page), 0) << "a string the page made is replaced again";
                }),
            qd::kDialogCancelled);
  // The same handle and not just the same text: after Cancel the caller still owns the block it
  // passed in.
  EXPECT_EQ(r.description, old);
  EXPECT_EQ(TextAt(r.description), u"Old");
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << "the new strings are freed";
  // OK hands the new one over and frees the old; an emptied field stores none.
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  Type(page, qd::kSizeDescription, u"New");
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(TextAt(r.description), u"New");
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  Type(page, qd::kSizeDescription, u"");
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(r.description, nullptr);
  // One block fewer than at the start, because the description is freed and nothing takes its
  // place.
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks - 1);
}

TEST_F(ObjectAttributesDialog, TheFramePageBoundsLineAndMarginsAndKeepsRoomForTheContent) {
  ObjectDialogRecord r = Record(0x8007);
  r.back_colour = 0x40000000;
  r.border_colour = 0x40000000;
  r.border_width = 15;
  r.double_border = 1;
  // Going back from the shown 30 % would give about 76 of 255 and not 77. The page may therefore
  // write the value only when the field was changed.
  r.transparency = 77;  // 30.2 %: shown as 30
  FirstPage(&r, 2);
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  EXPECT_EQ(Field(page, qd::kTextFrameTransparency), u"30");
                  // The line width is typed in points of 20 twips. The limit is a quarter of the
                  // height, 1000 / 4 = 250 twips, so 12.5 points just fit.
                  Type(page, qd::kTextFrameLineWidth, u"12.6");  // 252 twips
                  ExpectRefused(page, u"The size is invalid.", qd::kTextFrameLineWidth);
                  Type(page, qd::kTextFrameLineWidth, u"12.5");
                  // The top margin may take a quarter of the height, 250 twips, and the left
                  // margin a quarter of the width, 500. The accepted values are rounded to the
                  // nearest twip: 0.17 inches are 244.8 and become 245, 0.34 inches are 489.6 and
                  // become 490.
                  Type(page, qd::kTextFrameTop, u"0.18");  // 259 twips
                  ExpectRefused(page, u"The distance is invalid.", qd::kTextFrameTop);
                  Type(page, qd::kTextFrameTop, u"0.17");
                  Type(page, qd::kTextFrameLeft, u"0.35");  // 504 twips
                  ExpectRefused(page, u"The distance is invalid.", qd::kTextFrameLeft);
                  Type(page, qd::kTextFrameLeft, u"0.34");
                  Choose(page, qd::kTextFrameLineKind, 2);
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(r.border_width), 250);
  EXPECT_EQ(Held(r.double_border), 2);
  EXPECT_EQ(Held(r.margins.top), 245);
  EXPECT_EQ(Held(r.margins.left), 490);
  EXPECT_EQ(Held(r.transparency), 77) << "an untouched percentage keeps the exact value";

  // Each margin is within its own limit here, but together with the content they need too much
  // height. The width of 2000 has room enough, so the refusal comes from the height and puts the
  // focus on the top margin.
  ObjectDialogRecord room = Record(0x8007);
  room.content_extent[0] = 500;
  room.content_extent[1] = 500;
  room.margins = RECT{200, 200, 200, 200};
  room.border_width = 40;
  room.double_border = 1;
  FirstPage(&room, 2);
  EXPECT_EQ(Run(&room,
                [&](HWND page) {
                  // 500 + 200 + (2 x 40 + 30) + 200 = 1010 > 1000
                  ExpectRefused(page, u"The designated text area is too small for the new format settings.",
                                qd::kTextFrameTop);
                  // The need drops to 500 + 200 + 30 + 200 = 930 twips, which fits into 1000.
                  Choose(page, qd::kTextFrameLineKind, 0);  // without a line the room is 30
                  EXPECT_FALSE(Enabled(page, qd::kTextFrameLineWidth));
                  EXPECT_EQ(Confirm(page), 0);
                }),
            qd::kDialogCancelled);
}

TEST_F(ObjectAttributesDialog, TheBarcodePageMapsAlignmentsAndAsksTheHostAboutTheText) {
  // The callback has to be in place before the page opens, because the page asks it for a proposal
  // and for the check of the text.
  Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&BarcodeHost));
  Proposals() = 0;
  ObjectDialogRecord r = Record(0x8010);
  r.barcode_option = 7;
  // The type counts from 1 while the list box counts from 0: choosing index 2 below stores 3.
  r.barcode_type = 1;
  WCHAR* given = SysAllocString(u"12345");
  r.barcode_text = given;
  // The length is given explicitly because the text contains zeros; without it the string would
  // end after the first name.
  r.barcode_data = ListBlock(std::u16string(u"EAN 13\0Code 39\0QR Code\0", 23));
  FirstPage(&r, 2);
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  EXPECT_EQ(Selection(page, qd::kBarcodeHorizontal), 2) << "Centered";
                  EXPECT_EQ(Selection(page, qd::kBarcodeVertical), 2) << "Bottom";
                  EXPECT_EQ(SendDlgItemMessageW(page, qd::kBarcodeType, LB_GETCOUNT, 0, 0), 3);
                  EXPECT_EQ(Field(page, qd::kBarcodeText), u"12345");
                  // LB_SETCURSEL sends no notification, so the change is reported by hand. That is
                  // what makes the page ask the host for a new text and replace "12345".
                  SendDlgItemMessageW(page, qd::kBarcodeType, LB_SETCURSEL, 2, 0);
                  SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kBarcodeType, LBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(GetDlgItem(page, qd::kBarcodeType)));
                  EXPECT_EQ(Proposals(), 1);
                  EXPECT_EQ(Field(page, qd::kBarcodeText), u"PROPOSED");
                  Choose(page, qd::kBarcodeHorizontal, 1);  // Right
                  Choose(page, qd::kBarcodeVertical, 0);    // Top
                  Type(page, qd::kBarcodeText, u"bad");
                  ExpectRefused(page, u"The host refuses this text.", qd::kBarcodeText);
                  // A refused text must not stay in the working record, where a later Cancel or OK
                  // would have to deal with it.
                  EXPECT_EQ(Data(page)->record.barcode_text, nullptr);
                  Type(page, qd::kBarcodeText, u"good");
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(r.barcode_option), 3);
  EXPECT_EQ(Held(r.barcode_type), 3);
  ASSERT_NE(r.barcode_text, nullptr);
  EXPECT_EQ(std::u16string(r.barcode_text), u"good");
  EXPECT_NE(r.barcode_text, given) << "the old text was freed";
  // After a modal OK the new text belongs to the caller, and so does the list block, which was
  // only lent to the dialog.
  SysFreeString(r.barcode_text);
  GlobalFree(r.barcode_data);
}

TEST_F(ObjectAttributesDialog, ADrawingThatCannotTurnKeepsRotationAndFlips) {
  // A rotation of 0xFFFF marks a drawing that cannot be turned. Its flips stay 0x2 although the
  // box is checked, while the other drawing gets the vertical flip added to its 0x1 and ends with
  // 0x3.
  const struct {
    uint16_t rotation;
    uint16_t flips;
    bool turns;
  } cases[] = {{0xFFFF, 0x2, false}, {90, 0x1, true}};
  for (const auto& c : cases) {
    ObjectDialogRecord r = Record(0x8011);
    r.option = c.rotation;
    r.drawing_style = c.flips;
    r.border_width = 20;
    FirstPage(&r, 2);
    EXPECT_EQ(Run(&r,
                  [&](HWND page) {
                    EXPECT_EQ(Enabled(page, qd::kDrawingRotation), c.turns);
                    EXPECT_EQ(Enabled(page, qd::kDrawingFlipVertical), c.turns);
                    // Setting a state or text works on disabled controls too. The values are put
                    // in for both drawings on purpose, to show that the page ignores them when the
                    // drawing cannot turn.
                    CheckDlgButton(page, qd::kDrawingFlipVertical, BST_CHECKED);
                    Type(page, qd::kDrawingRotation, u"400");
                    Type(page, qd::kDrawingLineWidth, u"12.6");  // above a quarter of 1000
                    ExpectRefused(page, u"The size is invalid.", qd::kDrawingLineWidth);
                    Type(page, qd::kDrawingLineWidth, u"2");
                    EXPECT_TRUE(Ok(page));
                  }),
              qd::kDialogConfirmed);
    EXPECT_EQ(Held(r.border_width), 40);
    // An angle above the range is not refused but limited: 400 becomes 359.
    EXPECT_EQ(Held(r.option), c.turns ? 359 : 0xFFFF);
    EXPECT_EQ(Held(r.drawing_style), c.turns ? 0x3 : 0x2);
  }
}

TEST_F(ObjectAttributesDialog, TheSavingPageFollowsTheFormatListAndStoresTheWholeNamesFilePart) {
  ObjectDialogRecord r = Record(0x8000);
  const std::u16string list(u"Bitmap\0*.bmp\0Metafile\0*.wmf\0PNG image\0*.png\0JPEG image\0*.jpg\0", 60);
  r.export_formats = ListBlock(list);
  r.saving_style = 2;
  // The format counts from 1, so 4 selects index 3. The saved resolution is left at 0, which makes
  // the page show the 300 of the image.
  r.save_format = 4;
  r.image_resolution = 300;
  // The long folder makes a path of 1 + 100 + 1 + 11 = 113 characters. The page has to handle the
  // whole path and still hand back only the file part.
  std::u16string folder(100, u'd');
  const std::u16string name = u"/" + folder + u"/picture.jpg";
  std::copy(name.begin(), name.end(), r.file_name);
  FirstPage(&r, 2);
  EXPECT_EQ(Run(&r,
                [&](HWND page) {
                  EXPECT_FALSE(Enabled(page, qd::kSavingReference)) << "no source file";
                  EXPECT_EQ(Selection(page, qd::kSavingFormat), 3);
                  EXPECT_TRUE(Enabled(page, qd::kSavingQuality)) << "the fourth entry";
                  EXPECT_EQ(Field(page, qd::kSavingResolution), u"300") << "0: the source resolution";
                  // Another format changes the extension in the name field, here from jpg to png,
                  // and leaves folder and base name alone. It also turns off the quality, which
                  // belongs to the fourth entry.
                  Choose(page, qd::kSavingFormat, 2);
                  EXPECT_EQ(Field(page, qd::kSavingName), name.substr(0, name.size() - 3) + u"png");
                  EXPECT_FALSE(Enabled(page, qd::kSavingQuality));
                  Type(page, qd::kSavingResolution, u"0");
                  ExpectRefused(page, u"The resolution must be between 1 and the original resolution.",
                                qd::kSavingResolution);
                  Type(page, qd::kSavingResolution, u"301");
                  ExpectRefused(page, u"The resolution must be between 1 and the original resolution.",
                                qd::kSavingResolution);
                  Type(page, qd::kSavingResolution, u"150");
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(std::u16string(r.file_name), u"picture.png") << "the file part after a folder of 100 characters";
  EXPECT_EQ(Held(r.save_format), 3);
  EXPECT_EQ(Held(r.save_resolution), 150);
  EXPECT_EQ(Held(r.saving_style), 2);
  GlobalFree(r.export_formats);
}

TEST_F(ObjectAttributesDialog, HostedOkSendsTheRecordWithTheIdAndFreesEveryStringOnce) {
  // Counted before anything is allocated, so equality at the end means that the dialog freed the
  // blocks it was given as well as its own.
  const UINT blocks = QdTestCountGlobalBlocks();
  ObjectDialogRecord r = Record(0x8010);
  reinterpret_cast<qd::DialogHeader*>(r.header)->hosted = 1;
  r.description = FixedText(u"A barcode");
  r.barcode_text = SysAllocString(u"12345");
  r.barcode_data = ListBlock(std::u16string(u"EAN 13\0", 7));
  r.export_formats = ListBlock(std::u16string(u"PNG\0*.png\0", 10));
  // A hosted dialog returns at once, and the result is its window handle instead of a result code.
  // It outlives this call, so it cannot depend on the caller keeping the strings.
  auto host = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_OBJECTATTRIBUTES, 0, &r));
  ASSERT_TRUE(IsWindow(host));
  // The handles are cleared in the caller's record when the dialog takes them over. A caller that
  // frees its record afterwards cannot free them a second time.
  EXPECT_EQ(r.export_formats, nullptr);
  EXPECT_EQ(r.barcode_text, nullptr);
  EXPECT_EQ(r.barcode_data, nullptr);
  EXPECT_EQ(r.description, nullptr) << "the dialog owns it now";
  HWND page = qd::DescriptorOfPage(host)->page_window;
  SendMessageW(host, TCM_SETCURSEL, 0, 0);
  Type(page, qd::kLayoutY, u"0.5");
  // The recording covers just the OK, so messages from opening the dialog and typing do not count.
  StartSpy();
  SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
  StopSpy();
  EXPECT_FALSE(IsWindow(host));
  int applies = 0;
  for (const SeenMessage& m : Seen()) {
    // Only messages to the editor window are counted. There must be exactly one, with the id of
    // the object and a record in lparam.
    if (m.message != QDM_APPLYOBJECTDIALOG || m.window != editor_) continue;
    ++applies;
    EXPECT_EQ(m.wparam, kId);
    EXPECT_NE(m.lparam, 0);
  }
  EXPECT_EQ(applies, 1);
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << "descriptor, lists and description freed";

  // Cancel sends nothing.
  ObjectDialogRecord again = Record(0x8000);
  reinterpret_cast<qd::DialogHeader*>(again.header)->hosted = 1;
  host = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_OBJECTATTRIBUTES, 0, &again));
  ASSERT_TRUE(IsWindow(host));
  StartSpy();
  SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  StopSpy();
  EXPECT_FALSE(IsWindow(host));
  EXPECT_EQ(CountSeen(QDM_APPLYOBJECTDIALOG), 0);
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
}

TEST_F(ObjectAttributesDialog, EveryHostedPageDrawsItsPicture) {
  const struct {
    uint16_t kind;
    int page;
    const char* title;
  } cases[] = {{0x8000, 0, "Wrapping"}, {0x8000, 1, "Distance to Text"}, {0x8000, 2, "Saving"},
               {0x8007, 2, "Inner Margins"}, {0x8010, 2, "Barcode"}, {0x8011, 2, "Outline"}};
  const UINT blocks = QdTestCountGlobalBlocks();
  for (const auto& c : cases) {
    ObjectDialogRecord r = Record(c.kind);
    reinterpret_cast<qd::DialogHeader*>(r.header)->hosted = 1;
    FirstPage(&r, c.page);
    auto host = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_OBJECTATTRIBUTES, 0, &r));
    ASSERT_TRUE(IsWindow(host));
    // The answer is a global block with zero-terminated wide text, and the receiver has to free
    // it. A block left over would show in the count at the end.
    auto block = reinterpret_cast<HGLOBAL>(SendMessageW(host, QDM_GETVIEWSVG, 0, 0));
    ASSERT_NE(block, nullptr) << c.title;
    const auto* text = static_cast<const WCHAR*>(GlobalLock(block));
    std::string svg;
    // Narrowed for the search only. Characters outside ASCII become '?', which does no harm
    // because the titles looked for are plain ASCII.
    for (const WCHAR* at = text; *at != 0; ++at) svg.push_back(static_cast<char>(*at < 128 ? *at : '?'));
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_NE(svg.find("<svg"), std::string::npos) << c.title;
    EXPECT_NE(svg.find(c.title), std::string::npos) << c.title;
    // Closed without OK or Cancel: destroying the window alone has to release everything the
    // dialog holds.
    DestroyWindow(host);
  }
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
}

TEST_F(ObjectAttributesDialog, GermanPagesAreTheirOwnTemplates) {
  // One control for each page is enough to tell which template was loaded. The texts are compared
  // with their '&' marks, as the templates contain them.
  const struct {
    uint16_t kind;
    int page;
    int control;
    const char16_t* text;
  } cases[] = {{0x8000, 0, qd::kLayoutMoveWithText, u"Objekt mit Text &verschieben"},
               {0x8000, 1, qd::kSizeMovable, u"Mit der Maus &verschiebbar"},
               {0x8000, 2, qd::kSavingEmbed, u"&Daten im Dokument einbetten"},
               {0x8007, 2, qd::kColourOtherBackground, u"&Weitere..."},
               {0x8010, 2, 89, u"&Kodierung:"},
               {0x8011, 2, qd::kDrawingFlipVertical, u"&Vertikal"}};
  for (const auto& c : cases) {
    ObjectDialogRecord r = Record(c.kind);
    reinterpret_cast<qd::DialogHeader*>(r.header)->language = 49;
    FirstPage(&r, c.page);
    std::u16string text;
    EXPECT_EQ(Run(&r, [&](HWND page) { text = Field(page, c.control); }), qd::kDialogCancelled);
    EXPECT_EQ(text, c.text) << c.control;
  }
}

// The host's texts: "Host n" for the dialog text requests n of the object pages.
INT ObjectHostTexts(UINT request, WCHAR* buffer) {
  const UINT n = request & 0xFFFF;
  // The high word must be 0xFF and the low word a number from 2100 to 4199. Anything else returns
  // 0 and leaves the buffer untouched.
  if ((request & 0xFFFF0000u) != 0xFF0000u || n < 2100 || n > 4199) return 0;
  const std::string number = std::to_string(n);
  const std::u16string text = u"Host " + std::u16string(number.begin(), number.end());
  // The length of the buffer is not passed in. The longest answer, such as "Host 4199", needs 9
  // characters and the zero.
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<INT>(text.size());
}

TEST_F(ObjectAttributesDialog, HostTextsFollowEachPagesList) {
  // The number in each text shows which entry of its page's list the control received. A list
  // shifted by one entry, or taken from another page, would give a different number.
  const struct {
    uint16_t kind;
    int page;
    int control;
    const char16_t* text;
  } cases[] = {{0x8000, 0, qd::kLayoutMoveWithText, u"Host 2108"}, {0x8000, 0, qd::kWrapInLine, u"Host 2102"},
               {0x8000, 1, 95, u"Host 2217"},                    {0x8000, 2, qd::kSavingEmbed, u"Host 2302"},
               {0x8007, 2, 95, u"Host 2416"},                    {0x8010, 2, qd::kColourOtherBackground, u"Host 3503"},
               {0x8011, 2, qd::kDrawingFlipVertical, u"Host 4114"}};
  for (const auto& c : cases) {
    ObjectDialogRecord r = Record(c.kind);
    auto* header = reinterpret_cast<qd::DialogHeader*>(r.header);
    header->language = 20000;
    // The module handle carries the address of the function here. It is set together with language
    // 20000, so that the texts come from the host.
    header->string_module = reinterpret_cast<HANDLE>(&ObjectHostTexts);
    FirstPage(&r, c.page);
    std::u16string text;
    EXPECT_EQ(Run(&r, [&](HWND page) { text = Field(page, c.control); }), qd::kDialogCancelled);
    EXPECT_EQ(text, c.text) << c.control;
  }
}

}  // namespace
}  // namespace dialogtest
