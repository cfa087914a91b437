// Fuzz target of the regular shapes' records: the first byte picks the kind
// (regular polygon, circle, ellipse, arc), the rest is the record, read by a
// shape drawn into an engine that holds no world. A record may throw only
// the record reader's error text. A shape that loads must have an outline
// it can size; its record is then written, read by a second shape and
// written again, and from there on the text must not change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/project/Profile.h"
#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/primitives/reg/Arc.h"
#include "app/primitives/reg/RegShapes.h"
#include "fuzz/ShapeRecordFuzz.h"
#include "wximpl/string/String.h"

namespace {

class Tree : public IObjectTreeServices {
 public:
  bool HasTree() override { return true; }
};

constexpr int kKinds[4] = {4, 6, 7, 8};

std::unique_ptr<CPrimitive2Reg> Make(int kind) {
  return std::unique_ptr<CPrimitive2Reg>(dynamic_cast<CPrimitive2Reg*>(CreateShape(1000, kind, 1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CSuppressMessages::m_bSuppressMessages = 1;
  static Tree tree;
  InstallObjectTreeServices(&tree);
  RegisterRegularShapes();
  const int kind = kKinds[data[0] % 4];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  {
    auto first = Make(kind);
    int loaded = 0;
    try {
      loaded = first->Load(CString(text.c_str()));
    } catch (const CProfileError&) {
      loaded = 0;
    }
    if (loaded) {
      const int n = first->m_nNumOfSegments;
      if (n < CPrimitive2Reg::kMinRecordSegments || n > CPrimitive2Reg::kMaxRecordSegments) std::abort();
      std::vector<double> points;
      if (auto* arc = dynamic_cast<CPrimitive2Arc*>(first.get()); arc && kind == 8) {
        arc->ArcOutline(points);
        if (points.size() != 3 * size_t(n) && points.size() != 3 * size_t(n + 1)) std::abort();
      }
      orvfuzz::CheckRecordRoundTrip(*first, [&] { return Make(kind).release(); });
    }
  }
  ResetShapeCreators();
  CSerialNum::ResetForTests();
  InstallObjectTreeServices(nullptr);
  return 0;
}
