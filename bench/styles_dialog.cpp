// The styles dialog on 100 to 10,000 styles, driven as a host drives an editor window: the
// hosted dialog opens, the middle style (whose descendants are half of the sheet) is
// modified in the style editor, the editor and the dialog end with OK and the editor window
// commits the change. The time per style should stay within 2x from 100 to 10,000 styles.
// Every run checks that the renamed style is there afterwards.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "core/record_initializers.h"
#include "dialogs/styles_dialog.h"
#include "format/style_description.h"
#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "qd34.h"

namespace bench {
namespace {

std::u16string NameOf(int i) {
  std::u16string digits;
  for (char c : std::to_string(100000 + i).substr(1)) digits.push_back(static_cast<char16_t>(c));
  return u"Style " + digits;
}

class World {
 public:
  static World& Get() {
    if (!world_) world_.reset(new World());
    return *world_;
  }
  static void Free() { world_.reset(); }
  host::EditorSession* Session(int styles) {
    auto found = sessions_.find(styles);
    if (found != sessions_.end()) return found->second.get();
    if (!library_) return nullptr;
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*library_, &why_);
    if (!session) return nullptr;
    (void)SendMessageW(session->editor(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Some text"));
    // Half the styles below the root, the other half below the middle one of those.
    const std::u16string middle = NameOf(styles / 4);
    for (int i = 0; i < styles; ++i) {
      qd::StyleDescription d;
      qd::InitStyleRecord(&d);
      const std::u16string name = NameOf(i);
      d.name = name.c_str();
      const char16_t* parent = i < styles / 2 ? u"" : middle.c_str();
      (void)SendMessageW(session->editor(), QDM_CREATESTYLE, reinterpret_cast<WPARAM>(parent),
                         reinterpret_cast<LPARAM>(&d));
    }
    (void)SendMessageW(session->editor(), QDM_CLEARUNDO, 0, 0);
    return (sessions_[styles] = std::move(session)).get();
  }
  const std::string& why() const { return why_; }
  ~World() {
    sessions_.clear();
    library_.reset();
  }

 private:
  World() { library_ = host::ComponentLibrary::Load(&why_); }

  static inline std::unique_ptr<World> world_;
  std::string why_;
  std::unique_ptr<host::ComponentLibrary> library_;
  std::map<int, std::unique_ptr<host::EditorSession>> sessions_;
};

void Command(HWND dialog, int id, UINT code) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// One round: open, select the middle style, Modify with the given name, OK, OK.
bool ModifyMiddle(HWND editor, const std::u16string& from, const std::u16string& to) {
  auto* dialog = reinterpret_cast<HWND>(SendMessageW(editor, QDM_STYLESDIALOG, 0x10000, 0));
  if (dialog == nullptr) return false;
  HWND list = GetDlgItem(dialog, qd::kStylesList);
  SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(from.c_str()));
  Command(dialog, qd::kStylesList, LBN_SELCHANGE);
  Command(dialog, qd::kStylesModify, BN_CLICKED);
  const auto* record = reinterpret_cast<const qd::StylesDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
  HWND style_editor = record != nullptr ? record->modify_editor : nullptr;
  if (style_editor == nullptr) {
    Command(dialog, IDCANCEL, BN_CLICKED);
    return false;
  }
  SetDlgItemTextW(style_editor, qd::kStyleName, to.c_str());
  Command(style_editor, IDOK, BN_CLICKED);
  Command(dialog, IDOK, BN_CLICKED);
  return !IsWindow(dialog) && SendMessageW(editor, QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(to.c_str())) == 1;
}

void ModifyStyle(benchmark::State& state) {
  const int styles = static_cast<int>(state.range(0));
  host::EditorSession* session = World::Get().Session(styles);
  if (session == nullptr) {
    state.SkipWithError(("no editor window: " + World::Get().why()).c_str());
    return;
  }
  const std::u16string names[2] = {NameOf(styles / 4), NameOf(styles / 4) + u" changed"};
  int round = 0;
  for (auto _ : state) {
    const bool right = ModifyMiddle(session->editor(), names[round % 2], names[(round + 1) % 2]);
    ++round;
    state.PauseTiming();
    (void)SendMessageW(session->editor(), QDM_CLEARUNDO, 0, 0);
    state.ResumeTiming();
    if (!right) {
      state.SkipWithError("the modified style is not in the sheet");
      return;
    }
  }
  state.counters["per_style"] =
      benchmark::Counter(static_cast<double>(styles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(ModifyStyle)->Name("styles_dialog_modify")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  bench::World::Free();
  benchmark::Shutdown();
  return 0;
}
