// Fuzz target of a whole project's object sections: the input is a project
// (its text, or its packed form when it begins with "FLY") read by
// CArmy2::Load with every family registered so far (the store's test
// families stand in for those not yet built), once with point clouds off
// and once with them on; then the store is unloaded. A load may end with
// the text layer's error or "Abort Load", never otherwise.
#include <cstddef>
#include <cstdint>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "tests/app/objects/store/StoreFamilies.h"

namespace {
class Tree : public IObjectTreeServices {
 public:
  bool HasTree() override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  static Tree tree;
  static orvtest::StoreShapes shapes;
  InstallObjectTreeServices(&tree);
  orvtest::RegisterStoreFamilies();
  for (const int cpt : {0, 1}) {
    g_bCPT = cpt;
    COVProfile profile;
    if (size == 0 || !profile.SetFile(data, size)) break;
    CArmy2 army;
    InstallObjectStore(&army);
    orvtest::StoreObject::Army() = &army;
    try {
      army.Load(profile, 0);
    } catch (const CProfileError&) {
    }
    army.UnLoad();
    orvtest::StoreObject::Army() = nullptr;
    InstallObjectStore(nullptr);
  }
  ResetObjectFactory();
  ResetShapeCreators();
  CSerialNum::ResetForTests();
  InstallObjectTreeServices(nullptr);
  return 0;
}
