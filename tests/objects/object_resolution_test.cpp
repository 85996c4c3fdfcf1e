// Object windows at a new screen resolution: the watchers take it for their handles and
// frames (OLE objects keep theirs), and the windows the host draws take their size again.
//
// The editor reaches these only through WM_DPICHANGED_BEFOREPARENT, which needs a window
// resolution this platform does not give (GetWindowDpi answers 0), so the test calls them on
// an object list of its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/editor_instance.h"
#include "core/process_tables.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_watcher.h"
#include "objects/object_window_resolution.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace {

// The flag half of a watcher's data word. Add combines it with 96, so these bits have to lie above
// the low 16, which the tests read separately as the resolution.
constexpr uint32_t kWatchBits = qd::kWatchSelectable | qd::kWatchMovable | qd::kWatchObject;

// Gives the functions under test a private object list, an owner window and a bare editor
// instance, with no running editor behind them.
class ObjectResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process table holds a plain pointer to the list. It has to be put back in TearDown, or
    // later tests would follow a pointer into a destroyed fixture.
    saved_ = qd::GetProcessTables().objects;
    qd::GetProcessTables().objects = &list_;
    owner_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(owner_, nullptr);
    instance_ = std::make_unique<qd::CEditorInstance>();
    instance_->zoom = 100;
    instance_->host_mode = 1;
  }
  void TearDown() override {
    // The object windows go before their owner, because destroying the owner also destroys its
    // children and would leave dead handles in windows_. The saved list returns only after all
    // windows are gone.
    for (HWND w : windows_) DestroyWindow(w);
    DestroyWindow(owner_);
    qd::GetProcessTables().objects = saved_;
  }
  // An object window of the control id, twips size w x h, watched with 96 dpi handles.
  uint16_t Add(int control_id, int32_t w, int32_t h, uint32_t flags = 0) {
    // The starting size of 10 x 10 pixels matches none of the sizes computed later, so a window
    // that still measures 10 was not resized.
    HWND window = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), nullptr, nullptr);
    windows_.push_back(window);
    qd::ObjectRecord r{};
    r.window = window;
    r.owner = owner_;
    r.width = w;
    r.height = h;
    // The stored scales must not enter the host-drawn sizes: 1440 twips have to come out as a full
    // inch although 50 is stored here.
    r.horizontal_scale = r.vertical_scale = 50;
    r.mode = 1;
    r.flags = flags;
    const uint16_t id = list_.Add(r);
    qd::ErrorCode error = qd::kOk;
    // The low half starts at 96, the value that windows exempt from the update must still show
    // afterwards.
    qd::CreateObjectWatcher(window, 1, kWatchBits | 96, 1, &error);
    EXPECT_EQ(error, qd::kOk);
    return id;
  }
  // Returns the whole word, flags above and resolution below, so callers mask the half they want.
  // The id must be in the list, as the result of Find is not checked.
  uint32_t Watch(uint16_t id) { return list_.Find(id)->watcher_data; }
  SIZE Size(uint16_t id) {
    RECT r{};
    GetWindowRect(list_.Find(id)->window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  qd::ObjectList list_;
  qd::ObjectList* saved_ = nullptr;
  HWND owner_ = nullptr;
  std::vector<HWND> windows_;
  std::unique_ptr<qd::CEditorInstance> instance_;
};

TEST_F(ObjectResolution, WatchersTakeTheNewResolutionButOleObjectsKeepTheirs) {
  const uint16_t image = Add(qd::kImageControlId, 1440, 720);
  const uint16_t chart = Add(qd::kChartControlId, 1440, 720);
  // Shares its control id with the adopted window below. Only kObjectOle differs, so the flag and
  // not the id has to decide which one keeps its resolution.
  const uint16_t ole = Add(qd::kOleControlId, 1440, 720, qd::kObjectOle);
  const uint16_t window = Add(qd::kOleControlId, 1440, 720);  // an adopted window, no OLE object
  struct Case {
    uint16_t resolution;
    uint32_t stored;
  };
  // The passes run on the same watchers, so each value replaces the one before. Going from 0xFFFE
  // to 120 shows that the low half is cleared first: merely or-ing 120 in would leave 0xFFFE.
  // 0xFFFE also shows that a value with the top bit set does not spill into the flags.
  for (const Case& c : {Case{144, 144}, Case{0xFFFE, 0xFFFE}, Case{120, 120}}) {
    instance_->screen_resolution = c.resolution;
    HDC dc = GetDC(owner_);
    EXPECT_EQ(qd::UpdateObjectWatcherDpi(owner_, dc, instance_.get()), qd::kOk);
    ReleaseDC(owner_, dc);
    for (uint16_t id : {image, chart, window}) {
      EXPECT_EQ(Watch(id) & 0xFFFF, c.stored) << id;
      EXPECT_EQ(Watch(id) & 0xFFFF0000, kWatchBits) << "the bits above stay";
    }
    EXPECT_EQ(Watch(ole), kWatchBits | 96);
  }
}

TEST_F(ObjectResolution, OnlyTheOwnersWindowsAreTouched) {
  const uint16_t mine = Add(qd::kImageControlId, 1440, 720);
  const uint16_t other = Add(qd::kImageControlId, 1440, 720);
  // A made-up handle that differs from owner_, put in after the watcher exists, so both windows
  // start out alike at 96.
  list_.Find(other)->owner = reinterpret_cast<HWND>(0x1234);
  instance_->screen_resolution = 192;
  HDC dc = GetDC(owner_);
  EXPECT_EQ(qd::UpdateObjectWatcherDpi(owner_, dc, instance_.get()), qd::kOk);
  ReleaseDC(owner_, dc);
  EXPECT_EQ(Watch(mine) & 0xFFFF, 192u);
  EXPECT_EQ(Watch(other) & 0xFFFF, 96u);
}

TEST_F(ObjectResolution, HostDrawnWindowsTakeTheirUnscaledTwipsSize) {
  const uint16_t chart = Add(qd::kChartControlId, 1440, 720);
  const uint16_t barcode = Add(qd::kBarcodeControlId, 2880, 360);
  const uint16_t drawing = Add(qd::kDrawingControlId, 720, 1440);
  const uint16_t image = Add(qd::kImageControlId, 1440, 720);
  struct Case {
    uint16_t resolution;
    uint16_t zoom;
  };
  for (const Case& c : {Case{96, 100}, Case{144, 100}, Case{96, 200}}) {
    instance_->screen_resolution = c.resolution;
    instance_->zoom = c.zoom;
    HDC dc = GetDC(owner_);
    EXPECT_EQ(qd::ResizeHostObjectWindows(owner_, instance_.get(), dc), qd::kOk);
    ReleaseDC(owner_, dc);
    // Pixels in 1440 twips: 96 at zoom 100, 144 at resolution 144, and 96 * 200 / 100 = 192 at
    // zoom 200. The barcode of 2880 x 360 twips is then 384 x 48 in the last case.
    const int inch = c.resolution * c.zoom / 100;
    EXPECT_EQ(Size(chart).cx, inch);
    EXPECT_EQ(Size(chart).cy, inch / 2);
    EXPECT_EQ(Size(barcode).cx, 2 * inch);
    EXPECT_EQ(Size(barcode).cy, inch / 4);
    EXPECT_EQ(Size(drawing).cx, inch / 2);
    EXPECT_EQ(Size(drawing).cy, inch);
    EXPECT_EQ(Size(image).cx, 10) << "an image keeps its window";
  }
}

}  // namespace
