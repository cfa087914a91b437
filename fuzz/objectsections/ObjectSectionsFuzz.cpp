// Fuzz target of a whole project's object sections: the input is a project
// (its text, or its packed form when it begins with "FLY") read by
// CArmy2::Load with every family registered so far (the static models
// and point clouds themselves, the rectangle, arrow and solid shapes), once with point clouds
// off and once with them on; then the store is unloaded. A load may end
// with the text layer's error or "Abort Load", never otherwise.
#include <cstddef>
#include <cstdint>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/primitives/reg/RegShapes.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/solids/SolidShapes.h"
#include "fuzz/ModelFuzz.h"
#include "fuzz/StoreFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const int cpt : {0, 1}) {
    COVProfile profile;
    if (size == 0 || !profile.SetFile(data, size)) break;
    orvfuzz::StoreFuzzScope scope;
    orvfuzz::ModelFuzzScope models;
    // The regular, rectangle and arrow shapes are real; the other shape
    // rows stay test families.
    RegisterRegularShapes();
    RegisterRectShapes();
    RegisterArrowShapes();
    RegisterSolidShapes();
    g_bCPT = cpt;
    try {
      scope.army.Load(profile, 0);
    } catch (const CProfileError&) {
    }
  }
  return 0;
}
