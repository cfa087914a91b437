// What pictures of the application over the flat cell database need:
// the ground height of its ramp and a page sink that keeps the last render
// quality the page heard.
#pragma once

#include "app/core/OrvandelXModule.h"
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

}  // namespace orvtest
