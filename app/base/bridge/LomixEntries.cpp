/*
 * Ties the table of engine entry points to the engine's own functions and hands out the table in
 * use. The bridges call through Lx(), which looks at g_installed each time, so a change by
 * SetLomixEntries counts from the next lookup. LomixEngineEntries builds the engine's table once
 * and is the fallback while nothing is installed. Four geodesy functions enter it through small
 * forwarders; the other entries are the engine functions themselves.
 */
#include "app/base/bridge/LomixEntries.h"

#include "engine/api/geo/LomixGeo.h"
#include "engine/api/graphics/LomixGraphics.h"
#include "engine/api/labels/LomixLabels.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/picking/LomixPicking.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/primitives/LomixPrimitiveSpecial.h"
#include "engine/api/primitives/LomixPrimitiveTextures.h"
#include "engine/api/models/LomixLights.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixDatabase.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/api/terrain/LomixTerrainData.h"

namespace {

// Set and read on the browser's thread only.
const tLomixEntries* g_installed = nullptr;

// The geodesy entries take their handle as a default argument, which a
// function pointer cannot carry: these forward it.
int GeoDist(double* distance, const double* first, const double* second, void* handle) {
  // The handle is passed on as it came, null included, so the engine function's own default is not
  // used on this path.
  return LomixGeoDist(distance, first, second, handle);
}
int GeoAim(const double* first, const double* second, double* pitch, double* yaw, void* handle) {
  // Pitch and yaw are the caller's own addresses, so the engine writes its answers straight to
  // them.
  return LomixGeoAim(first, second, pitch, yaw, handle);
}
int GeoMove(double* x, double* y, double* z, double pitch, double* yaw, double roll, double a, double b, double c,
            void* handle) {
  // Position and yaw go through by address, pitch and roll by value, so only the first four can
  // come back changed.
  return LomixGeoMove(x, y, z, pitch, yaw, roll, a, b, c, handle);
}
int GeoLatLong2Metric(double longitude, double height, double latitude, double* x, double* y, double* z,
                      void* handle) {
  // Longitude, height, latitude: the height stands between the two angles, and a swap would still
  // compile.
  return LomixGeoLatLong2Metric(longitude, height, latitude, x, y, z, handle);
}

}  // namespace

const tLomixEntries& LomixEngineEntries() {
  // The list is positional: the first name fills Initialize, the second UnInit, and so on, so it
  // must follow the member order of tLomixEntries. The compiler catches a slip only where the
  // types differ. UnInit, MPTUnload and ProjectClose share one type, so exchanging two of them
  // would compile and call the wrong function. A name left off the end leaves the last member
  // null.
  static const tLomixEntries engine = {
      LomixInitialize,
      LomixUnInit,
      LomixReSetInitParameters,
      LomixGetActiveGraphicLib,
      LomixIsWorkingWithHW,
      LomixGetErrorString,
      LomixMPTOpen,
      LomixMPTSetEngineType,
      LomixMPTUnload,
      LomixMPTSetTerrainTextureMorph,
      LomixProjectOpen,
      LomixProjectClose,
      LomixMPTGetGeoCoords,
      LomixMPTGetHeight,
      LomixMPTGetType,
      LomixSetAbortCB,
      LomixGetParam,
      LomixSetParam,
      LomixRender,
      LomixViewRender,
      LomixSetCameraPosition,
      LomixWorld2Screen,
      LomixScreenToWorld,
      LomixLockZbuffer,
      LomixUnLockZbuffer,
      LomixGetZbufferValue,
      LomixGetZbuffer,
      LomixGetRenderDC,
      LomixReleaseRenderDC,
      LomixIsRenderVisible,
      LomixSetExposureTimeParams,
      LomixResetExposureTime,
      LomixSetProgressCB,
      LomixLabelAddText,
      LomixLabelSetVisible,
      LomixLabelRemove,
      LomixPrimitiveSetUserData,
      LomixPrimitiveSetMinMaxVisibilityDistance,
      LomixD3DGetObjectParams,
      LomixD3DSetObjectParams,
      GeoDist,
      GeoAim,
      GeoMove,
      LomixGeoCreateCoordSys,
      LomixGeoReleaseCoordSys,
      GeoLatLong2Metric,
      LomixLabelAddImage,
      LomixLabelSetPosition,
      LomixLabelSetOrientation,
      LomixLabelSetLockMode,
      LomixLabelSetScale,
      LomixLabelGetScale,
      LomixLabelGetSize,
      LomixLabelSetMinSize,
      LomixLabelSetMinHeight,
      LomixLabelSetLimitedGrowing,
      LomixLabelSetLine,
      LomixLabelRemoveLine,
      LomixLabelSetSelection,
      LomixLabelRemoveSelection,
      LomixLabelGetExposureTime,
      LomixLabelResetExposureTime,
      LomixGetNumberOfFrames,
      LomixPrimitiveRemove,
      LomixPrimitiveAddVector,
      LomixPrimitiveAddSplineVector,
      LomixPrimitiveAddBuilding,
      LomixPrimitiveAddBuildingMesh2,
      LomixPrimitiveAddIndexedBuilding,
      LomixPrimitiveAddCircle,
      LomixPrimitiveAddArc,
      LomixPrimitiveAddPoint,
      LomixPrimitiveAddIndexedVector,
      LomixPrimitiveAddTerrainVectorGradient,
      LomixGradientCreate,
      LomixGradientRelease,
      LomixPrimitiveSetGradient,
      LomixPrimitiveSetContureInfo,
      LomixPrimitiveSetPosition,
      LomixPrimitiveSetPivot,
      LomixPrimitiveSetPivotMode,
      LomixPrimitiveMovePosition,
      LomixPrimitiveSetOrientation,
      LomixPrimitiveScale,
      LomixPrimitiveRotateMat,
      LomixPrimitiveRotateAngle,
      LomixPrimitiveSetVisible,
      LomixPrimitiveSetDrawingMode,
      LomixPrimitiveSetFillMode,
      LomixPrimitiveSetOutlineColor,
      LomixPrimitiveSetFillColor,
      LomixPrimitiveSetLineBackColor,
      LomixPrimitiveSetLineWidth,
      LomixPrimitiveSetLinePattern,
      LomixPrimitiveSetOrder,
      LomixBuildingSetWallColor,
      LomixBuildingSetWallTexture,
      LomixPrimitiveSetTexture,
      LomixPrimitiveSetGeoTexture,
      LomixPrimitiveSetGeoTextureScaleAndOffset,
      LomixPrimitiveGetTextureGeoInfo,
      LomixD3DLoad,
      LomixD3DUnload,
      LomixD3DAdd,
      LomixD3DRemove,
      LomixD3DGetObject,
      LomixD3DPosition,
      LomixD3DRotateAngle,
      LomixD3DScale,
      LomixD3DSetVisible,
      LomixD3DGetWorldBox,
      LomixD3DGetExposureTime,
      LomixD3DResetExposureTime,
      LomixSetLoadingCompletedCallBack,
      LomixSetTextureLoadingCallBack,
      LomixPrimitiveSetTextureFromLabel,
      LomixPrimitiveAttachLabel,
      LomixPrimitiveSetTextureGeoInfo,
      LomixPrimitiveSetTextureImageKeyColor,
      LomixPrimitiveGetGeoTexturePlug,
      LomixPrimitiveSetTextureElevationNullValue,
      LomixCPTSetATIBug,
  };
  // A reference to the one static table, which stays valid between calls. A caller that wants to
  // change single entries copies it first, as it is const.
  return engine;
}

// The choice is made for the whole table, not for single entries: a null member in an installed
// table is not filled from the engine's. Keeping the returned reference would bypass a later
// install, so callers ask again for each use.
const tLomixEntries& Lx() { return g_installed != nullptr ? *g_installed : LomixEngineEntries(); }

// Replaces whatever was installed before and remembers nothing of it: after tables A and then B,
// null leads to the engine's table and not back to A.
void SetLomixEntries(const tLomixEntries* entries) { g_installed = entries; }
