// Places arbitrary scene text through a table of calls that make numbered
// handles and answer with a code the input chooses: the placement must stop
// at the first failing call with the object's line in its message, list
// every object it made (and only those), and leave nothing after removal.
// Frame images whose name holds "bad" are refused.
//
// Byte 0 chooses the failing call (0: none) and the code it answers; the
// rest is the scene text.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/mpt/scene/ScenePlacement.h"
#include "tools/mpt/scene/SceneReader.h"

namespace {

using mptscene::tPlacedObject;
using mptscene::tSceneCalls;

struct Table {
  int failAt = 0;   // the call number that fails, from 1 (0: none)
  int calls = 0;
  uintptr_t next = 0;
  std::set<void*> live;

  int Answer() { return ++calls == failAt ? 20000 + failAt : 0; }
  int Make(void** out) {
    *out = reinterpret_cast<void*>(++next);
    live.insert(*out);
    return Answer();
  }
  int Use(void* h) {
    if (!live.count(h)) std::abort();  // a handle the table never made
    return Answer();
  }
  int Remove(void* h) {
    if (live.erase(h) != 1) std::abort();  // removed twice, or never made
    return 0;
  }
};

tSceneCalls Calls(Table* t) {
  tSceneCalls c;
  c.addVector = [t](void** h, int n, double* p, int) { return n < 0 || (n > 0 && !p) ? -2 : t->Make(h); };
  c.addCircle = [t](void** h, double* centre, double, int segments) {
    return !centre || segments < 3 ? -2 : t->Make(h);
  };
  c.addPoint = [t](void** h, double* at, int) { return at ? t->Make(h) : -2; };
  c.addBuilding = [t](void** h, int n, double* p) { return n % 2 || (n > 0 && !p) ? -2 : t->Make(h); };
  c.addTerrainHole = [t](void** h, int n, double* p) { return n > 0 && !p ? -2 : t->Make(h); };
  c.setFillColor = [t](void* h, double, double, double, double) { return t->Use(h); };
  c.setOutlineColor = [t](void* h, double, double, double, double) { return t->Use(h); };
  c.setLineWidth = [t](void* h, double) { return t->Use(h); };
  c.setLinePattern = [t](void* h, uint32_t) { return t->Use(h); };
  c.setDrawingMode = [t](void* h, int) { return t->Use(h); };
  c.removePrimitive = [t](void* h) { return t->Remove(h); };
  c.labelAddText = [t](void** h, _LomixLabel* r, double* at, int, int, double, const std::string&, int) {
    return !r || !r->text || !at ? -2 : t->Make(h);
  };
  c.labelRemove = [t](void* h) { return t->Remove(h); };
  c.modelLoad = [t](void** type, const std::string&, const std::string& file) {
    return file.empty() ? -2 : t->Make(type);
  };
  c.modelAdd = [t](void** h, void* type) {
    if (!t->live.count(type)) std::abort();
    return t->Make(h);
  };
  c.modelPosition = [t](void* h, double, double, double) { return t->Use(h); };
  c.modelScale = [t](void* h, double, double, double) { return t->Use(h); };
  c.modelOrientation = [t](void* h, double, double, double) { return t->Use(h); };
  c.modelRemove = [t](void* h) { return t->Remove(h); };
  c.modelUnload = [t](void* h) { return t->Remove(h); };
  c.errorText = [](int code) { return "code " + std::to_string(code); };
  c.imageRefusal = [](const std::string& path) {
    return path.find("bad") != std::string::npos ? std::string("refused") : std::string();
  };
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Table table;
  table.failAt = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<mptscene::tSceneObject> objects;
  mptscene::tSceneError sceneError;
  if (!mptscene::ParseScene(text, &objects, &sceneError)) return 0;
  const tSceneCalls calls = Calls(&table);
  std::vector<tPlacedObject> placed;
  std::string error;
  const int code = mptscene::PlaceScene(objects, "scenes", calls, &placed, &error);
  if ((code == 0) != error.empty() || code == -2) std::abort();
  if (code != 0) {
    // The message starts with the line of an object of the scene.
    const int line = std::atoi(error.c_str());
    bool known = false;
    for (const auto& o : objects) known = known || o.line == line;
    if (!known) std::abort();
  }
  // Every handle made is listed once (a model's type and object together).
  size_t handles = 0;
  for (const tPlacedObject& p : placed) handles += (p.handle != nullptr) + (p.type != nullptr);
  if (handles != table.live.size()) std::abort();
  mptscene::RemoveScene(calls, &placed);
  if (!placed.empty() || !table.live.empty()) std::abort();
  return 0;
}
