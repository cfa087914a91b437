// The message center's displays as the page sees them: the event
// OnOrvandelMessage through the application's page events and the browser,
// from a direct display and from a hot link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/core/OrvandelXModule.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/HotLinkData.h"
#include "app/plugin/BVOrvandelEvents.h"
#include "tests/app/layers/messages/MessagesFixture.h"
#include "tests/support/npapi/RecordingBrowser.h"

namespace {

// The application's page events, as the application object installs them,
// with a project being loaded while the test says so.
class PageEventsApp : public IAppServices {
 public:
  PageEventsApp() { InstallAppServices(this); }
  ~PageEventsApp() override { InstallAppServices(nullptr); }
  bool IsLoading() override { return loading; }
  int NotifyMessage(const char* text, const char* source) override {
    return _Module.NotifyOrvandelEventMessageCenter(text, source);
  }
  bool loading = false;
};

TEST(MessagePageEvents, DisplaysReachThePage) {
  CSerialNum::ResetForTests();
  orvtest::RecordingBrowser browser;
  PageEventsApp app;
  CMessageCenter center;
  auto* sink = new BVOrvandelEvents(&browser.funcs, &browser.instance, &browser.page);
  sink->AddRef();
  CMessage* text = orvtest::AddMessage(center, 42, CMessage::kText, "Hello");
  CMessage* script = orvtest::AddMessage(center, 43, CMessage::kScript, "alert(1)");

  // A hot link of an object read from a project (instance part 0).
  app.loading = true;
  CHotLink link(1);
  link.Load(CString("(Msg) 42 (SN) 9"));
  app.loading = false;

  struct Case {
    const char* name;
    bool withSink;
    void (*display)(CMessageCenter&, CHotLink&);
    std::vector<std::string> invokes;
    CMessage* current;
    // Whether the current message is shown (a script is never shown).
    bool shown;
  };
  const Case cases[] = {
      {"unknown identity", true, [](CMessageCenter& c, CHotLink&) { c.DisplayMessage(0, 44, CString("0_0")); }, {},
       nullptr, false},
      {"text", true, [](CMessageCenter& c, CHotLink&) { c.DisplayMessage(0, 42, CString("0_7")); },
       {"OnOrvandelMessage(\"0_42\",\"0_7\")"}, text, true},
      {"script without document list", true,
       [](CMessageCenter& c, CHotLink&) { c.DisplayMessage(0, 43, CString("0_8")); },
       {"OnOrvandelMessage(\"0_43\",\"0_8\")"}, text, false},
      {"hot link", true, [](CMessageCenter&, CHotLink& l) { l.OnCommand(CTreeData::kCmdFly); },
       {"OnOrvandelMessage(\"0_42\",\"0_9\")"}, text, true},
      {"no sink", false, [](CMessageCenter& c, CHotLink&) { c.DisplayMessage(0, 42, CString("0_7")); }, {}, text, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser.invokes.clear();
    center.MessageDone();
    text->m_bShown = 0;
    _Module.SetSite(c.withSink ? sink : nullptr);
    c.display(center, link);
    EXPECT_EQ(browser.invokes, c.invokes);
    EXPECT_EQ(center.GetCurrentMessage(), c.current);
    EXPECT_EQ(text->m_bShown, c.shown ? 1 : 0);
    EXPECT_EQ(script->m_bShown, 0);
  }
  _Module.SetSite(sink);
  EXPECT_EQ(sink->Release(), 0);
  CSerialNum::ResetForTests();
}

}  // namespace
