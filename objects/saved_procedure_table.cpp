// The saved procedures by window (see saved_procedure_table.h).
#include "objects/saved_procedure_table.h"

namespace qd {

void SavedProcedureTable::Set(HWND window, WNDPROC procedure) {
  last_window_ = nullptr;
  if (window == nullptr) return;
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  size_t i = Home(window);
  while (slots_[i].window != nullptr && slots_[i].window != window) i = (i + 1) & Mask();
  if (slots_[i].window == nullptr) ++used_;
  slots_[i] = Slot{window, procedure};
}

void SavedProcedureTable::Erase(HWND window) {
  last_window_ = nullptr;
  if (window == nullptr || slots_.empty()) return;
  size_t i = Home(window);
  while (slots_[i].window != window) {
    if (slots_[i].window == nullptr) return;
    i = (i + 1) & Mask();
  }
  // Backward shift: later entries of the run move up into the hole, so no marks are left.
  for (size_t j = (i + 1) & Mask(); slots_[j].window != nullptr; j = (j + 1) & Mask()) {
    const size_t home = Home(slots_[j].window);
    // The entry at j may fill the hole at i unless its home lies cyclically in (i, j].
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --used_;
}

void SavedProcedureTable::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  const size_t size = old.empty() ? 64 : old.size() * 2;
  slots_.assign(size, Slot{});
  used_ = 0;
  for (const Slot& slot : old) {
    if (slot.window != nullptr) Set(slot.window, slot.procedure);
  }
}

}  // namespace qd
