/*
 * Answers questions about the terrain database and sets how the terrain is drawn, partly by
 * forwarding to the MPT functions and partly by writing the graphics manager's fields. Height
 * queries start from the terrain's answer and let the objects manager refine it. For databases
 * that are not loaded, LomixUnloadedMPTOpen gives a header handle, the tag and coordinate
 * functions read keys from its tree, and LomixUnloadedMPTClose destroys it, after which the handle
 * must not be used.
 */
#include "engine/api/terrain/LomixTerrainData.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/mpt/MPTFileName.h"
#include "engine/api/mpt/UnloadedMPT.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/label/LabelObj.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/streaming/mapdata/HeaderKeys.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "engine/objects/raster/PixelFillers.h"

namespace {

constexpr int kNoTag = -1;
constexpr int kBadArgument = -32;
constexpr int kOpaqueAbove = 94;
constexpr double kFogOff = 4294967295.0;

// The header must not be null, which the callers check first; the root returned may be null and is
// checked by them afterwards.
CXMLNode* HeaderRoot(void* header) { return static_cast<CHeader*>(header)->m_Tree.m_pRoot; }

}  // namespace

int LomixMPTGetGeoCoords(_MPTGEOCOORD* geo) { return MPTGetGeoCoords(geo); }

int LomixMPTGetTag(int type, void* tagType, int* length, char** data) {
  if (!g_MPTLoaded) return kNoTag;
  return MPTGetUserTag(type, tagType, length, data);
}

int LomixMPTGetHeight(_MPTVIEWPOINT* at, double* height, int mode, double resolution, double* out,
                      unsigned long objectKinds, int* kind, void** object) {
  const int rc = MPTGetHeight(at, height, mode, resolution, out);
  // A failed terrain query ends here, because the object search needs a valid terrain height to
  // start from.
  if (rc != 0 || objectKinds == 0) return rc;
  CLomixObjectsManager* objects = LomixObjects();
  if (objects == nullptr || at == nullptr || height == nullptr) return rc;
  // The terrain height goes in by value and the same variable receives the result, so the caller
  // sees one height. The height is passed between x and y.
  return objects->GetHeight(at->x, at->height, at->y, *height, static_cast<int>(objectKinds), height, kind, object);
}

int LomixMPTGetHeightsMap(_MPTHEIGHTMAP* map) { return MPTGetHeightsMap(map); }
int LomixMPTReleaseHeightsMap(_MPTHEIGHTMAP* map) { return MPTReleaseHeightsMap(map); }

int LomixAlignToGrid(double x, double y, double* x0, double* y0, double* x1, double* y1, int level) {
  if (!g_MPTLoaded) return 0;
  double xBase = 0, xScale = 1, yBase = 0, yScale = 1, heightScale = 1, heightOffset = 0;
  int shift = 0;
  if (MPTGetExtraDataParams(&xBase, &xScale, &yBase, &yScale, &heightScale, &heightOffset, &shift) != 0) return 0;
  const double s = std::fabs(xScale);
  // xScale supplies the magnitude for both axes; yScale contributes only its sign.
  const double sx = xScale < 0 ? -1.0 : 1.0, sy = yScale < 0 ? -1.0 : 1.0;
  // A cell spans 2^(level + shift + 8) units. With level and shift 0, scale 1 and base 0 that is
  // 256, so x = 300 gives 1.17 and the edges 256 and 512.
  const double o = std::ldexp(1.0, level + shift + 8);
  // A zero scale would divide by zero below; the outputs stay untouched and the result is still 0.
  if (s == 0) return 0;
  const double bx = (sx * x + xBase) * s / o, by = (sy * y + yBase) * s / o;
  // Floor and ceiling meet on a grid line: x = 512 in the example gives 512 for both edges. With a
  // negative scale the order turns round, so x = 300 gives x0 = 512 and x1 = 256.
  if (x0) *x0 = (std::floor(bx) * o / s - xBase) / sx;
  if (y0) *y0 = (std::floor(by) * o / s - yBase) / sy;
  if (x1) *x1 = (std::ceil(bx) * o / s - xBase) / sx;
  if (y1) *y1 = (std::ceil(by) * o / s - yBase) / sy;
  return 0;
}

int LomixMPTGetType(_MPTVIEWPOINT*, unsigned char*) { return 0; }

int LomixSetTerrainOpacity(int percent) {
  if (percent <= 0) percent = 1;
  // Kept in the global even when there is no graphics manager yet.
  g_nTerrainOpacity = percent;
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return 0;
  gm->m_Opacity = percent;
  // 94 is the last translucent value, 95 the first opaque one.
  gm->m_SeeThrough = percent <= kOpaqueAbove ? 1 : 0;
  if (percent > kOpaqueAbove) {
    gm->SetSceneFog(MPTParamBlock());
  } else {
    // The sky colour is replaced only while SetSceneFog reads the block. Nothing is pushed in
    // between, so the terrain engine does not see the temporary value.
    const double sky = g_MPTps[kMptParamSkyColor];
    g_MPTps[kMptParamSkyColor] = kFogOff;
    gm->SetSceneFog(MPTParamBlock());
    // Back as a whole number; a colour with its alpha byte set lies beyond
    // an int, so it is truncated as a double (a NaN colour counts as 0).
    g_MPTps[kMptParamSkyColor] = std::isfinite(sky) ? std::trunc(sky) : 0.0;
  }
  return 0;
}

int LomixSetUnderground(int on) {
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->m_Underground = on;
  return 0;
}

int LomixSetUndergroundSurface(float value) {
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->m_UndergroundDepth = value;
  return 0;
}

int LomixMPTSetTerrainTextureMorph(int on) {
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  const int rc = g_pGraphicsManager->SetTerrainTextureMorph(on);
  // Called whatever the manager answered; the manager's result is what the caller gets.
  MPTRefreshVertexDevice();
  return rc;
}

int LomixMPTIsTerrainTextureMorphAvailable(int* available) {
  if (available == nullptr) return 0;
  *available = g_pGraphicsManager != nullptr && g_pGraphicsManager->IsMorphAvailable() && g_bUsePolygonalEngine;
  return 0;
}

int TerrainOptimizationMode(int mode) { return MPTTerrainOptimizationMode(mode); }

int LomixMPTGetDataFromDisk(int on) {
  MPTGetDataFromDisk(on);
  if (CLomixObjectsManager* objects = LomixObjects()) {
    // The cast gives null when the object is missing or of another type, and then only the terrain
    // engine is switched.
    if (auto* labels = dynamic_cast<LabelObj*>(objects->GetObject(kVisualLabels, 0))) labels->m_bDataFromDisk = on;
  }
  return 0;
}

int LomixSetAbortCB(MPTAbortCallback callback) {
  MPTSetAbortCB(callback);
  return 0;
}

int LomixMPTSetStaticImageCB(void (*callback)(void*, int, int, int)) { return MPTSetStaticImageCB(callback); }

int LomixMPTSetNetGuid(GUID* guid) {
  MPTSetNetGuid(guid);
  return 0;
}

int LomixMPTSetRenderState(int mode, int value) { return MPTSetRenderState(mode, value); }

int LomixDiskCacheOpen(const char* path, int size) {
  MPTDiskCacheOpen(path, size);
  return 0;
}

int LomixDiskCacheClose() { return MPTDiskCacheClose(); }

int LomixDiskCacheGetLocation(char* out) { return MPTDiskCacheGetLocation(out); }

int LomixUnloadedMPTOpen(const char* name, void** header) {
  CMPTFileName analysed(name);
  if (analysed.m_Invalid != 0 || analysed.m_OldName == nullptr) return -1;
  // Opens the analysed name, not the caller's text.
  return UnloadedMPTOpen(analysed.m_Name, header);
}

int LomixUnloadedMPTGetTag(void* header, int type, void*, int* length, char** data) {
  if (header == nullptr) return MPT_ERR_NO_RENDER;
  if ((type != 2 && type != 3) || length == nullptr || data == nullptr) return kBadArgument;
  *length = 0;
  *data = nullptr;
  // The outputs are already cleared, so a header without a tree or without the key gives 0 with
  // null data; callers have to look at the data, not only at the result.
  CXMLNode* root = HeaderRoot(header);
  if (root == nullptr) return 0;
  if (type == 3) {
    char* text = nullptr;
    // GetKey answers non-zero when it found the key, the reverse of the results returned here. The
    // length leaves out the terminating zero: a text of five characters gives 5.
    if (root->GetKey(HDRKEY_GEOCOORDSYS, &text) != 0 && text != nullptr) {
      *data = text;
      *length = static_cast<int>(std::strlen(text));
    }
  } else {
    unsigned char* bytes = nullptr;
    int count = 0;
    if (root->GetKey(HDRKEY_PMID, &bytes, &count) != 0 && bytes != nullptr) {
      *data = reinterpret_cast<char*>(bytes);
      *length = count;
    }
  }
  return 0;
}

int LomixUnloadedMPTGetGeoCoords(void* header, _MPTGEOCOORD* geo) {
  if (header == nullptr || geo == nullptr) return -1;
  CXMLNode* root = HeaderRoot(header);
  if (root == nullptr) return -1;
  char* units = nullptr;
  if (root->GetKey(HDRKEY_GEOUNITS, &units) == 0 || units == nullptr) return -1;
  // Cuts units that are too long for the field and still terminates them. They are written before
  // the corners are read, so a result of -1 can leave geo partly filled.
  std::snprintf(geo->units, sizeof geo->units, "%s", units);
  const struct {
    const char* key;
    double* value;
  } corners[] = {{HDRKEY_X1, &geo->x1}, {HDRKEY_Y1, &geo->y1}, {HDRKEY_X2, &geo->x2}, {HDRKEY_Y2, &geo->y2}};
  for (const auto& c : corners)
    if (root->GetKey(c.key, c.value) == 0) return -1;
  return 0;
}

int LomixUnloadedMPTClose(void* header) {
  // The handle is untyped, so the cast is what makes the header's destructor run.
  delete static_cast<CHeader*>(header);
  return 0;
}

int LomixBuildVRML(void*, void*) { return 0; }
int LomixBuildMPT(char*, int, _MPTPOLYGON*, void*) { return 0; }
int LomixBuildMPTEstimate(int, _MPTPOLYGON*, int, int*, void*) { return 0; }
