// CGraphicsManager: the engine's graphics manager (not the terrain drawer
// base, which is CGraphicManager in GraphicManager.h). Every part of the
// engine reaches the camera, the view volume, fog, the screen, the render
// device and the texture manager through the one instance in
// g_pGraphicsManager. This base implements what needs no graphics library:
// the camera and its movement, lat-long <-> earth-centred metres, fog by
// altitude, the object tiles and the view-volume tests, the exposure
// thresholds, the level-of-detail package copies, the globe vertex-device
// slot and the texture budget. Every other operation has a default here; the
// OpenGL world derives from this class and overrides what matters.
//
// Sources by role: GraphicsManager.cpp (construction and defaults),
// GraphicsManagerCamera.cpp (coordinates, camera, projection, fog),
// GraphicsManagerTiles.cpp (object tiles), GraphicsManagerFrustum.cpp (view
// volume tests), GraphicsManagerLod.cpp (level-of-detail packages).
//
// Threads: only the browser's thread calls the manager; the texture count
// alone is changed by the texture manager with atomic operations.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/lomix/FixedFrameStep.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Constants.h"
#include "engine/render/gfx/TerrainDrawerBase.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/gfx/RenderPass.h"
#include "engine/render/gfx/Tile.h"

class GlbDevice;
struct GlbBox;
class CLomixLoadable;
class CWorldObject;
class IBVMemoryStream;

constexpr int kMaxFonts = 100;
constexpr int kFontRecordSize = 1028;
constexpr int kInitialTextureBudget = 0x100000;

// Frustum plane order.
enum { kPlaneNear, kPlaneFar, kPlaneLeft, kPlaneRight, kPlaneBottom, kPlaneTop };

using LomixProgressCB = int (*)(int, void*);
using LomixHeightCB = int (*)(_MPTVIEWPOINT*, double*, int, double);
// Told when a queued download of a model or image ends: the waiting object,
// 0, 0, the result (0 or an error code) and "folder/file".
using LomixLoadCompleteCB = void (*)(void*, int, int, int, char*);
// Kept for the application; nothing calls it.
using LomixTextureLoadCB = void (*)(char*, char*);
// Converts a model file (name, flag) into a memory stream the model reader reads.
using LomixModelConvertCB = IBVMemoryStream* (*)(char*, int);
// Told of a changed object: (object, 1, object kind, 0, 0).
using LomixChangeCB = int (*)(void*, int, int, int, int);

// The camera's projection with its per-frame terms worked out once, for
// passes that project many points (the primitives' screen boxes): the same
// arithmetic as CGraphicsManager::TransformVertex, which uses it. Valid until
// the camera, the viewport or the field change.
struct tScreenProjector {
  double cam[3];
  double rot[3][3];  // right, up, forward
  double focal;      // projection width / field: pixels at unit depth
  double centreX, centreY;
  // The view depth; for a point ahead (depth > 0) its pixel position, else
  // its camera-space x and y.
  void Project(double x, double y, double z, double* sx, double* sy, double* depth, double* scale) const {
    const double d[3] = {x - cam[0], y - cam[1], z - cam[2]};
    const double cx = rot[0][0] * d[0] + rot[0][1] * d[1] + rot[0][2] * d[2];
    const double cy = -(rot[1][0] * d[0] + rot[1][1] * d[1] + rot[1][2] * d[2]);
    const double cz = rot[2][0] * d[0] + rot[2][1] * d[1] + rot[2][2] * d[2];
    *depth = cz;
    if (cz <= 0) {
      *sx = cx;
      *sy = cy;
      return;
    }
    const double s = focal / cz;
    *sx = centreX + s * cx;
    *sy = centreY + s * cy;
    if (scale) *scale = s;
  }
};

class CGraphicsManager {
 public:
  explicit CGraphicsManager(int engineKind);
  CGraphicsManager(const CGraphicsManager&) = delete;
  CGraphicsManager& operator=(const CGraphicsManager&) = delete;

  // --- The operations, in their table's order ---
  virtual int ClipBox(const double* min, const double* max);
  virtual int ClipSphere(double radius, const double* centre);
  virtual void OptimizeObjects() {}
  virtual int GetObjectsInTile(tTile*, int, int, int*) { return 1; }
  virtual void* GetTilesArray() { return nullptr; }
  virtual void ClearTiles() {}
  virtual void SetFrustum();
  virtual void MoveFrustum();
  virtual ~CGraphicsManager();
  virtual int GetSupportedEngineTypes() { return 0; }
  virtual int CreateGraphicEnvFromHandle(void*, int, void*, void*, void*) { return 0; }
  virtual int CreateTerrainGM(int) { return LOMIX_ERR_NO_TERRAIN_DRAWER; }
  virtual int BeforeRender(void* context, int flag) = 0;
  virtual int BeforeRenderBase();
  virtual int AfterRender() { return 0; }
  virtual int AfterRenderBase();
  virtual int BeginScene() { return 0; }
  virtual int EndScene() { return 0; }
  virtual int IsUsingUvis() { return 1; }
  virtual int PerformClipping() = 0;
  virtual int RenderObjects() { return 0; }
  virtual int PrepareWorkSurface() { return 0; }
  virtual int CopyTerrainImage() { return 0; }
  virtual int ViewRender() = 0;
  virtual int IsWorkingWithHW(int* out1, int* out2) = 0;
  virtual int IsRenderVisible(int* out) = 0;
  virtual int GetRenderDC(void** out) = 0;
  virtual int ReleaseRenderDC(void* dc) = 0;
  virtual int GetRenderBuffer(int kind, int width, int height, void* buffer, int pitch) = 0;
  virtual int ReInitialize(void*) { return 0; }
  virtual int TestConfig(void*) { return 1; }
  virtual void* CreateShadowFromBuildingMesh(void*, int, void*, int, void*) { return nullptr; }
  virtual void DeleteShadowBuildingMesh(void*) {}
  virtual void ShowShadowMesh(void*, int) {}
  virtual void SetShadowMeshPosition(void*, double, double, double) {}
  virtual void SetShadowMeshRotation(void*, double, double, double) {}
  virtual void SetShadowMeshScale(void*, double, double, double) {}
  virtual int PreRenderShadow() { return 0; }
  virtual int RenderXFilesShadow() { return 0; }
  virtual int RenderMeshShadow(void*, void*) { return 0; }
  virtual int PostRenderShadow() { return 0; }
  // The model kind is the engine's tLomixObject value.
  virtual void* CreateLomixObject(int) { return nullptr; }
  virtual int AddToWorld(CWorldObject*, CLomixLoadable*, int) { return 0; }
  virtual int RemoveLomixObject(CWorldObject*) { return 0; }
  virtual void* LoadType(const char*, const char*, int, int) { return nullptr; }
  // The first-object manager's object list (the OpenGL world does nothing).
  virtual void SetFirstObjFrame(void* /*objects*/) {}
  virtual void GetErrorMessage(int, char*) {}
  virtual double GetTextureScreenBias() { return -0.5; }
  virtual void RestoreMatrices() {}
  virtual int TransformVertex(double x, double y, double z, double* sx, double* sy,
                              double* depth, double* scale);
  virtual void SetDepthBias(double) {}
  virtual void RemoveDepthBias(double) {}
  virtual int ScreenTo3DFirst(int x, int y, double* point, const _MPTGEOCOORD* extent,
                              void** object, int* flag);
  virtual int ScreenTo3DNext(void**) { return 0; }
  virtual int EarthMPTLomixRender() { return 0; }
  virtual int UnLockZbuffer() { return 0; }
  virtual int LockZbuffer() { return 0; }
  // The base does not write *out.
  virtual int GetZbufferValue(int, int, double*) { return 0; }
  virtual int GetFloatZbufferValue(int, int, float*) { return 0; }
  virtual int PickObjects(int, int, void*, int) { return 0; }
  virtual int GetAllZbuffer(void*, void*) { return 0; }
  virtual int MoveInWorld(const _MPTVIEWPOINT* viewpoint, const double* matrix3x3);
  virtual int SetFrontBackClip() = 0;
  virtual int CreateUserVisual(void*) { return 0; }
  virtual int RemoveUserVisual(void*) { return 0; }
  virtual int CopyAllZBuffer() { return 0; }
  virtual double GetZBufferVal(double distance);
  virtual int GetHWParams(void*, void*, void*) { return 0; }
  virtual int Initialize(void*, int, int, int, int, int) { return 0; }
  virtual int ResizeMptSurfaces(double /*stretchX*/, double /*stretchY*/, int*) { return 0; }
  virtual int InitParam(_MPTPARAMSTRUCT* block);
  virtual int World2Screen(const double*, double*) { return 0; }
  virtual int ResizeStart() { return 0; }
  virtual int ResizeEnd(void*) { return 0; }
  virtual int SetViewPort(void*) { return 0; }
  virtual int SetYOffset(int) { return 0; }
  virtual int SetField(double) { return 0; }
  // Non-zero when the depth table proposes a horizon distance and an imagine
  // depth (its first two outputs); this manager proposes none.
  virtual int CheckZTable(float* /*horizon*/, float* /*imagineDepth*/, float*) { return 0; }
  virtual int SetMptZbufferScale(double, double, double) { return 0; }
  virtual void SetNotUsingTrueZBuffer(int) {}
  virtual int SetSceneFog(_MPTPARAMSTRUCT*) { return 0; }
  virtual int UpdateFog();
  // Both modes are also published to the terrain's block tree, which reads
  // them without a manager at hand.
  virtual void SetVLLEngine(int flag);
  virtual void SetLatLongEngine(int flag);
  virtual void SetSkyColor(uint32_t colour) { m_SkyColor = colour; }
  virtual void SetLightPosition(double x, double y, double z);
  virtual int SetLightObjectParams(void*, int, double, double, double, int) { return 0; }
  virtual int GetMPTLightParams(void*, double*, double*, double*) { return 0; }
  virtual int ZBufferBitDepth() { return m_ZBufferBits; }
  virtual int* GetMPTWorkSurface() { return m_WorkSurface; }
  virtual void GetRect(void*) {}
  virtual void* GetDevice() { return nullptr; }
  virtual int CopyZBufferAllBlocks() { return 0; }
  virtual int Set3DObjectPos(void*, double, double, double) { return 0; }
  virtual double* MoveTransVZ() { return nullptr; }
  virtual int IsModulateAlpha() { return 0; }
  virtual int CreateZTable() { return 0; }
  virtual int GetZTableCopied() { return m_ZTableCopied; }
  virtual int GetZTableCopiedWidth() { return m_ZTableCopiedWidth; }
  virtual int IsNoTransform() { return 0; }
  virtual int ComputeBoxVisibility(const double* min, const double* max, double x, double y,
                                   double z);
  virtual int ComputeBoxVisibility(const double corners[8][3], double* nearOut, double* farOut);
  virtual void* GetClosestObj(double*) { return nullptr; }
  virtual int Refresh(CLomixLoadable*) { return 0; }
  virtual int SetCameraLookAt(float, float, float, float, float, float) { return 0; }
  virtual int AddView(void*, void*) { return 0; }
  virtual int SetCurrentView(int) { return 0; }
  virtual int SetFrustumAsymmetry(double, double) { return 0; }
  virtual int FreeTerrainGM() { return 0; }
  virtual int GetHeight(double, double, double, double, int, double*, void**) { return 0; }
  virtual int InitFonts() { return 0; }
  virtual int AddFont(const void* font);
  virtual int GetAvailableVideoMemory(int* total, int* free);
  virtual void SetProgressCB(LomixProgressCB callback) { m_ProgressCB = callback; }
  virtual LomixProgressCB GetProgressCB() { return m_ProgressCB; }
  virtual void ResetExposureTime() {}
  virtual int CreateXFileList(void*) { return 1; }
  virtual int CreateLODXFile(char** /*names*/, char* /*a*/, char* /*b*/, double* /*distances*/, int* /*count*/, int,
                             int, int, int, char** /*out*/) {
    return -1;
  }
  virtual int CopyLODXFile(const char* path, const char* folder);
  virtual int UncompressLODXFile(const char* path, const char* folder);
  virtual int ReleaseLODBuffer() { return -1; }
  virtual int InetLoadErrorNotification(void*, const char*, const char*) { return 0; }
  virtual int MultiThreadedXLoading() { return 0; }
  virtual int Enlarge(int count);
  virtual int SetVSyncInterval(int) { return 0; }
  virtual void SetPosterRenderSize(int, int) {}
  virtual void SetPosterRenderMatrix(int, int, int, int) {}
  virtual double GetPosterRenderRatio() { return 1.0; }
  virtual GlbDevice* GetGlbVertexDevice() { return m_pGlbDevice; }
  virtual int SetGlbVertexDevice(GlbDevice* device);
  virtual int IsGlbVertexDeviceChange();
  virtual void GlbVertexDeviceReset();
  virtual int IsMorphAvailable() { return 0; }
  virtual int SetTerrainTextureMorph(int) { return LOMIX_ERR_NO_TEXTURE_MORPH; }
  virtual void* GetAviWriter() { return nullptr; }
  virtual int StartOcclusionQuery() { return -1; }
  virtual int EndOcclusionQuery(int* count);
  virtual int RenderVoxelTerrain() = 0;
  virtual int Release() = 0;

  // --- Non-virtual operations ---
  // The projection TransformVertex applies, for a run of points. No manager
  // projects otherwise; one that overrode TransformVertex would have to
  // answer this alike.
  tScreenProjector ScreenProjector() const;
  // In place: (longitude, altitude, latitude) in degrees and metres <->
  // earth-centred metres. LatLongToMeters returns the left-handed flag.
  int LatLongToMeters(double* point) const;
  // The same for a world whose left-handedness is given (what holds no
  // manager); leftHanded, 0 or 1.
  static int LatLongToMeters(double* point, int leftHanded);
  void MetersToLatLong(double* point) const;
  // The world direction of the view ray through the pixel (x, y) per unit
  // of view depth (its camera-space forward part is 1): the inverse of
  // TransformVertex's projection, as ScreenTo3DFirst casts it.
  void PixelRay(double x, double y, double* world) const;
  double DistVertex(double x, double y, double z) const;
  double GetBBox2CameraMinDist(const double* min, const double* max) const;
  int SetExposureTimeParams(int count, const int* values, int flag);
  int GetHeightCallBack(_MPTVIEWPOINT* viewpoint, double* height, int a, double b);
  void InitVoxelLatLong();
  void MoveInWorldVoxelLatLong(double c);
  // Once a frame, from the render call: the frame time is the time since
  // the frame before (camera moves outside frames do not count).
  void MeasureFrameTime();
  void TextureOutOfResources();
  // Globe mode: the polygonal engine over a lat-long database.
  bool IsGlobe() const { return m_PolygonalEngine && m_LatLongEngine; }
  // The view of a terrain database just opened, once its terrain engine of
  // engineType is started: the polygonal engine (type 2) works without a
  // true depth buffer, sets the polygonal-engine flag and writes an aspect of
  // 1.0 into the engine's parameters; the scene fog comes from those
  // parameters; the globe flag from the database's units (exactly
  // "LatLongGlobe"); the world offset goes to (0, 0); the left-coordinates
  // flag is set when the extent's y1 exceeds its y2. Returns SetSceneFog's
  // code.
  int SetUpDatabaseView(int engineType, _MPTPARAMSTRUCT* parameters, const _MPTGEOCOORD& geo);

  // --- Object tiles ---
  int InitTiles(double x1, double x2, double y1, double y2, double ignored, double bottom);
  void DeleteTiles();
  tTile* AddPrimitiveToTile(double* min, double* max, tTile* tile, double size);
  tTile* RemovePrimitiveFromTile(double* min, double* max, tTile* tile);
  tTile* GetFreeHeadTile() const;
  int IsTileVisible(const tTile* tile) const { return tile ? tile->visible : 1; }
  void GetBase(double* x, double* y, double* size) const;
  void CheckTileVisible(tTile* tile, int mode);
  int TilePrimitiveCount(const tTile* tile) const;
  void CalculateTileBoundBox(tTile* tile, double x0, double y0, double x1, double y1,
                             double bottom, double top);
  int ComputeTileVisibility(const tTile* tile) const;
  int ComputeGlbBoxVisibility(const GlbBox* box, int index) const;

  // --- Members, in their record's order ---
  float m_ViewPlanes[6][4] = {};   // camera space: normal, offset
  float m_WorldPlanes[6][4] = {};  // world space, after each camera move
  tTile* m_pTileRoot = nullptr;
  int m_MaxTileDepth = 20;
  int m_Const150 = 150;
  int m_VisitedObjects = 0;
  // The camera distance a shape takes when none of its vertices lies in view.
  double m_DefaultObjectDistance = 1000;
  // Whether picking interpolates depths across a triangle linearly (else
  // through their reciprocals, as a perspective view needs).
  int m_LinearDepth = 0;
  int m_PassCounter = 0;
  float m_TileBottom = 0;
  double m_ConeCos = 0, m_ConeSin = 0;
  tTile* m_pTileHead = nullptr;
  tTile* m_pTileTail = nullptr;
  int m_PolygonalEngine = 0;
  int m_LatLongEngine = 0;
  int m_LeftHanded = 0;
  double m_Rot[4][4] = {};         // rows: right, up, forward axes
  double m_CamPos[3] = {};
  double m_FogStart = 0, m_FogEnd = 0;
  double m_BaseFogStart = 0, m_BaseFogEnd = 0;
  int m_SeeThrough = 0;            // also the translucency flag
  int m_Opacity = 100;
  int m_Underground = 0;
  // The underground surface depth (the interface's underground surface
  // value): read by the earth model, its queries and the see-through
  // distance of the objects manager.
  float m_UndergroundDepth = 0;
  tRenderPass m_RenderPass = tRenderPass::kOnePass;
  int m_SameViewpoint = 0;
  CRenderDevice* m_pRenderDevice = nullptr;  // owned
  CGraphicManager* m_pTerrainGM = nullptr;   // owned
  int m_EngineKind;
  int m_VLLEngine = 0;
  uint32_t m_SkyColor = 0xff202020u;
  int m_FogEnabled = 1;
  uint32_t m_FogColor = 0;
  double m_NearPlane = 8, m_FarPlane = 20000;
  double m_NearestDist = 20000, m_FarthestDist = 0;
  double m_Field = 1.0, m_InvField = 1.0;
  int m_WorkSurface[2] = {};
  int m_ViewportWidth = 128, m_ViewportHeight = 128;
  int m_ViewportX = 0, m_ViewportY = 0;
  _MPTVIEWPOINT m_LastViewpoint = {};
  double m_ExplicitMatrix[9] = {};
  int m_UseExplicitMatrix = 0;
  double m_WorldOffsetX = 0, m_WorldOffsetZ = 0;
  double m_UnitScaleX = 1.0, m_UnitScaleZ = 1.0;
  double m_FrustumAsymX = 0, m_FrustumAsymY = 0;
  double m_RenderStretchX = 1.0, m_RenderStretchY = 1.0;
  int m_TextureDepth = 32;
  // Terrain textures of 32-bit texels even where the OpenGL version allows
  // the 16-bit ones the plug-in uses: a tool's choice (mptview's), set
  // before the first terrain texture is made.
  int m_TrueColourTerrain = 0;
  int m_TexMinWidth = 16, m_TexMinHeight = 16;
  int m_MaxColor[3] = {31, 31, 31};
  int m_MaxTexWidth = 0, m_MaxTexHeight = 0;
  int m_SquareTextures = 1, m_PowerOf2Textures = 1;
  int m_ZTableCopied = 0, m_ZTableCopiedWidth = 0;
  unsigned char* m_Fonts[kMaxFonts] = {};
  int m_FontCount = 0;
  // The callbacks the engine interface installs: the world manager's frame
  // calls the loading-completed one when a queued download ends.
  LomixLoadCompleteCB m_LoadCompleteCB = nullptr;
  LomixTextureLoadCB m_TextureLoadCB = nullptr;
  LomixHeightCB m_HeightCB = nullptr;
  LomixChangeCB m_ChangeCB = nullptr;  // optional
  // The converter of model files with the extension "dae" (null: none).
  LomixModelConvertCB m_ModelConvertor = nullptr;
  double m_VoxelScale = 0, m_VoxelRatio = 0;
  double m_LightPos[3] = {0, 1, -1};
  double m_LightDir[3] = {};
  _MPTPARAMSTRUCT* m_pParams = nullptr;
  int m_ZBufferBits = 0;
  double m_FrontClipBase = 0;  // 12.0 when the engine is started with flag 0x10
  int m_SkyAllowed = 1;        // 0 keeps the sky off
  LomixProgressCB m_ProgressCB = nullptr;
  int m_ExposureCount = 0;
  int* m_pExposure = nullptr;  // owned
  int m_ExposureFlag = 0;
  int32_t m_PerfFrequency[2] = {-1, -1};
  int64_t m_PerfCounters[3] = {};
  std::atomic<int> m_TextureCount{0};
  int m_TextureBudget = kInitialTextureBudget;
  int m_OutOfTextures = 0;
  GlbDevice* m_pGlbDevice = nullptr;  // owned
  void* m_pSpare = nullptr;

  // The seconds between the last two frames (written by MeasureFrameTime;
  // 0 until the second frame): the globe's texture fade-in and the labels'
  // exposure times advance by it.
  double m_FrameTime = 0;
  double m_LastFrameSeconds = -1;  // the steady clock at the last frame, -1 before the first
  // Above 0: the time every frame counts instead of the clock's (the
  // process's fixed frame time, FixedFrameStep.h; tests set their own).
  double m_FixedFrameSeconds = ProcessFixedFrameSeconds();

  // Values read by the terrain engines, the globe drawer, the sky and the
  // objects manager; their writers live with those parts.
  double m_FocalScaleX = 0, m_FocalScaleY = 0;  // metres at unit depth -> pixels
  double m_FogEndDistance = 0;
  double m_CameraHeight = 0;
  double m_SunDirection[3] = {};
  double m_ProjectionWidth = 0;   // 0: the viewport width
  double m_HorizonOffset = 0;
  int m_AxisFlag = 0;
  // The largest on-screen scale of labels that limit their growing.
  double m_LabelGrowLimit = 1.0;
  double m_DefaultNear = 0, m_DefaultFar = 0;
  // The near-plane floor handed in with each frame (the render call's third
  // argument, metres): the terrain object's nearest distance is raised to it,
  // and while the camera is below 20,000 m the near plane too.
  double m_MinNear = 0;
  // Switches the application sets through the engine interface and the
  // manager keeps for it: lighting, single-sided drawing and the ratio of the
  // rendered image. No drawing of this manager reads them.
  int m_Lighting = 0;
  int m_SingleSide = 0;
  double m_RenderedImageRatio = 1.0;
  // Whether this manager draws shadows: its shadow meshes are placeholders
  // that draw nothing, so it answers no.
  int m_CanRenderShadow = 0;

 private:
  int TilePlaneTest(const double rel[8][3]) const;
  void DestroyTile(tTile* tile);
  void FreeTileIfEmpty(tTile* tile);
  void LinkTail(tTile* tile);
  void Unlink(tTile* tile);
  void SizeTest(tTile* child) const;
  void RotationFromViewpoint(const _MPTVIEWPOINT& vp);
  void RotationFromMatrix(const double* m);
  void PositionFromViewpoint(const _MPTVIEWPOINT& vp);
  // The projection shared by TransformVertex and ScreenTo3DFirst: pixels per
  // unit of camera-space offset at unit depth, and the screen's centre.
  double FocalLength() const;
  double ScreenCentreX() const;
  double ScreenCentreY() const;
  // out = (the camera rotation's 3 x 3)^-1 . in.
  void InverseRotate(const double* in, double* out) const;
};

// The one instance.
extern CGraphicsManager* g_pGraphicsManager;

// For tests: forgets the instance (without deleting it) and clears the tile
// grid globals.
void ResetGraphicsManagerGlobals();

// A null manager gives 0; otherwise Release, and when that returns 0 the
// manager is deleted. Returns what Release returned.
int DeleteGraphicsManager(CGraphicsManager* manager);
