// The shared fixture of tests that drive the component as a host does: it loads qd34 through
// LoadLibraryW (so its entry point runs exactly as in a host) and frees it afterwards.
#pragma once

#include <gtest/gtest.h>

#include "qdwin/kernel.h"

namespace qdtest {

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component_ = LoadLibraryW(u"qd34.dll");
    ASSERT_NE(component_, nullptr) << "qd34.dll did not load, error " << GetLastError();
  }
  void TearDown() override {
    if (component_) FreeLibrary(component_);
  }

  template <typename Proc>
  Proc Export(const char* name) {
    return reinterpret_cast<Proc>(GetProcAddress(component_, name));
  }

  HMODULE component_ = nullptr;
};

}  // namespace qdtest
