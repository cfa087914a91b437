// The page's side of the view's events for tests that idle until the view is
// complete: it keeps the last render quality the page heard (-1 before any).
#pragma once

#include "app/core/OrvandelXModule.h"

namespace orvtest {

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
