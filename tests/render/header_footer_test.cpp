// Headers and footers: the registry's ids and references, adding and removing kinds through
// real editor windows, measuring, the message target after destruction, the checks of a
// loaded image, activation's undo token and the page-number field text.
#include <gtest/gtest.h>

#include <cstring>

#include "core/instance_access.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "fields/page_number_fields.h"
#include "io/native_header_footer.h"
#include "layout/document_extent.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "render/header_footer_messages.h"
#include "render/header_footer_placement.h"
#include "render/header_footer_registry.h"
#include "render/header_footer_windows.h"
#include "store/text_block.h"

namespace {

// Exercises headers and footers through a real top-level editor window, mostly by sending it
// messages and then reading the results straight from the locked instance and the process-wide
// registry. The fixture builds fresh module state and a window for each test, and tears down the
// window before the module. Sections hold registry ids in their links, and the registry maps an id
// to a window with a reference count, so the tests compare links, counts and live windows.
// Notifications may be in the instance's queue or already handed to the callback, so the helpers
// deal with both places together. The last two tests need neither window nor module.
std::vector<UINT>& Delivered() {
  static std::vector<UINT> codes;
  return codes;
}
INT Record(NotificationRecord* record) {
  Delivered().push_back(record->code);
  return 0;
}

class HeaderFooterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state is replaced before InitModule runs, so registry entries or settings left by an
    // earlier test cannot reach this one.
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    SendMessageW(window_, QDM_SETNOTIFYCALLBACK, 0, reinterpret_cast<LPARAM>(&Record));
    // The list of codes is a function static that outlives the fixture, so it is emptied here,
    // after the window's creation and the callback setup.
    Delivered().clear();
  }
  void TearDown() override {
    // The window goes while the module is still initialised. The check is needed because TearDown
    // also runs when the assertion in SetUp failed and left no window.
    if (window_) DestroyWindow(window_);
    qd::ShutdownModule();
  }
  // For a child window the menu argument carries the control id. Ids count up from 32778 by kind
  // index, so 32780 is kind 2.
  HWND Child(UINT id) {
    return CreateWindowExW(0, u"QD34", u"", WS_CHILD, 0, 0, 100, 40, window_, reinterpret_cast<HMENU>(uintptr_t{id}),
                           nullptr, nullptr);
  }
  qd::HeaderFooterRegistry& Registry() { return *qd::ProcessHeaderFooterRegistry(); }
  void ThreeSections() {
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one\rtwo\rthree"));
    // Counting one position for each paragraph break, 4 is the start of "two" and 8 the start of
    // "three" in the text as set. A failed assertion leaves only this helper, not the calling
    // test.
    for (int32_t at : {4, 8}) {
      const INT pair[2] = {at, at};
      SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
      ASSERT_EQ(SendMessageW(window_, QDM_INSERTSECTIONBREAK, 0x200, LPARAM{-1}), 1);
    }
  }
  // Returns copies in block order, so callers can compare them after the lock is released. They
  // are a snapshot: a test must call this again after a message that changes the links.
  std::vector<qd::SectionEntry> Entries() {
    std::vector<qd::SectionEntry> out;
    qd::LockedInstance instance(window_);
    for (qd::CTextBlock* b = instance->first_block; b; b = b->next) {
      for (uint16_t i = 0; i < b->sections.count; ++i) out.push_back(b->sections[i]);
    }
    return out;
  }
  // Queued and not yet delivered, plus delivered to the host.
  int Queued(uint16_t code) {
    int n = 0;
    for (UINT c : Delivered()) n += c == code;
    qd::LockedInstance instance(window_);
    for (uint16_t i = 0; i < instance->notifications.count; ++i) n += instance->notifications.entries[i].code == code;
    return n;
  }
  // Both places are emptied because Queued adds them up; clearing just one would leave old codes
  // in the count.
  void ClearQueue() {
    Delivered().clear();
    qd::LockedInstance instance(window_);
    qd::ClearNotificationQueue(&instance->notifications);
  }
  HWND window_ = nullptr;
};

TEST_F(HeaderFooterTest, RegistryTakesTheLowestFreeIdAndCountsReferences) {
  HWND a = Child(32778), b = Child(32780), c = Child(32779);
  uint16_t ids[3] = {};
  for (int i = 0; HWND w : {a, b, c}) ASSERT_EQ(Registry().Add({w, 400, 0, nullptr}, &ids[i++]), qd::kOk);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 3);
  uint16_t again = 0;
  // Adding a window that is already registered gives back its existing id and takes one more
  // reference, which is why Find answers 2 for id 1 below.
  ASSERT_EQ(Registry().Add({a, 400, 0, nullptr}, &again), qd::kOk);
  EXPECT_EQ(again, 1);
  EXPECT_EQ(Registry().Find(1, nullptr), 2);
  ASSERT_EQ(Registry().Release(2, false), qd::kOk);
  EXPECT_FALSE(IsWindow(b)) << "the last reference destroys the window";
  EXPECT_EQ(Queued(QDN_HEADERFOOTERDESTROYED), 1);
  HWND d = Child(32781);
  uint16_t next = 0;
  // Ids 1 and 3 are still taken, so the gap left by releasing 2 is filled before 4 is used.
  ASSERT_EQ(Registry().Add({d, 400, 0, nullptr}, &next), qd::kOk);
  EXPECT_EQ(next, 2);
  // An unknown id in a registry with entries gives 15956, while releasing from an empty registry
  // gives 15955 in the next test.
  EXPECT_EQ(Registry().Release(9, false), 15956);
  EXPECT_TRUE(Registry().Check());
}

TEST_F(HeaderFooterTest, EmptyRegistryRefusesReferences) {
  uint16_t id = 5;
  EXPECT_EQ(Registry().AddRef(&id), 15952);
  EXPECT_EQ(Registry().Release(1, false), 15955);
}

TEST_F(HeaderFooterTest, ArrayGrowsAndShrinksByTheTableRule) {
  struct Case { uint16_t from, to, capacity; };
  // Capacity does not follow the count exactly: 3 entries get 4 slots and 5 get 8, while going
  // from 8 down to 2 still keeps 4. Going to 0 leaves no slots.
  for (const Case& c : {Case{0, 1, 2}, Case{2, 3, 4}, Case{4, 5, 8}, Case{8, 2, 4}, Case{8, 0, 0}}) {
    qd::HeaderFooterRegistry r;
    ASSERT_TRUE(r.Resize(c.from));
    ASSERT_TRUE(r.Resize(c.to));
    EXPECT_EQ(r.capacity(), c.capacity) << c.from << " -> " << c.to;
  }
}

TEST_F(HeaderFooterTest, AddForEverySectionSharesOneLinkAndRemoveTakesTheEvenHeader) {
  ThreeSections();
  ASSERT_EQ(Entries().size(), 3u);
  // Setting up the sections can raise notifications too, so they are dropped here and the counts
  // of exactly one belong to the add alone.
  ClearQueue();
  EXPECT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  EXPECT_EQ(Queued(QDN_HEADERFOOTERCREATED), 1);
  EXPECT_EQ(Queued(QDN_CONTENTCHANGED), 1);
  const auto entries = Entries();
  ASSERT_NE(entries[0].links[0], 0);
  for (const auto& e : entries) EXPECT_EQ(e.links[0], entries[0].links[0]);
  EXPECT_EQ(Registry().count(), 1);
  // Find answers the reference count: one window, held once by each of the three sections.
  EXPECT_EQ(Registry().Find(entries[0].links[0], nullptr), 3);

  // Bit 0x80 is kind index 4, hence links[4]. The removal below names only 0x1, yet both links
  // must be cleared and the registry must end up empty.
  EXPECT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x80), 2);
  ASSERT_NE(Entries()[0].links[4], 0);
  EXPECT_EQ(SendMessageW(window_, QDM_REMOVEHEADERFOOTER, 0, 0x1), 2);
  for (const auto& e : Entries()) {
    EXPECT_EQ(e.links[0], 0);
    EXPECT_EQ(e.links[4], 0) << "removing the header removes the even-page header";
  }
  EXPECT_EQ(Registry().count(), 0);
}

TEST_F(HeaderFooterTest, OwnWindowsPerSection) {
  ThreeSections();
  // With 0xFFFE in place of 0 each section gets a window of its own. Bit 0x4 is kind index 2, and
  // the registry count of 3 also rules out the first and last section sharing one.
  EXPECT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0xFFFE, 0x4), 2);
  const auto entries = Entries();
  EXPECT_NE(entries[0].links[2], entries[1].links[2]);
  EXPECT_NE(entries[1].links[2], entries[2].links[2]);
  EXPECT_EQ(Registry().count(), 3);
}

TEST_F(HeaderFooterTest, MeasuresOncePerWidth) {
  ThreeSections();
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  const uint16_t link = Entries()[0].links[0];
  qd::HeaderFooterWindowRecord record{};
  ASSERT_GT(Registry().Find(link, &record), 0);
  SendMessageW(record.window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"header"));
  qd::LockedInstance instance(window_);
  // The left and right edges 1134 and 10134 give the width 9000 that the record must hold
  // afterwards. The result is the child's own document extent plus 30.
  const int32_t height = qd::MeasureHeaderFooter(instance.get(), record.window, link, 1134, 1134 + 9000, 15000, nullptr);
  int32_t document = 0;
  {
    qd::LockedInstance child(record.window);
    document = qd::GetDocumentExtent(child.get(), '&');
  }
  EXPECT_GT(document, 0);
  EXPECT_EQ(height, document + 30);
  // The record is a copy, so it is fetched again to see the measurement stored in the registry.
  ASSERT_GT(Registry().Find(link, &record), 0);
  EXPECT_EQ(record.measured_height, document + 30);
  EXPECT_EQ(record.measured_width, 9000);
  {
    qd::LockedInstance child(record.window);
    EXPECT_EQ(child->style_options & 0x800u, 0u) << "keep-layout is on only while fitted to the content";
  }
  RECT before{};
  GetWindowRect(record.window, &before);
  qd::SectionEntry entry = Entries()[0];
  qd::SectionFormat format{};
  qd::InitDefaultSectionFormat(&format);
  // The width must equal the measured 9000, otherwise the area query would not be a repeat at the
  // same width.
  format.text_width = 9000;
  RECT area{};
  EXPECT_EQ(qd::GetHeaderFooterArea(entry, 0, &format, instance.get(), &area, nullptr, nullptr), record.window);
  EXPECT_EQ(area.bottom - area.top, document + 30);
  RECT after{};
  GetWindowRect(record.window, &after);
  EXPECT_TRUE(EqualRect(&before, &after)) << "a second query at the same width does not resize";
}

TEST_F(HeaderFooterTest, DestroyingTheTargetClearsIt) {
  ThreeSections();
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  EXPECT_EQ(SendMessageW(window_, QDM_SETMESSAGETARGET, 1, 0x1), 1);
  EXPECT_EQ(SendMessageW(window_, QDM_SETMESSAGETARGET, 1, 0x1), 0) << "refused while a target is set";
  // Removing the header destroys the shared window, so a target left set would refer to a window
  // that no longer exists.
  ASSERT_EQ(SendMessageW(window_, QDM_REMOVEHEADERFOOTER, 0, 0x1), 2);
  qd::LockedInstance instance(window_);
  EXPECT_EQ(instance->header_footer_target, nullptr);
}

TEST_F(HeaderFooterTest, LoadRefusesShortAndForeignBlocks) {
  struct Case { size_t size; uint16_t version; uint32_t piece_offset; };
  // In turn: too few bytes, a version too low, a version too high, and a piece offset of 400 in a
  // block of 20 bytes. Version 1800 with offset 14 is accepted further down.
  for (const Case& c : {Case{8, 1800, 14}, Case{14, 100, 14}, Case{14, 3401, 14}, Case{20, 1800, 400}}) {
    std::vector<uint8_t> bytes(c.size, 0);
    qd::NativeHeader h{c.version, 0, c.piece_offset, 0, 0};
    // Only as much of the header as fits is copied, since the first case has just 8 bytes.
    std::memcpy(bytes.data(), &h, std::min(sizeof(h), c.size));
    qd::NativeHeader out{};
    EXPECT_NE(qd::CheckNativeImage(bytes.data(), bytes.size(), &out), qd::kOk) << c.size << " " << c.version;
  }
  qd::NativeHeader good{1800, 0, 14, 0, 0}, out{};
  EXPECT_EQ(qd::CheckNativeImage(reinterpret_cast<const uint8_t*>(&good), sizeof(good), &out), qd::kOk);
  ThreeSections();
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  // The block's contents are not initialised, so the refusal has to rest on its 6 bytes of size.
  // The test frees the block itself after the message was refused.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
  EXPECT_EQ(SendMessageW(window_, QDM_LOADHEADERFOOTER, (1u << 16) | 0x1, reinterpret_cast<LPARAM>(block)), 0);
  GlobalFree(block);
}

TEST_F(HeaderFooterTest, HeaderFooterWindowsAndOptions) {
  ThreeSections();
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  qd::HeaderFooterWindowRecord record{};
  ASSERT_GT(Registry().Find(Entries()[0].links[0], &record), 0);
  EXPECT_EQ(SendMessageW(window_, QDM_ISHEADERFOOTERWINDOW, 0, reinterpret_cast<LPARAM>(record.window)), 1);
  EXPECT_EQ(SendMessageW(window_, QDM_ISHEADERFOOTERWINDOW, 0, reinterpret_cast<LPARAM>(window_)), 0);
  EXPECT_EQ(SendMessageW(window_, QDM_SETHEADERFOOTERSTYLE, 0xC0FF, 0), 1);
  // The low byte of 0xC0FF is dropped; what remains are the two click options 0x8000 and 0x4000.
  EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERSTYLE, 0, 0), 0xC000);
  // A low word of 16 stands for no active header or footer. It cannot be mistaken for a kind, as
  // 0x10 is not one of the kind bits.
  EXPECT_EQ(SendMessageW(window_, QDM_GETACTIVEHEADERFOOTER, 0, 0) & 0xFFFF, 16);
}

TEST_F(HeaderFooterTest, ClicksFollowTheOptions) {
  qd::LockedInstance instance(window_);
  instance->view_mode = 0x100;
  // Nothing active: a single click without option 0x8000 and a double click with 0x4000 do nothing.
  EXPECT_EQ(qd::ActivateHeaderFooter(window_, instance.get(), WM_LBUTTONDOWN, 0, 0), 0);
  instance->header_footer_options = 0x4000;
  EXPECT_EQ(qd::ActivateHeaderFooter(window_, instance.get(), WM_LBUTTONDBLCLK, 0, 0), 0);
  instance->view_mode = 0;
  // Option 0x8000 is set so that the view mode alone is left to refuse the single click.
  instance->header_footer_options = 0x8000;
  EXPECT_EQ(qd::ActivateHeaderFooter(window_, instance.get(), WM_LBUTTONDOWN, 0, 0), 0) << "outside page view";
}

TEST_F(HeaderFooterTest, DeactivationClosesOnlyARecordItOpened) {
  HWND child = Child(32778);
  qd::LockedInstance instance(window_);
  instance->active_header_footer = child;
  // A token of 0 means that no undo record was opened, so deactivation must leave it at 0. The
  // second call finds nothing active and answers 0.
  instance->header_footer_undo_token = 0;
  EXPECT_EQ(qd::DeactivateHeaderFooter(window_, instance.get(), false), 1);
  EXPECT_EQ(instance->active_header_footer, nullptr);
  EXPECT_EQ(instance->header_footer_undo_token, 0u);
  EXPECT_EQ(qd::DeactivateHeaderFooter(window_, instance.get(), false), 0);
}

TEST(PageNumberFields, TextFollowsTypeData) {
  struct Case { int type; bool has_data; uint32_t data; int32_t page, count; const char16_t* text; };
  // Type 3 prints the page and type 9 the count. The same low word 5 gives a Roman numeral for
  // type 3 but plain "10" for type 9, and without data page 4 is simply "4".
  for (const Case& c : {Case{3, true, (6u << 16) | 5, 3, 10, u"VII"}, Case{9, true, (3u << 16) | 5, 3, 10, u"10"},
                        Case{3, false, 0, 4, 10, u"4"}, Case{3, true, (3u << 16) | 1, 2, 9, u"2"}}) {
    EXPECT_EQ(qd::PageNumberFieldText(c.type, c.has_data, c.data, c.page, c.count), c.text);
  }
}

TEST(HeaderFooterKinds, BitsAndIndexes) {
  // The position in this table is the kind index, which also selects the entry in a section's
  // links. The index lookup must ignore higher bits such as 0x10000.
  const uint32_t bits[6] = {0x1, 0x2, 0x4, 0x8, 0x80, 0x8000};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(qd::GetHeaderFooterKindBit(k), bits[k]);
    EXPECT_EQ(qd::GetHeaderFooterKindIndex(bits[k] | 0x10000), k);
    EXPECT_EQ(qd::GetHeaderFooterKindFromId(32778 + k), k);
  }
  EXPECT_EQ(qd::GetHeaderFooterKindIndex(0x10), -1);
}

}  // namespace
