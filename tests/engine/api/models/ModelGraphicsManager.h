// A graphics manager for the model family's tests: draws nothing (over the
// interface's recording manager, so that start-ups can make it) and makes
// model and light objects, which record the operations the interface runs
// on them. Its answers can be set to show how the interface passes them on.
//
// Threads: the test's thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/api/startup/LomixStartup.h"
#include "engine/objects/primitive/WorldObject.h"
#include "tests/support/lomix/RecordingGraphicsManager.h"

namespace orvtest {

// One operation a model object was asked for: its name and arguments.
struct tModelCall {
  std::string name;
  std::vector<double> args;
};

// A model or light object of the double: records every operation and
// answers with `answer` (0 unless the test sets it).
class CFakeModelObject : public CWorldObject {
 public:
  explicit CFakeModelObject(std::vector<std::string>* deleted) : m_deleted(deleted) {}
  ~CFakeModelObject() override {
    if (m_deleted != nullptr) m_deleted->push_back(label);
  }

  int RotateAngle3DObject(double a, double b, double c) override { return Note("RotateAngle3DObject", {a, b, c}); }
  int Rotate3DObject(double* m) override { return Note("Rotate3DObject(matrix)", {m[0], m[4], m[8]}); }
  int Rotate3DObject(double a, double b, double c) override { return Note("Rotate3DObject", {a, b, c}); }
  int Set3DObjectPos(double x, double y, double z) override { return Note("Set3DObjectPos", {x, y, z}); }
  int Scale3DObject(double x, double y, double z) override { return Note("Scale3DObject", {x, y, z}); }
  int Set3DObjectEnable(int on) override { return Note("Set3DObjectEnable", {double(on)}); }
  int Set3DObjectLODTable(int n, double* t) override { return Note("Set3DObjectLODTable", {double(n), t[0]}); }
  int GetWorldBox(double*, double*, int flag) override { return Note("GetWorldBox", {double(flag)}); }
  int GetScreenBox(_RECT*, int flag) override { return Note("GetScreenBox", {double(flag)}); }
  int GetExposureTime(double*) override { return Note("GetExposureTime", {}); }
  int ResetExposureTime() override { return Note("ResetExposureTime", {}); }
  int SetAnimationRate(double rate) override { return Note("SetAnimationRate", {rate}); }
  int Detach() override { return Note("Detach", {}); }
  int AddShadow() override { return Note("AddShadow", {}); }

  std::vector<tModelCall> calls;
  int answer = 0;
  std::string label;  // told to the deleted list

 private:
  int Note(const char* name, std::vector<double> args) {
    calls.push_back({name, std::move(args)});
    return answer;
  }
  std::vector<std::string>* m_deleted;
};

class CModelGraphicsManager : public CRecordingGraphicsManager {
 public:
  // The manager the last start-up made through Install (null before any).
  static CModelGraphicsManager* Last() { return s_last; }
  // Every later start-up makes a model double.
  static void Install() {
    SetLomixGraphicsFactory([](int) -> CGraphicsManager* { return s_last = new CModelGraphicsManager; });
  }
  ~CModelGraphicsManager() override {
    if (s_last == this) s_last = nullptr;
  }

  void* CreateLomixObject(int kind) override {
    calls.push_back("CreateLomixObject(" + std::to_string(kind) + ")");
    if (!makeObjects) return nullptr;
    auto* made = new CFakeModelObject(&deleted);
    made->label = (kind == 2 ? "light " : "model ") + std::to_string(++madeCount);
    return made;
  }
  int AddToWorld(CWorldObject*, CLomixLoadable*, int on) override {
    calls.push_back("AddToWorld(" + std::to_string(on) + ")");
    return addAnswer;
  }
  int RemoveLomixObject(CWorldObject* object) override {
    calls.push_back("RemoveLomixObject");
    delete object;
    return 0;
  }
  int SetLightObjectParams(void*, int kind, double, double, double, int terrain) override {
    calls.push_back("SetLightObjectParams(" + std::to_string(kind) + ", " + std::to_string(terrain) + ")");
    return 0;
  }
  int GetMPTLightParams(void*, double* x, double* y, double* z) override {
    if (!terrainLight) return 0;
    *x = 1, *y = 2, *z = 3;
    return 1;
  }
  void SetLightPosition(double x, double y, double z) override {
    calls.push_back("SetLightPosition");
    CRecordingGraphicsManager::SetLightPosition(x, y, z);
  }

  bool makeObjects = true;   // CreateLomixObject makes an object
  int addAnswer = 0;         // AddToWorld's answer
  bool terrainLight = false;  // GetMPTLightParams answers with parameters
  int madeCount = 0;
  std::vector<std::string> deleted;  // labels of the deleted objects, in order

 private:
  static inline CModelGraphicsManager* s_last = nullptr;
};

}  // namespace orvtest
