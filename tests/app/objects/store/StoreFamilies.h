// Test families for the object store's tests: one object class that plays
// every family of the factory tables and the shape rows, counts its live
// objects, logs its steps, and keeps its record so that a save writes back
// what a load read. A record holding "FAIL" is refused, one holding "THROW"
// throws the text layer's error, one holding "NOWHERE" places the object
// at a position that is not a number. A text label (family kTextLabel) takes its
// text from the store's text list by the record's second number and
// registers it again when it is written. A static model whose record starts
// with "M" takes its model's name from the store's model list by the
// record's second number, and registers it again when it is written.
#pragma once

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/base/project/Profile.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "wximpl/string/String.h"

namespace orvtest {

// The families a test object can play: the factory's families, then flat
// and solid shapes.
constexpr int kFamilyFlatShape = kFamilyCount;
constexpr int kFamilySolidShape = kFamilyCount + 1;

class StoreObject : public CAttachmentMoveable {
 public:
  explicit StoreObject(int family, int list = 1) : CAttachmentMoveable(1), m_nFamily(family), m_nList(list) {
    ++Live();
  }
  ~StoreObject() override {
    --Live();
    if (OnDestroy()) OnDestroy()();
  }

  int GetDefaultList() override { return m_nList; }
  unsigned SetObjectID(unsigned id) override { return m_bRefuseId ? kNoObject : CMoveable2::SetObjectID(id); }
  int Step() override {
    Steps().push_back(static_cast<const char*>(m_strName));
    if (m_OnStep) m_OnStep();
    return CAttachmentMoveable::Step();
  }
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override {
    StorePose(x, y, height, yaw, pitch, roll);
    return 1;
  }
  int IsValid() override { return 1; }
  void ObjectLoadCallback(int code) override { m_LoadReports.push_back(code); }
  CString GetType() override { return CString("Store Test Object"); }
  // The one engine instance the object shows (none unless a test sets it),
  // counted from 1 as the model objects count theirs.
  void* GetNextInstance(int& cursor) const override { return cursor++ == 1 ? m_pShown : nullptr; }
  CMoveable2* CreateCopy(int) override { return nullptr; }
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override {
    min = _LomixVec{0, 0, 0};
    max = _LomixVec{1, 1, 1};
  }

  int Load(const CString& record) override {
    const std::string text = static_cast<const char*>(record);
    if (text.find("THROW") != std::string::npos) throw CProfileError("Error reading parameters");
    // A record holding "NOWHERE" places the object at a position that is
    // not a number; "NOWHERE FAIL" does so and is refused.
    if (text.find("NOWHERE") != std::string::npos) m_dX = m_dY = std::numeric_limits<double>::quiet_NaN();
    if (text.find("FAIL") != std::string::npos) return 0;
    m_strRecord = record;
    m_strRecord.TrimLeft();
    m_strRecord.TrimRight();
    if (m_nFamily == kFamilyTextLabel && Army()) {
      CProfile reader;
      reader.SetBuffer(m_strRecord);
      int kind = 0, index = 0;
      reader.GetIntegerFromBuffer(&kind);
      reader.GetIntegerFromBuffer(&index);
      if (!Army()->GetText(index, m_Label)) return 0;
      const auto rest = std::string(static_cast<const char*>(m_strRecord));
      m_strRest = rest.substr(rest.find(' ', rest.find(' ') + 1) + 1).c_str();
    }
    if (m_nFamily == kFamilyStaticModel && Army() && text.rfind("M ", 0) == 0) {
      const auto rest = std::string(static_cast<const char*>(m_strRecord));
      const size_t end = rest.find(' ', 2);
      m_strModel = Army()->GetModel(std::atoi(rest.substr(2, end - 2).c_str())).m_strName;
      if (m_strModel.IsEmpty() || end == std::string::npos) return 0;
      m_strRest = rest.substr(end + 1).c_str();
    }
    return CAttachmentMoveable::Load(record);
  }
  CString GetStringToSave() override {
    if (m_nFamily == kFamilyTextLabel && Army())
      return CString(("0 " + std::to_string(Army()->AddText(m_Label)) + " " + static_cast<const char*>(m_strRest)).c_str());
    if (!m_strModel.IsEmpty() && Army())
      return CString(("M " + std::to_string(Army()->AddModel(m_strModel, 0)) + " " + static_cast<const char*>(m_strRest)).c_str());
    return m_strRecord;
  }

  static int& Live() {
    static int live = 0;
    return live;
  }
  static std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
  }
  // Called as each test object is destroyed, when set.
  static std::function<void()>& OnDestroy() {
    static std::function<void()> hook;
    return hook;
  }
  static CArmy2*& Army() {
    static CArmy2* army = nullptr;
    return army;
  }

  int m_nFamily;
  int m_nList;
  bool m_bRefuseId = false;
  std::function<void()> m_OnStep;
  std::vector<int> m_LoadReports;
  void* m_pShown = nullptr;
  CString m_strRecord;
  CString m_strRest;
  CString m_strModel;
  COrvandelLabel2 m_Label;
};

inline StoreObject* AsStoreObject(CMoveable2* object) { return dynamic_cast<StoreObject*>(object); }

// The shapes' half: which test objects are shapes, and which solid.
class StoreShapes : public IShapeServices {
 public:
  StoreShapes() { InstallShapeServices(this); }
  ~StoreShapes() override { InstallShapeServices(nullptr); }
  bool IsShape(CMoveable2* object) override {
    StoreObject* test = AsStoreObject(object);
    return test && (test->m_nFamily == kFamilyFlatShape || test->m_nFamily == kFamilySolidShape);
  }
  bool IsSolidShape(CMoveable2* object) override {
    StoreObject* test = AsStoreObject(object);
    return test && test->m_nFamily == kFamilySolidShape;
  }
};

// Registers every family row and the shape rows (flat kinds 0 to 11, solid
// kinds 0 to 7) with test objects; the list of dynamic and communication
// objects is 0.
inline void RegisterStoreFamilies() {
  static const auto make = [](int family, int list) -> CMoveable2* { return new StoreObject(family, list); };
  for (int family = 0; family < kFamilyCount; ++family) {
    tFamilyRow row;
    switch (family) {
#define ORV_TEST_FAMILY(F, LIST)                                                      \
  case F:                                                                            \
    row.create = [](int, int) { return make(F, LIST); };                             \
    row.is = [](CMoveable2* o) { return AsStoreObject(o) && AsStoreObject(o)->m_nFamily == F; }; \
    break;
      ORV_TEST_FAMILY(kFamilyStaticModel, 1)
      ORV_TEST_FAMILY(kFamilyPointCloud, 1)
      ORV_TEST_FAMILY(kFamilyDynamic, 0)
      ORV_TEST_FAMILY(kFamilyComm, 0)
      ORV_TEST_FAMILY(kFamilyThreatDome, 1)
      ORV_TEST_FAMILY(kFamilyLineOfSight, 1)
      ORV_TEST_FAMILY(kFamilyVideo, 1)
      ORV_TEST_FAMILY(kFamilyTextLabel, 1)
      ORV_TEST_FAMILY(kFamilyPictureLabel, 1)
#undef ORV_TEST_FAMILY
    }
    RegisterObjectFamily(static_cast<tObjectFamily>(family), row);
  }
  for (int kind = 0; kind <= 11; ++kind)
    RegisterShapeCreator(1000, kind, [](int) { return make(kFamilyFlatShape, 1); });
  for (int kind = 0; kind <= 7; ++kind)
    RegisterShapeCreator(2000, kind, [](int) { return make(kFamilySolidShape, 1); });
}

}  // namespace orvtest
