// SavedProcedureTable: the procedure a watcher replaced, by window.
//
// Open addressing with linear probing on a power-of-two table: a scroll step delivers three
// messages to each of hundreds of watched windows, and a node-based hash map cost a division
// and a cache miss per message. The last window asked for is remembered as well (a move's
// three messages come in a run); any change of the table forgets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qdwin/types.h"

namespace qd {

class SavedProcedureTable {
 public:
  WNDPROC Find(HWND window) {
    if (window == last_window_ && window != nullptr) return last_procedure_;
    WNDPROC found = nullptr;
    if (window != nullptr && !slots_.empty()) {
      for (size_t i = Home(window);; i = (i + 1) & Mask()) {
        if (slots_[i].window == window) {
          found = slots_[i].procedure;
          break;
        }
        if (slots_[i].window == nullptr) break;
      }
    }
    last_window_ = window;
    last_procedure_ = found;
    return found;
  }

  // Asks the processor to fetch the window's home slot ahead of a Find; reads nothing.
  void Prefetch(HWND window) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Home(window)]);
  }

  // Sets the window's procedure (a window is held once).
  void Set(HWND window, WNDPROC procedure);
  // Forgets the window, if held.
  void Erase(HWND window);
  size_t size() const { return used_; }

 private:
  struct Slot {
    HWND window = nullptr;
    WNDPROC procedure = nullptr;
  };

  size_t Mask() const { return slots_.size() - 1; }
  // Windows made one after another have handles that differ in the low bits: a run of 16
  // such handles keeps its order in one scattered block of the table, so the windows a
  // scroll step moves in a run share cache lines, and dense runs do not pile up.
  size_t Home(HWND window) const {
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
    const uint64_t block = ((value >> kRunBits) * 0x9E3779B97F4A7C15ull) >> (64 - kRunBits - 40);
    return static_cast<size_t>((block << kRunBits) | (value & ((1u << kRunBits) - 1))) & Mask();
  }
  static constexpr int kRunBits = 4;

  void Grow();

  std::vector<Slot> slots_;
  size_t used_ = 0;
  HWND last_window_ = nullptr;
  WNDPROC last_procedure_ = nullptr;
};

}  // namespace qd
