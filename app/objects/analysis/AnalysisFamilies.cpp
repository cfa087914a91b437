/*
 * Fills one factory row for each analysis kind with small functions: one makes a new object, the
 * other tells by a dynamic cast whether a given object is of that kind, answering false for null.
 * The video row alone passes on the tree kind and names a local file.
 */
#include "app/objects/analysis/AnalysisFamilies.h"

#include "app/objects/analysis/LineOfSight.h"
#include "app/objects/analysis/ThreatDome.h"
#include "app/objects/analysis/VideoOnTerrain.h"
#include "app/objects/store/ObjectFactory.h"

void RegisterAnalysisFamilies() {
  tFamilyRow dome;
  dome.create = [](int, int) -> CMoveable2* { return new CThreatDome(); };
  dome.is = [](CMoveable2* object) { return dynamic_cast<CThreatDome*>(object) != nullptr; };
  RegisterObjectFamily(kFamilyThreatDome, dome);

  tFamilyRow sight;
  sight.create = [](int, int) -> CMoveable2* { return new CLineOfSight(); };
  sight.is = [](CMoveable2* object) { return dynamic_cast<CLineOfSight*>(object) != nullptr; };
  RegisterObjectFamily(kFamilyLineOfSight, sight);

  tFamilyRow video;
  video.create = [](int, int treeKind) -> CMoveable2* { return new CVideoOnTerrain(treeKind); };
  video.is = [](CMoveable2* object) { return dynamic_cast<CVideoOnTerrain*>(object) != nullptr; };
  // An object of another kind, or null, fails the cast and gives an empty path.
  video.localFile = [](CMoveable2* object) {
    auto* v = dynamic_cast<CVideoOnTerrain*>(object);
    return v ? v->m_strVideoFile : CString();
  };
  RegisterObjectFamily(kFamilyVideo, video);
}
