// Fuzz target of the building and 3D polygon records: the first byte picks
// the solid kind (6, the 3D polygon, or 7, the building), the rest is the
// record, read by a shape that does not draw. A shape that loads has its
// record written, read by a second shape and written again; a third shape
// reads that, and from there on the text must not change.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/poly3d/Poly3D.h"
#include "wximpl/string/String.h"

namespace {

class Tree : public IObjectTreeServices {
 public:
  bool HasTree() override { return true; }
};

std::unique_ptr<CMoveable2> Make(int kind) {
  std::unique_ptr<CMoveable2> shape(CreateShape(2000, kind, 1));
  shape->SetRedraw(0);
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CSuppressMessages::m_bSuppressMessages = 1;
  static Tree tree;
  InstallObjectTreeServices(&tree);
  RegisterBuildingShapes();
  RegisterPoly3DShapes();
  const int kind = data[0] % 2 ? 7 : 6;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  {
    auto first = Make(kind);
    if (first->Load(CString(text.c_str()))) {
      auto second = Make(kind);
      if (!second->Load(first->GetStringToSave())) std::abort();
      const CString written = second->GetStringToSave();
      auto third = Make(kind);
      if (!third->Load(written)) std::abort();
      const CString again = third->GetStringToSave();
      if (again != written) {
        std::fprintf(stderr, "written:    [%s]\nread again: [%s]\n", static_cast<const char*>(written),
                     static_cast<const char*>(again));
        std::abort();
      }
    }
  }
  ResetShapeCreators();
  CSerialNum::ResetForTests();
  InstallObjectTreeServices(nullptr);
  return 0;
}
