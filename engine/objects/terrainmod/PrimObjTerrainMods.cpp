// PrimObj's adders of the primitives that only modify the terrain: they live
// with those primitives, which build on the primitive library.
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/WorldShift.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "engine/objects/terrainmod/TerrainHole.h"

int PrimObj::AddTerrainHole(CPrimitive** out, int n, double* xyz) {
  if (!xyz || n < 3) {
    if (out) *out = nullptr;
    return LOMIX_ERR_TOO_FEW_VERTICES;
  }
  tWorldShift shift(xyz, n);
  Adopt(out, new CTerrainHole(n, xyz));
  return 0;
}

int PrimObj::AddVectorTerrainGrad(CPrimitive** out, int n, double* xyz, int closed) {
  if (!xyz || n < 2 || (closed && n < 3)) {
    if (out) *out = nullptr;
    return LOMIX_ERR_TOO_FEW_VERTICES;
  }
  tWorldShift shift(xyz, n);
  Adopt(out, new CTerrainGrad(n, xyz, closed));
  return 0;
}
