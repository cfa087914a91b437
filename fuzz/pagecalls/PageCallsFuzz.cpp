// Fuzz target of the page's calls into the plug-in: the plug-in file loaded
// as a browser loads it, one instance on a window with no project, and any
// sequence of invoke, getProperty, setProperty, hasMethod and hasProperty on
// its scripting object and on value objects it returned, with identifiers
// known and unknown, any argument count and any variants (void, null,
// booleans, integers, doubles, strings of any bytes and stated lengths,
// objects). No call may crash, and after each input every block the
// plug-in took from the browser is back once the page released its values.
//
// The calls that open files or write the terrain cache (LoadEx,
// LoadFlyLayer, SetParam 3004/3005) are left out: their inputs have
// fuzzers of their own, and a fuzzer must not read or fill the machine's
// files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTemp.h"
#include "host/browser/Browser.h"
#include "host/browser/PageObject.h"
#include "host/browser/PluginInstance.h"
#include "host/browser/PluginLibrary.h"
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

// The loaded plug-in with its instance, made at the first input and ended
// at exit (before the temporary folder goes).
struct Harness {
  Harness() {
    const std::string home = FuzzTempFolder() + "/home";
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(name);
    if (!library.Load(PLUGIN_PATH)) {
      std::fprintf(stderr, "pagecalls: %s\n", library.Error().c_str());
      std::abort();
    }
    window.PlaceWindow(0, 0, 320, 240);
    window.PlacePlugin(0, 0, 320, 240);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = TheHarness();
  CBrowser& browser = h.browser;
  const size_t blocksBefore = browser.LiveBlocks();
  Reader in(data, size);
  // The objects of this input: the scripting object, the page object and
  // the value objects the calls return (released at the end).
  std::vector<NPObject*> objects = {h.scriptable, h.page, nullptr};
  std::vector<NPObject*> returned;
  std::deque<std::string> texts;
  for (int calls = 0; in.More() && calls < 64; ++calls) {
    const uint8_t op = in.Byte();
    NPObject* target = objects[(op >> 3) % objects.size()];
    if (!target) target = h.scriptable;
    const NPIdentifier id = PickIdentifier(in, browser);
    NPVariant result = VoidVariant();
    switch (op % 6) {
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
  // The plug-in rightly keeps its event object; one of this input's value
  // objects made the event object is let go for the page object, which
  // lives for the whole run, before the blocks are counted.
  NPVariant site = ObjectVariant(h.page), ignored = VoidVariant();
  browser.Funcs()->invoke(nullptr, h.scriptable, browser.Identifier("setEventSite"), &site, 1, &ignored);
  browser.ReleaseVariant(&ignored);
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
