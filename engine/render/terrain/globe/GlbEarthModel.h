// CGlbEarthModel: the terrain model of a globe (a sphere of radius kEarthRadius)
// or of a flat map. Every frame CreateModel walks a quadtree of boxes from a
// fixed row of base boxes: a box is split while its level is coarser than
// the detail wanted at its distance, boxes outside the view, too far or
// beyond the horizon are dropped, and every box that is not split is drawn
// with a mesh built from the decoded heights of its cache record, morphed
// between its parent's shape and its own and stitched to its neighbours.
// The boxes and their meshes persist in the cache records across frames;
// each frame only relinks them.
//
// The model reaches the decoded-block cache through IGlbBlockCache and the
// camera, the view volume and the vertex device through the graphics
// manager; both are handed in. Its process-wide state is GlbModelState().
//
// Sources: set-up and the per-frame build here; box placement, corners and
// the vertex grid in GlbBoxPlacement.cpp; the height, screen-to-world and
// video queries in EarthModelQueries.cpp.
//
// Threads: rendering thread only; one model per process.
#pragma once

#include <cstdint>

#include "engine/core/math/Constants.h"
#include "engine/core/math/Mat.h"
#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/render/terrain/globe/GlbModelState.h"
#include "engine/render/terrain/globe/TerrainMesh.h"

class CGraphicsManager;
class CLomixList;
class IGlbBlockCache;

constexpr uint32_t kGlbDecodeMode = 0xCCBB0A00u;
constexpr uint32_t kGlbRequestMode = 0xCCBBAA00u;
// ScreenToWorld's answer when nothing is hit.
constexpr int kGlbNoHit = -20;

class CGlbEarthModel : public CTerrainMesh {
 public:
  CGlbEarthModel(IGlbBlockCache* cache, CGraphicsManager* manager, int sphere);
  ~CGlbEarthModel() override;

  double* GetCameraPositionMeter() override { return m_Camera; }
  int CreateModel(_MPTVIEWPOINT* viewpoint) override;
  void SetZoom(float zoom) override;
  void SetFrontBackClip(double nearDistance, double farDistance) override;
  void GetFrontBackClip(double* nearDistance, double* farDistance) override;
  void GetFrontBackFloat(float* front, float* back) override;
  int ScreenToWorld(double* pixel, double* out) override;
  void SetViewport(unsigned short width, unsigned short height) override;
  void SetQuality(double quality) override;
  double GetHeight(double x, double z) override;
  int GetDataFromDisk(int on) override;
  int RefreshVertexDevice(int force) override;
  int SetTextureFadeIn(int on) override;
  void* SetVideoObjectList(void* list) override;
  int GetVideoIntersect(double*, void** out) override;
  void SetRefreshFrame() override { m_RefreshFrame = 1; }
  int GetRefreshFrame() override { return m_RefreshFrame; }
  virtual int SetNewPosition(unsigned int, unsigned int) { return 0; }

  // Builds the index grids, takes the cache, registers RemoveGlbBox and
  // sets up the base boxes (InitModel).
  void Init(IGlbBlockCache* cache);
  using CTerrainMesh::Init;
  void InitModel();
  // The cache is about to be destroyed: the boxes kept in its records are
  // deleted, the base boxes and render lists dropped and the cache
  // forgotten. Until the next Init the model builds nothing.
  void ReleaseCache();
  bool HasCache() const { return m_pCache != nullptr; }
  GlbInfo* GetGlbInfo();
  // The cache's remove-block callback: the record's box has no block.
  static void RemoveGlbBox(int x, int y, int level, int index);

  // ---- Frame build (GlbBoxPlacement.cpp) ----
  void BuildGlb(GlbBox* parent, int quadrant);
  void BuildGlbHash(GlbBox* box, int quadrant);
  void GlbInitVerts(GlbBox* box, int index);
  void GlbInitVerts2(GlbBox* box, int index);

  double GetQuality() const { return m_Quality; }

  // The handedness of a flat map's frame, which must be the graphics
  // manager's: left-handed (1), the second map axis runs along +z, as the
  // manager places the camera when its left-handed flag is on; otherwise
  // (0) along -z. Either way the top of the map is towards +z, so a map is
  // never drawn mirrored. Set-up takes it from the database (its y runs
  // up the map: the top corner's y1 above the bottom corner's y2, the rule
  // by which the opening sets the manager's flag); the terrain engine sets
  // it with the manager's flag.
  // A change on a flat map re-places every box. A globe's frame does not
  // depend on it.
  void SetLeftHanded(int leftHanded);
  int GetLeftHanded() const { return m_LeftHanded; }
  uint16_t ViewportWidth() const { return m_Width; }
  uint16_t ViewportHeight() const { return m_Height; }
  const CFloatMat& ViewRotation() const { return m_ViewRotation; }

 private:
  // CreateModel's steps.
  void StartFrame(const _MPTVIEWPOINT& vp);
  void PlaceCamera(const _MPTVIEWPOINT& vp);
  void SetHorizon(const _MPTVIEWPOINT& vp);
  void ClearLastFrame();
  void RunOverBlocks(GlbBox* box, int flags);
  void RandomRefresh();
  void SetClipDistances();
  void ResetFactors();
  void DeleteCacheBoxes();
  // Placement helpers (GlbBoxPlacement.cpp).
  bool KeepsQuadrant(GlbBox* parent) const;
  GlbBox* BoxOfRecord(int index);
  void PlaceBox(GlbBox* box, GlbBox* parent, int column, int row, int index);
  double BoxDetail(GlbBox* box, double distance, double side, double q, int index);
  bool CullBox(GlbBox* parent, GlbBox* box, int quadrant, double need);
  void CornerPosition(const GlbBox* box, double column, double row, double ratio, double* out) const;
  void FramePoint(double latitude, double longitude, double ratio, double* out) const;
  int GridExponent(GlbBox* box, int index, double side);
  void ProjectVideo(GlbBox* box);
  // +1 or -1: the world z of a flat map's second axis.
  double FlatZSign() const { return m_LeftHanded ? 1.0 : -1.0; }
  // Queries (EarthModelQueries.cpp).
  GlbBox* CheckHeight(GlbBox* box, double x, double y, GlbBox** found);
  double BoxSide(int level) const;
  void GlbFindClosestTriangle(GlbBox* box, const double* dir, const double* origin, double* hit, double* best,
                              uint32_t* mask);
  bool FallbackHit(const double* origin, const double* dir, double* hit, double* best);

  uint32_t m_DecodeMode = 0;
  CLomixList* m_VideoList = nullptr;
  IGlbBlockCache* m_pCache = nullptr;
  CGraphicsManager* m_pManager;
  double m_Camera[3] = {0, 0, 0};  // minus the camera's position in the model's frame
  int16_t m_PictureLevelLow = 0, m_PictureLevelHigh = 0;
  double m_Radius = kEarthRadius;
  CFloatMat m_ViewRotation;
  double m_HeightOffset = 0;
  double m_HeightFactor = 1;
  double m_Underground = 0;
  float m_FrontClip = 0;  // minus the near distance
  float m_BackClip = 0;   // minus the far distance (plus during the build)
  float m_ZoomScale = 0;
  float m_Zoom = 1.0f;
  uint16_t m_Width = 0, m_Height = 0;
  uint32_t m_RequestMode = kGlbRequestMode;
  uint32_t m_HitVideoMask = 0;
  double m_LastHit[3] = {0, 0, 0};  // negated
  int m_RefreshFrame = 0;
  double m_Quality = 0;
  int m_LeftHanded = 1;
};
