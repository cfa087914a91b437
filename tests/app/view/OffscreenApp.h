// The application on an offscreen window of its own, for tests that look at
// the frames it draws: the page's quality heard by a sink, and frames drawn
// until the view is complete.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/view/cursor/FrameClock.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/gl/OffscreenWindow.h"

namespace orvtest {

class OffscreenAppFixture : public AppPictureFixture {
 protected:
  OffscreenAppFixture(const char* resources, int width, int height)
      : AppPictureFixture(resources), m_width(width), m_height(height) {}
  void SetUp() override {
    AppPictureFixture::SetUp();
    window = std::make_unique<OffscreenWindow>(m_width, m_height);
    _Module.SetSite(&sink);
    ASSERT_EQ(app.InitInstance(window->Info(), nullptr), 1);
  }
  void TearDown() override {
    SetFrameClock(nullptr);
    app.ExitInstance();
    _Module.SetSite(nullptr);
    AppPictureFixture::TearDown();
  }
  // Idles until the page hears a complete view (quality 100), at most
  // bound times; whether it did.
  bool DrawComplete(int bound = 600) {
    sink.last = -1;
    for (int idles = 0; idles < bound && sink.last != 100; ++idles) app.OnIdle();
    return sink.last == 100;
  }

  std::unique_ptr<OffscreenWindow> window;
  QualitySink sink;
  COrvandelXApp app;

 private:
  int m_width, m_height;
};

}  // namespace orvtest
