// A page event sink for tests that draw a project through the application:
// it keeps the last render quality the page heard and ignores the rest.
#pragma once

#include "app/core/OrvandelXModule.h"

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
