// The watcher's table of saved procedures: after any mix of sets, erases and look-ups (the
// remembered last answer among them), it answers what a plain map answers.
#include "objects/saved_procedure_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

LRESULT First(HWND, UINT, WPARAM, LPARAM) { return 1; }
LRESULT Second(HWND, UINT, WPARAM, LPARAM) { return 2; }
LRESULT Third(HWND, UINT, WPARAM, LPARAM) { return 3; }

// Window handles as the platform makes them: a tag, a kind, a generation and a slot.
HWND Handle(uint32_t slot, uint32_t generation) {
  const uint64_t value = 0xFFFF800000000000ull | (uint64_t{1} << 40) | (uint64_t{generation & 0xFFFF} << 24) | slot;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

TEST(SavedProcedureTable, AnswersAsAPlainMapThroughGrowthAndErasure) {
  const WNDPROC procedures[] = {&First, &Second, &Third};
  for (const uint32_t seed : {1u, 42u, 90210u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    qd::SavedProcedureTable table;
    std::unordered_map<HWND, WNDPROC> expected;
    // Few slots and generations, so that sets, erases and asks keep meeting the same windows
    // and the runs of neighbouring entries are long.
    auto some_window = [&] { return Handle(static_cast<uint32_t>(pick(1, 3000)), static_cast<uint32_t>(pick(1, 2))); };
    for (int step = 0; step < 60000; ++step) {
      const HWND window = some_window();
      switch (pick(0, 5)) {
        case 0:
        case 1: {
          const WNDPROC procedure = procedures[pick(0, 2)];
          table.Set(window, procedure);
          expected[window] = procedure;
          break;
        }
        case 2:
          table.Erase(window);
          expected.erase(window);
          break;
        default: {
          auto it = expected.find(window);
          const WNDPROC want = it == expected.end() ? nullptr : it->second;
          ASSERT_EQ(table.Find(window), want) << "step " << step;
          ASSERT_EQ(table.Find(window), want) << "asked again, step " << step;
          break;
        }
      }
      ASSERT_EQ(table.size(), expected.size());
    }
    for (const auto& [window, procedure] : expected) ASSERT_EQ(table.Find(window), procedure);
    for (auto it = expected.begin(); it != expected.end(); it = expected.erase(it)) table.Erase(it->first);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.Find(some_window()), nullptr);
  }
}

TEST(SavedProcedureTable, TheRememberedAnswerFollowsEveryChange) {
  qd::SavedProcedureTable table;
  const HWND a = Handle(7, 1), b = Handle(8, 1);
  EXPECT_EQ(table.Find(a), nullptr) << "an empty table";
  table.Set(a, &First);
  EXPECT_EQ(table.Find(a), &First);
  table.Set(a, &Second);
  EXPECT_EQ(table.Find(a), &Second) << "a new procedure for the window asked last";
  table.Erase(a);
  EXPECT_EQ(table.Find(a), nullptr) << "the window asked last is forgotten";
  table.Set(b, &Third);
  EXPECT_EQ(table.Find(b), &Third);
  EXPECT_EQ(table.Find(nullptr), nullptr);
  table.Set(nullptr, &First);
  EXPECT_EQ(table.Find(nullptr), nullptr) << "no window, no procedure";
  EXPECT_EQ(table.size(), 1u);
}

}  // namespace
