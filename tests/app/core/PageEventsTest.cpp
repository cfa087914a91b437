// Events to the page through the browser: what the fan-out lets through,
// as the page's methods with their arguments, and the sink's hold on the
// page object.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXModule.h"
#include "app/plugin/BVOrvandelEvents.h"
#include "tests/support/npapi/RecordingBrowser.h"

namespace page_events_test {
namespace {

class ShownRenderWindow : public IViewServices {
 public:
  ShownRenderWindow() { InstallViewServices(this); }
  ~ShownRenderWindow() override { InstallViewServices(nullptr); }
  bool HasRenderWindow() override { return true; }
  bool IsNativeWindowValid() override { return true; }
};

TEST(PageEvents, ReachThePageAsItsMethods) {
  orvtest::RecordingBrowser browser;
  ShownRenderWindow shown;
  CMain main;
  auto* sink = new BVOrvandelEvents(&browser.funcs, &browser.instance, &browser.page);
  EXPECT_EQ(browser.identifiersAsked,
            (std::vector<std::string>{"OnFrame", "OnloadFinished", "OnRenderQualityChanged", "OnOrvandelMessage",
                                      "OnRButtonDown", "OnLButtonDown", "OnLButtonDblClk"}));
  EXPECT_EQ(sink->AddRef(), 1);
  EXPECT_EQ(browser.retains, 1);

  struct Case {
    const char* name;
    bool withSink;
    bool throwing;
    void (*send)(CMain&);
    std::vector<std::string> invokes;
  };
  const Case cases[] = {
      {"no sink, no call", false, false, [](CMain&) { _Module.NotifyOrvandelEvent(2); }, {}},
      {"quality 87", true, false, [](CMain& m) { m.SetTerrainQualityAndStream(87, 0); },
       {"OnRenderQualityChanged(80)"}},
      {"quality 100", true, false, [](CMain& m) { m.SetTerrainQualityAndStream(100, 0); },
       {"OnRenderQualityChanged(100)"}},
      {"quality 5", true, false, [](CMain& m) { m.SetTerrainQualityAndStream(5, 0); }, {"OnRenderQualityChanged(0)"}},
      {"middle click", true, false,
       [](CMain&) {
         _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_MDOWN, 16, 1, 2, 0);
         _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_MUP, 0, 1, 2, 0);
       },
       {}},
      {"left down", true, false, [](CMain&) { _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_LDOWN, 1, 30, 40, 0); },
       {"OnLButtonDown(1,30,40)"}},
      {"message", true, false, [](CMain& m) { m.SetMessageText(CString("Initializing...")); },
       {"OnOrvandelMessage(\"Initializing...\",\"MessageBarText\")"}},
      {"frame and load finished", true, false,
       [](CMain&) {
         _Module.NotifyOrvandelEvent(2);
         _Module.NotifyOrvandelEvent(0);
       },
       {"OnFrame()", "OnloadFinished()"}},
      {"the page throws", true, true,
       [](CMain& m) {
         _Module.NotifyOrvandelEvent(2);
         m.SetTerrainQualityAndStream(40, 0);
       },
       {"OnFrame()", "OnRenderQualityChanged(40)"}},
  };
  for (const Case& c : cases) {
    browser.invokes.clear();
    browser.throwing = c.throwing;
    _Module.SetSite(c.withSink ? sink : nullptr);
    c.send(main);
    EXPECT_EQ(browser.invokes, c.invokes) << c.name;
  }
  browser.throwing = false;

  // The sink's release lets go of the page object and the fan-out forgets
  // it: later events reach nothing.
  // Each event call held the page object for its own length; the sink's
  // last release lets go of the one it kept from the start.
  _Module.SetSite(sink);
  EXPECT_EQ(browser.releases, browser.retains - 1);
  EXPECT_EQ(sink->Release(), 0);
  EXPECT_EQ(browser.releases, browser.retains);
  EXPECT_EQ(_Module.GetSite(), nullptr);
  browser.invokes.clear();
  _Module.NotifyOrvandelEvent(0);
  EXPECT_TRUE(browser.invokes.empty());
}

// A handler that raises events again: its own event is not sent inside it
// (a page would recurse through the plug-in without end), other events
// are, and once the handler returned, even by throwing, its event is sent
// again.
TEST(PageEvents, AnEventIsNotSentAgainInsideItsOwnHandler) {
  orvtest::RecordingBrowser browser;
  ShownRenderWindow shown;
  CMain main;
  auto* sink = new BVOrvandelEvents(&browser.funcs, &browser.instance, &browser.page);
  sink->AddRef();
  _Module.SetSite(sink);
  browser.onInvoke = [](const std::string& call) {
    if (call == "OnLButtonDown(1,2,3)") {
      _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_LDOWN, 1, 2, 3, 0);
      _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_RDOWN, 4, 5, 6, 0);
    } else if (call == "OnFrame()") {
      _Module.NotifyOrvandelEvent(2);
      _Module.NotifyOrvandelEvent(0);
    } else if (call == "OnOrvandelMessage(\"a\",\"b\")") {
      _Module.NotifyOrvandelEventMessageCenter("a", "b");
      throw std::runtime_error("the page failed");
    }
  };
  _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_LDOWN, 1, 2, 3, 0);
  _Module.NotifyOrvandelEvent(2);
  _Module.NotifyOrvandelEventMessageCenter("a", "b");
  _Module.NotifyOrvandelEventMessageCenter("a", "b");
  EXPECT_EQ(browser.invokes,
            (std::vector<std::string>{"OnLButtonDown(1,2,3)", "OnRButtonDown(4,5,6)", "OnFrame()", "OnloadFinished()",
                                      "OnOrvandelMessage(\"a\",\"b\")", "OnOrvandelMessage(\"a\",\"b\")"}));
  browser.onInvoke = nullptr;
  sink->Release();
  EXPECT_EQ(_Module.GetSite(), nullptr);
}

}  // namespace
}  // namespace page_events_test
