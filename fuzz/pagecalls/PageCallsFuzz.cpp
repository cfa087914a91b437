// Fuzz target of the page's calls into the plug-in: the plug-in file loaded
// as a browser loads it, one instance on a small window, and any sequence
// of invoke, getProperty, setProperty, hasMethod and hasProperty on its
// scripting object and on value objects it returned, with identifiers
// known and unknown, any argument count and any variants (void, null,
// booleans, integers, doubles, strings of any bytes and stated lengths,
// objects); between them, projects opened (a few small ones the target
// writes into its temporary folder, or the input's own bytes as a
// project), idle events that draw frames and mouse clicks.
//
// The page's event object reacts as a hostile page does: from inside each
// event (a message, the end of a load, a click, a frame) it may replace the
// event object that is calling it, delete objects, open a project, fly or
// move the camera, click or idle (raising its own event again), or do
// nothing; what it does comes from the input's last bytes, so the calls
// before do not shift when the events change. No call may crash, and after
// each input every block the plug-in took from the browser is back once the
// page released its values.
//
// The calls that open files the input names or write the terrain cache
// (LoadEx of other paths, LoadFlyLayer, SetParam 3004/3005) are
// left out: their inputs have fuzzers of their own, and a fuzzer must not
// read or fill the machine's files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTemp.h"
#include "host/browser/Browser.h"
#include "host/browser/PageObject.h"
#include "host/browser/PluginInstance.h"
#include "host/browser/PluginLibrary.h"
#include "host/input/HostInput.h"
#include "host/input/HostWindow.h"

namespace {

// The bytes of one input, read front to back; past the end every read is 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  template <typename T> T Value() {
    T value{};
    uint8_t bytes[sizeof(T)] = {};
    for (uint8_t& b : bytes) b = Byte();
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
  // Up to `length` bytes as they stand.
  std::string Bytes(size_t length) {
    std::string out;
    while (out.size() < length && m_at < m_size) out.push_back(static_cast<char>(m_data[m_at++]));
    return out;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// The scripting object's methods, as the page names them.
const char* const kMethods[] = {"SetParam",      "LoadEx",          "Invoke",          "FlyTo",
                                "MovePosition",  "Zoom",            "FlyToObject",     "SetSpeed",
                                "GetPositionEx", "GetRenderRect",   "ScreenToWorld",   "SetBgAlpha",
                                "GetBgAlpha",    "SetImageryOrder", "GetImageryOrder", "LoadFlyLayer",
                                "FindItem",      "DeleteItem",      "SetVisibility",   "GetLomixObjectID",
                                "setEventSite",  "setPosition",     "Load",            "ChangeYawSpeed",
                                "SetClipRect"};
// Property names of the scripting object and the value objects.
const char* const kNames[] = {"DisplayErrorMessages", "X", "Y", "Width", "Height", "TypeCode", "WorldX", "WorldH",
                              "WorldY", "ID", "Yaw", "Pitch", "Roll", "CameraDeltaYaw", "CameraDeltaPitch", ""};

// The projects an input may open, written once into the temporary folder:
// none at all (what the target opens after each input that opened one, so
// that the next input starts from no project), shapes and labels, a
// terrain that does not open (a message), groups nested in the tree, and
// the input's own project (written by the input).
const char* const kProjects[] = {
    "[OPTIONS]\n",
    ("[2D_PRIMITIVES]\n"
    "0 = 2 0.5 255 0 0 255 255 0 0 0 0 0 0 0 0 (Ang) 30 (XZ) 100 200 (LnWd) 100 200 (SHW) 1\n"
    "1 = 2 0 0 0 0 0 0 0 0 0 0 4 3 25 0\n"
    "2 = 5 1 0 0 255 0 0 255 0 7 0 -50 0 50 0\n"
    "[3D_PRIMITIVES]\n"
    "0 = 5 1 0 0 255 0 0 255 0 9 0 -50 0 50 0 20 30 0 0\n"
    "[TEXT]\n"
    "0 = 0.99 0.99 0.99 0.5 0.5 0.5 <{>Arial<}> -16 0 0 0 <{>Peak<}> (BA) 1\n"
    "[LABELS]\n"
    "0 = 1 0 2.0 10.0 20.0 5.0 3 (L2Grd) -8000000.0 255 255 255 1 (Frm) -1 0 (Prm) 0 1 9 0 100.0\n"),
    "[MPT]\nFileName=absent.mpt\n[2D_PRIMITIVES]\n0 = 2 0 0 0 0 0 0 0 0 0 0 4 3 25 0\n",
    ("[INFO_TREE]\nContainer = 0 <{>Tree<}> 4\nNameIndex = (INDEX) 7\nRootSort = 2\n"
    "0 = -1 <{>A<}> 0\n1 = 0 <{>B<}> 0\n2 = 1 <{>C<}> 0\n3 = -1 <{>D<}> 0\n"),
};
constexpr size_t kInputProject = std::size(kProjects);
constexpr size_t kProjectCount = kInputProject + 1;

// The loaded plug-in with its instance, made at the first input and ended
// at exit (before the temporary folder goes).
struct Harness {
  Harness() {
    const std::string home = FuzzTempFolder() + "/home";
    for (size_t i = 0; i < kProjectCount; ++i) {
      projects.push_back(FuzzTempFolder() + "/project" + std::to_string(i) + ".ovh");
      if (i < kInputProject) std::ofstream(projects.back(), std::ios::binary) << kProjects[i];
    }
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(name);
    // Nobody is at the screen: with a display, the plug-in's message boxes
    // (a project's warnings) would wait for a click for ever, so the
    // plug-in answers them itself, as it does under the host's offscreen
    // pages.
    setenv("ORVANDEL_UNATTENDED", "1", 1);
    if (!library.Load(PLUGIN_PATH)) {
      std::fprintf(stderr, "pagecalls: %s\n", library.Error().c_str());
      std::abort();
    }
    // A small window: every idle event draws a frame.
    window.PlaceWindow(0, 0, kWidth, kHeight);
    window.PlacePlugin(0, 0, kWidth, kHeight);
    if (instance.New() != NPERR_NO_ERROR || instance.SetWindow(&window) != NPERR_NO_ERROR) std::abort();
    scriptable = instance.ScriptableObject();
    page = CPageObject::Create(nullptr);
    if (!scriptable || !page) std::abort();
    // Messages raised by the calls are the call's error, not boxes.
    browser.SetProperty(scriptable, "DisplayErrorMessages", BoolVariant(false));
  }
  ~Harness() {
    browser.Release(page);
    browser.Release(scriptable);
    instance.Destroy();
    library.Unload();
  }

  static constexpr int kWidth = 96;
  static constexpr int kHeight = 72;

  std::vector<std::string> projects;
  CBrowser browser;
  CPluginLibrary library{&browser};
  CHostWindow window;
  CPluginInstance instance{&library};
  NPObject* scriptable = nullptr;
  CPageObject* page = nullptr;
};

Harness& TheHarness() {
  static Harness harness;
  return harness;
}

NPIdentifier PickIdentifier(Reader& in, CBrowser& browser) {
  const uint8_t how = in.Byte() % 4;
  if (how == 0) return browser.Identifier(kMethods[in.Byte() % std::size(kMethods)]);
  if (how == 1) return browser.Identifier(kNames[in.Byte() % std::size(kNames)]);
  if (how == 2) return browser.Identifier(in.Value<int32_t>());
  return browser.Identifier(in.Bytes(in.Byte() % 24).c_str());
}

// A page value; strings point into `texts`, which outlives the call and
// keeps its strings in place as it grows.
NPVariant PickVariant(Reader& in, std::deque<std::string>& texts, const std::vector<NPObject*>& objects) {
  switch (in.Byte() % 7) {
    case 0:
      return VoidVariant();
    case 1:
      return NullVariant();
    case 2:
      return BoolVariant(in.Byte() & 1);
    case 3:
      return IntVariant(in.Value<int32_t>());
    case 4:
      return DoubleVariant(in.Value<double>());
    case 5: {
      // The stated length may be shorter than the bytes behind it.
      texts.push_back(in.Bytes(in.Byte()));
      const std::string& text = texts.back();
      const uint32_t stated = text.empty() ? 0 : in.Byte() % (text.size() + 1);
      return StringVariant(text.data(), stated);
    }
    default: {
      NPObject* object = objects[in.Byte() % objects.size()];
      return ObjectVariant(object);
    }
  }
}

// The calls that reach files are left out (see above).
bool Excluded(NPIdentifier id, const std::vector<NPVariant>& args) {
  const std::string name = CBrowser::IdentifierName(id);
  if (name == "LoadEx" || name == "LoadFlyLayer") return true;
  if (name != "SetParam" || args.empty()) return false;
  double value = 0;
  if (args[0].type == NPVariantType_Int32) value = args[0].value.intValue;
  if (args[0].type == NPVariantType_Double) value = args[0].value.doubleValue;
  return value >= 3004 && value < 3006;
}

// Plays mouse input: a click of either button (a double click with bit 2)
// at a place in the window.
void Click(Harness& h, Reader& in);

// What the page does inside its event handlers: each event takes the next
// byte of the input's action bytes (its last ones) and does what it says,
// at most kMaxActions times an input and kMaxDepth events deep.
class PageHandlers {
 public:
  PageHandlers(Harness& h, Reader actions) : m_h(h), m_actions(actions) {}

  // The handler to give every page object of this input.
  std::function<void(const std::string&)> Handler() {
    return [this](const std::string& method) { React(method); };
  }
  // A new page object with this input's handler, made the event object;
  // the plug-in holds the only reference afterwards.
  void SwapSite() {
    CPageObject* page = CPageObject::Create(nullptr);
    if (!page) return;
    page->react = Handler();
    NPVariant site = ObjectVariant(page), result = VoidVariant();
    Invoke("setEventSite", &site, 1, &result);
    m_h.browser.Release(page);
  }
  void Invoke(const char* method, const NPVariant* args, uint32_t count, NPVariant* result) {
    *result = VoidVariant();
    m_h.browser.Funcs()->invoke(nullptr, m_h.scriptable, m_h.browser.Identifier(method), args, count, result);
    m_h.browser.ReleaseVariant(result);
  }
  // Opens project `which` (0: none; the last: the input's own).
  void Open(size_t which, bool asynchronous) {
    m_opened = true;
    const std::string& path = m_h.projects[which % kProjectCount];
    NPVariant args[] = {StringVariant(path.data(), static_cast<uint32_t>(path.size())), StringVariant("", 0),
                        StringVariant("", 0), BoolVariant(asynchronous)};
    NPVariant result;
    Invoke("LoadEx", args, 4, &result);
  }
  bool Opened() const { return m_opened; }

 private:
  static constexpr int kMaxActions = 32;
  static constexpr int kMaxDepth = 3;

  void React(const std::string&) {
    if (m_depth >= kMaxDepth || m_count >= kMaxActions || !m_actions.More()) return;
    ++m_count;
    ++m_depth;
    const uint8_t action = m_actions.Byte();
    NPVariant result;
    switch (action % 8) {
      case 1:
        SwapSite();
        break;
      case 2: {
        const NPVariant id = IntVariant(m_actions.Byte() % 16 - 1);
        Invoke("DeleteItem", &id, 1, &result);
        break;
      }
      case 3:
        Open(m_actions.Byte(), action & 0x80);
        break;
      case 4: {
        // A flight to a place near the origin, any height and angles.
        NPVariant args[7];
        for (int i = 0; i < 6; ++i) args[i] = DoubleVariant((static_cast<int8_t>(m_actions.Byte())) * 0.5);
        args[6] = StringVariant("", 0);
        Invoke("FlyTo", args, 7, &result);
        break;
      }
      case 5: {
        NPVariant args[9];
        for (int i = 0; i < 8; ++i) args[i] = DoubleVariant(static_cast<int8_t>(m_actions.Byte()) * 4.0);
        args[8] = IntVariant(m_actions.Byte() % 4);
        Invoke("MovePosition", args, 9, &result);
        break;
      }
      case 6: {
        const NPVariant args[] = {DoubleVariant(static_cast<int8_t>(m_actions.Byte()) / 16.0),
                                  IntVariant(m_actions.Byte() % 3)};
        Invoke("Zoom", args, 2, &result);
        break;
      }
      case 7: {
        // Back to the page object that lives for the whole run.
        const NPVariant site = ObjectVariant(m_h.page);
        Invoke("setEventSite", &site, 1, &result);
        break;
      }
      default:
        // Input from inside a handler, raising its own event again: a
        // click (inside a click's handler), or a null event that draws a
        // frame (inside a frame's).
        if (action & 0x40)
          Click(m_h, m_actions);
        else if (action & 0x20 && m_h.instance.Input())
          m_h.instance.Input()->Idle();
        break;
    }
    --m_depth;
  }

  Harness& m_h;
  Reader m_actions;
  int m_depth = 0;
  int m_count = 0;
  bool m_opened = false;
};

void Click(Harness& h, Reader& in) {
  CHostInput* input = h.instance.Input();
  if (!input) return;
  const uint8_t how = in.Byte();
  input->MoveTo(in.Byte() % Harness::kWidth, in.Byte() % Harness::kHeight);
  const EMouseButton button = how & 1 ? EMouseButton::kRight : EMouseButton::kLeft;
  for (int i = 0; i < (how & 2 ? 2 : 1); ++i) {
    input->Press(button);
    input->Release(button);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = TheHarness();
  CBrowser& browser = h.browser;
  const size_t blocksBefore = browser.LiveBlocks();
  // The first byte says how many of the last bytes are the page's actions
  // inside its handlers; the bytes between are the calls.
  const size_t actionCount = size ? std::min<size_t>(data[0] % 64, size - 1) : 0;
  Reader in(size ? data + 1 : data, size ? size - 1 - actionCount : 0);
  PageHandlers handlers(h, Reader(data + size - actionCount, actionCount));
  h.page->react = handlers.Handler();
  // The objects of this input: the scripting object, the page object and
  // the value objects the calls return (released at the end).
  std::vector<NPObject*> objects = {h.scriptable, h.page, nullptr};
  std::vector<NPObject*> returned;
  std::deque<std::string> texts;
  for (int calls = 0; in.More() && calls < 64; ++calls) {
    const uint8_t op = in.Byte();
    // Projects, events and swapped event objects.
    switch (op % 10) {
      case 6:
        handlers.Open(in.Byte(), op & 0x80);
        continue;
      case 7: {
        // The input's own project: the bytes it names, then opened.
        const std::string text = in.Bytes(in.Byte() * 4u);
        std::ofstream(h.projects[kInputProject], std::ios::binary | std::ios::trunc) << text;
        handlers.Open(kInputProject, op & 0x80);
        continue;
      }
      case 8:
        for (int i = in.Byte() % 4; i >= 0; --i)
          if (h.instance.Input()) h.instance.Input()->Idle();
        continue;
      case 9:
        if (op & 0x80)
          handlers.SwapSite();
        else
          Click(h, in);
        continue;
      default:
        break;
    }
    NPObject* target = objects[(op >> 3) % objects.size()];
    if (!target) target = h.scriptable;
    const NPIdentifier id = PickIdentifier(in, browser);
    NPVariant result = VoidVariant();
    switch (op % 10) {
      case 0: {
        std::vector<NPVariant> args(in.Byte() % 12);
        for (NPVariant& arg : args) arg = PickVariant(in, texts, objects);
        if (Excluded(id, args)) break;
        browser.Funcs()->invoke(nullptr, target, id, args.data(), static_cast<uint32_t>(args.size()), &result);
        break;
      }
      case 1:
        browser.Funcs()->getproperty(nullptr, target, id, &result);
        break;
      case 2: {
        const NPVariant value = PickVariant(in, texts, objects);
        browser.Funcs()->setproperty(nullptr, target, id, &value);
        break;
      }
      case 3:
        browser.Funcs()->hasmethod(nullptr, target, id);
        break;
      case 4:
        browser.Funcs()->hasproperty(nullptr, target, id);
        break;
      default:
        browser.Funcs()->invokeDefault(nullptr, target, nullptr, 0, &result);
        break;
    }
    if (result.type == NPVariantType_Object && result.value.objectValue) {
      // A returned object joins the targets; the page holds it until the end.
      objects.push_back(result.value.objectValue);
      returned.push_back(result.value.objectValue);
    } else {
      browser.ReleaseVariant(&result);
    }
  }
  // The handlers end with the input; the page object that lives for the
  // whole run becomes the event object again (the plug-in rightly keeps
  // its event object, and one of this input's value objects or page
  // objects may be it), and a project that was opened is closed by
  // opening none, so the next input starts where this one did.
  h.page->react = nullptr;
  NPVariant site = ObjectVariant(h.page), ignored = VoidVariant();
  browser.Funcs()->invoke(nullptr, h.scriptable, browser.Identifier("setEventSite"), &site, 1, &ignored);
  browser.ReleaseVariant(&ignored);
  if (handlers.Opened()) handlers.Open(0, false);
  for (NPObject* object : returned) browser.Release(object);
  // The page object lives for the whole run and writes down every call the
  // plug-in makes to it; the calls of one input are of no use to the next,
  // and kept they fill the memory of a long run.
  h.page->calls.clear();
  if (browser.LiveBlocks() != blocksBefore || browser.ForeignFrees() != 0) {
    std::fprintf(stderr, "pagecalls: %zu browser blocks before the input, %zu after, %d foreign frees\n",
                 blocksBefore, browser.LiveBlocks(), browser.ForeignFrees());
    std::abort();
  }
  return 0;
}
