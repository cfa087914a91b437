// Fuzz target of one object stream: the input goes to
// CArmy2::LoadObjectFromStream with every family registered so far (the
// store's test families stand in for those not yet built). Whatever it
// makes is registered in the store and destroyed by the unload.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "tests/app/objects/store/StoreFamilies.h"
#include "wximpl/string/String.h"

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
  {
    CArmy2 army;
    InstallObjectStore(&army);
    orvtest::StoreObject::Army() = &army;
    CString text(std::string(reinterpret_cast<const char*>(data), size).c_str());
    army.LoadObjectFromStream(text);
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
