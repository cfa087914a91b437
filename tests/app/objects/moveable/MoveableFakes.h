// Fakes of the scene objects' surroundings for the tests of the placeable
// objects: a store that owns what it holds, a render window, camera and
// routes that record every call as text, and shapes that record the layer
// labels attached. Each installs itself while it lives.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "tests/app/base/FakeAppServices.h"

namespace orvtest {

// Replaces the services the scene objects call, so that a test can run without a window and read
// afterwards what was asked. The store and the shapes install themselves when built and install
// null when destroyed, so two of one kind must not overlap: the end of one would uninstall the
// other. The store owns its entries and hands them out by identifier. The recorders append one
// text for each recorded call, in call order, and the hooks of the view let a test act or answer
// from inside a call.
class TestStore : public IObjectStore {
 public:
  TestStore() { InstallObjectStore(this); }
  ~TestStore() override { InstallObjectStore(nullptr); }
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  // Takes the entry (owned from now on) under the next identifier.
  template <typename T> T* Add(T* entry) {
    const unsigned id = nextId++;
    // SetObjectID keeps the first identifier it is given, so the entry must come without one;
    // otherwise its own identifier and its key in the map would differ.
    entry->SetObjectID(id);
    entries[id].reset(entry);
    return entry;
  }
  IArmyMan* GetArmyMan(unsigned long id) override {
    // The lookup uses find, because operator[] would add an empty entry for an unknown identifier.
    auto it = entries.find(static_cast<unsigned>(id));
    return it == entries.end() ? nullptr : it->second.get();
  }
  int RemoveObject(unsigned long id, int destroy, IArmyMan** out) override {
    auto it = entries.find(static_cast<unsigned>(id));
    if (it == entries.end()) return 0;
    // Only an identifier that was found is noted, so removing the same one twice leaves one record
    // and answers 0 the second time.
    removed.push_back(static_cast<unsigned>(id));
    // The entry leaves the map before it is deleted, so a lookup made during its destructor no
    // longer finds it.
    IArmyMan* entry = it->second.release();
    entries.erase(it);
    // With destroy 0 the ownership passes to the caller through out, so out has to be given in
    // that case.
    if (destroy)
      delete entry;
    else if (out)
      *out = entry;
    return 1;
  }

  std::map<unsigned, std::unique_ptr<IArmyMan>> entries;
  std::vector<unsigned> removed;
  unsigned nextId = 1;
};

class RecordingView : public FakeViewServices {
 public:
  void SetInputMode(int mode) override { Record("SetInputMode(" + std::to_string(mode) + ")"); }
  void RegisterInputMoveable(void*) override { Record("RegisterInputMoveable"); }
  void UnRegisterInputMoveable(int id) override { Record("UnRegisterInputMoveable(" + std::to_string(id) + ")"); }
  void SetCursor(int cursor) override { Record("SetCursor(" + std::to_string(cursor) + ")"); }
  void SetCameraTargetObject(unsigned id) override { Record("SetCameraTargetObject(" + std::to_string(id) + ")"); }
  int SetPlaneMode(int mode, int sub, unsigned object) override {
    // The object is printed as a signed number, so 0xFFFFFFFF reads as -1.
    Record("SetMode(" + std::to_string(mode) + "," + std::to_string(sub) + "," + std::to_string(int(object)) + ")");
    // The hook runs after the record is made, so whatever it triggers appears later in calls.
    if (onSetMode) onSetMode(mode);
    return 1;
  }
  int PushPopPosition(int push) override {
    Record(push ? "Push" : "Pop");
    return 1;
  }
  int JumpToID(unsigned id) override {
    Record("JumpToID(" + std::to_string(id) + ")");
    return jumpResult;
  }
  int SetPlaneAttach(int mode, unsigned id) override {
    Record("SetPlaneAttach(" + std::to_string(mode) + "," + std::to_string(id) + ")");
    if (onSetMode) onSetMode(-1);
    return 1;
  }
  void SetCurrentPlay(void* item) override {
    Record(item ? "SetCurrentPlay" : "SetCurrentPlay(null)");
    currentPlay = item;
  }
  void* GetCurrentPlay() override { return currentPlay; }
  void SetTemporaryRoute(int on, int kind) override {
    Record("SetTemporaryRoute(" + std::to_string(on) + "," + std::to_string(kind) + ")");
  }
  void SetRouteReferenceObject(int pattern, unsigned id) override {
    Record("SetReference(" + std::to_string(pattern) + "," + std::to_string(id) + ")");
  }
  void SetPatternRouteElevation(double elevation) override {
    // The cast drops the fraction: 12.9 is recorded as 12.
    Record("SetPatternRouteElevation(" + std::to_string(int(elevation)) + ")");
  }
  bool GetGroundHeight(double x, double y, double* height) override {
    // Without a ground function the answer is false and height stays as the caller left it.
    if (!ground) return false;
    *height = ground(x, y);
    return true;
  }

  void Record(const std::string& call) { calls.push_back(call); }
  // The calls joined by blanks.
  std::string Calls() const {
    std::string all;
    // The blank goes before each call but the first, so Push and Pop give "Push Pop" and no calls
    // give an empty text.
    for (const std::string& call : calls) all += (all.empty() ? "" : " ") + call;
    return all;
  }

  std::vector<std::string> calls;
  void* currentPlay = nullptr;
  int jumpResult = 1;
  // Runs inside a camera mode change (mode, or -1 for an attach): the test
  // may stop the played item there.
  std::function<void(int mode)> onSetMode;
  std::function<double(double x, double y)> ground;
};

class RecordingShapes : public IShapeServices {
 public:
  RecordingShapes() { InstallShapeServices(this); }
  ~RecordingShapes() override { InstallShapeServices(nullptr); }
  RecordingShapes(const RecordingShapes&) = delete;
  RecordingShapes& operator=(const RecordingShapes&) = delete;

  int AttachLayerLabel(unsigned long polygon, int attach) override {
    calls.push_back((attach ? "Attach(" : "Detach(") + std::to_string(polygon) + ")");
    return 1;
  }
  std::vector<std::string> calls;
};

// The page's object actions, as "serial/action".
class RecordingApp : public FakeAppServices {
 public:
  void NotifyObjectAction(const char* serial, int action) override {
    // A null serial is recorded as an empty one, for example "/15".
    actions.push_back(std::string(serial ? serial : "") + "/" + std::to_string(action));
  }
  std::vector<std::string> actions;
};

}  // namespace orvtest
