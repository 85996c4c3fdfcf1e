// Hooks: SetWindowsHookExW, UnhookWindowsHookEx, CallNextHookEx, CallMsgFilterW.
//
// The chains live in one table guarded by a mutex; a procedure is called with the lock
// released and with its own reference to the hook record, so a hook may unhook itself (or
// any other) while it runs.
#include "user/hooks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "common/handle_table.h"
#include "qdwin/kernel.h"

namespace qdwin::user {
namespace {

constexpr int kFirstKind = WH_MSGFILTER;
constexpr int kLastKind = WH_MOUSE_LL;
constexpr int kKinds = kLastKind - kFirstKind + 1;

struct Hook {
  uint64_t handle = 0;
  int kind = 0;
  HOOKPROC procedure = nullptr;
  DWORD thread_id = 0;  // 0: every thread
};

struct HookTable {
  std::mutex mutex;
  std::vector<std::shared_ptr<Hook>> chains[kKinds];  // newest first
  std::atomic<int> counts[kKinds] = {};
};

HookTable& Hooks() {
  static auto* table = new HookTable();  // never destroyed: hooks may be called at exit
  return *table;
}

bool ValidKind(int kind) { return kind >= kFirstKind && kind <= kLastKind; }

bool Applies(const Hook& hook, DWORD thread_id) { return hook.thread_id == 0 || hook.thread_id == thread_id; }

// The first applicable hook of a chain from position `from` on.
std::shared_ptr<Hook> FindFrom(const std::vector<std::shared_ptr<Hook>>& chain, size_t from, DWORD thread_id) {
  for (size_t i = from; i < chain.size(); ++i) {
    if (Applies(*chain[i], thread_id)) return chain[i];
  }
  return nullptr;
}

}  // namespace

bool AnyHooks(int kind) {
  return ValidKind(kind) && Hooks().counts[kind - kFirstKind].load(std::memory_order_relaxed) > 0;
}

LRESULT CallHookChain(int kind, int code, WPARAM wparam, LPARAM lparam) {
  if (!AnyHooks(kind)) return 0;
  HookTable& table = Hooks();
  std::shared_ptr<Hook> hook;
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    hook = FindFrom(table.chains[kind - kFirstKind], 0, GetCurrentThreadId());
  }
  return hook ? hook->procedure(code, wparam, lparam) : 0;
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API HHOOK SetWindowsHookExW(int kind, HOOKPROC procedure, HINSTANCE /*module*/, DWORD thread_id) {
  if (!ValidKind(kind)) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (!procedure) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  auto hook = std::make_shared<Hook>();
  hook->kind = kind;
  hook->procedure = procedure;
  hook->thread_id = thread_id;
  hook->handle = qdwin::AddHandle(qdwin::HandleKind::Hook, hook.get());
  if (!hook->handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HookTable& table = Hooks();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto& chain = table.chains[kind - kFirstKind];
  chain.insert(chain.begin(), hook);
  table.counts[kind - kFirstKind].fetch_add(1);
  return qdwin::ToHandle<HHOOK>(hook->handle);
}

QDWIN_API BOOL UnhookWindowsHookEx(HHOOK hhook) {
  HookTable& table = Hooks();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto* hook = static_cast<Hook*>(qdwin::LookupHandle(qdwin::HandleKind::Hook, qdwin::FromHandle(hhook)));
  if (!hook) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  auto& chain = table.chains[hook->kind - kFirstKind];
  int kind = hook->kind;
  qdwin::RemoveHandle(qdwin::HandleKind::Hook, hook->handle);
  for (auto it = chain.begin(); it != chain.end(); ++it) {
    if (it->get() == hook) {
      chain.erase(it);  // a running call keeps its own reference
      break;
    }
  }
  table.counts[kind - kFirstKind].fetch_sub(1);
  return TRUE;
}

QDWIN_API LRESULT CallNextHookEx(HHOOK hhook, int code, WPARAM wparam, LPARAM lparam) {
  HookTable& table = Hooks();
  std::shared_ptr<Hook> next;
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    auto* hook = static_cast<Hook*>(qdwin::LookupHandle(qdwin::HandleKind::Hook, qdwin::FromHandle(hhook)));
    if (!hook) return 0;
    auto& chain = table.chains[hook->kind - kFirstKind];
    for (size_t i = 0; i < chain.size(); ++i) {
      if (chain[i].get() == hook) {
        next = FindFrom(chain, i + 1, GetCurrentThreadId());
        break;
      }
    }
  }
  return next ? next->procedure(code, wparam, lparam) : 0;
}

QDWIN_API BOOL CallMsgFilterW(LPMSG msg, int code) {
  if (!msg) return FALSE;
  return CallHookChain(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
