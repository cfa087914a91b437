// Fuzz target of a whole project's object sections: the input is a project
// (its text, or its packed form when it begins with "FLY") read by
// CArmy2::Load with every family registered so far (the static models
// and point clouds themselves, the rectangle, arrow, solid, polyline,
// polygon, best path, imagery layer, building and 3D polygon shapes), once
// with point clouds
// off and once with them on; then the store is unloaded. A load may end
// with the text layer's error or "Abort Load", never otherwise.
#include <cstddef>
#include <cstdint>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/primitives/reg/RegShapes.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/solids/SolidShapes.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/poly3d/Poly3D.h"
#include "fuzz/ModelFuzz.h"
#include "fuzz/StoreFuzz.h"

namespace {

// The store with every family, made once for the process (making a store
// costs more than most inputs) and reset after every load. Never destroyed:
// it outlives whatever the exit handlers still touch.
orvfuzz::StoreFuzzScope& TheScope() {
  static orvfuzz::StoreFuzzScope* scope = [] {
    auto* made = new orvfuzz::StoreFuzzScope;
    static orvfuzz::ModelFuzzScope models;
    // The regular, rectangle, arrow, polyline, building and 3D polygon
    // shapes are real; the other shape rows stay test families.
    RegisterRegularShapes();
    RegisterRectShapes();
    RegisterArrowShapes();
    RegisterSolidShapes();
    RegisterPolyShapes();
    RegisterBuildingShapes();
    RegisterPoly3DShapes();
    return made;
  }();
  return *scope;
}

// Resets the store when a load ends, however it ends.
struct ResetAfterLoad {
  orvfuzz::StoreFuzzScope& scope;
  ~ResetAfterLoad() { scope.Reset(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvfuzz::StoreFuzzScope& scope = TheScope();
  for (const int cpt : {0, 1}) {
    COVProfile profile;
    if (size == 0 || !profile.SetFile(data, size)) break;
    const ResetAfterLoad reset{scope};
    g_bCPT = cpt;
    try {
      scope.army.Load(profile, 0);
    } catch (const CProfileError&) {
    }
  }
  return 0;
}
