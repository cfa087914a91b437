// What pictures of the application over the flat cell database need:
// the ground height of its ramp, a page sink that keeps the last render
// quality the page heard, and a fixture that points at the resources and
// keeps the messages shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/OrvandelXModule.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/support/mpt/ViewDbs.h"

namespace orvtest {

// The flat map's ground height at database x (the ramp from west to east).
inline double RampHeight(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

class QualitySink : public nsIBVOrvandelEvents {
 public:
  int AddRef() override { return 1; }
  int Release() override { return 0; }
  int OnFrame() override { return 0; }
  int OnloadFinished() override { return 0; }
  int OnRenderQualityChanged(int quality) override {
    last = quality;
    return 0;
  }
  int OnOrvandelMessage(const char*, const char*) override { return 0; }
  int OnRButtonDown(unsigned, int, int) override { return 0; }
  int OnLButtonDown(unsigned, int, int) override { return 0; }
  int OnLButtonDblClk(unsigned, int, int) override { return 0; }
  int last = -1;
};

// The source tree's resources folder, every message box answered and kept in
// `shown`, and each frame waiting, within a bound, for the blocks it asks
// for. No InitResource: the pictures are compared without the navigation
// control that the resource index would bring, and no test here reads a
// text of the string table (a message shows its number instead).
class AppPictureFixture : public ::testing::Test {
 protected:
  explicit AppPictureFixture(const char* resources) : m_Resources(resources) {}
  void SetUp() override {
    setenv("ORVANDEL_RESOURCES", m_Resources.c_str(), 1);
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text ? text : "");
      return 1;
    });
    GetRenderTimings().dataFromDiskCapMs = 60000;
  }
  void TearDown() override { SetMessageBoxPresenter(nullptr); }

  std::vector<std::string> shown;

 private:
  std::string m_Resources;
};

}  // namespace orvtest
