// CPrimitive: the engine's vector primitive (polylines, polygons, indexed
// triangle sets, circles, ellipses, arcs, points) and the base of labels,
// buildings, building meshes, model meshes, terrain modifications and
// terrain holes.
//
// A primitive is a list of 3D vertices (x, y, z; y is the height) with a
// position (pivot). Its coordinates live in the engine's frame: metres on a
// flat world; on a lat-long world (the globe) the geographic form
// (longitude, height, latitude) is the primary data and the vertices are
// earth-centred metres derived from it. A height below -1,000,000 is
// ground-relative: y + 8,000,000 metres above the terrain, resolved by
// SetHeights once the terrain under the primitive is there.
//
// Sources by role: Primitive.cpp (the record: construction, geometry,
// destruction, size), PrimitivePlacement.cpp (heights, position, scale,
// rotation, boxes), PrimitiveOutline.cpp (turn, winding, convexity, ear
// clipping, doubled outline segments).
//
// Vertex indices are 16-bit: a primitive that needs triangle or edge lists
// holds at most kMaxIndexedVertices vertices; index lists that name a vertex
// the primitive does not have are refused.
//
// Threads: the browser's thread only (the outline analysis keeps work data in
// globals).
#pragma once

#include <cstdint>
#include <string>

#include "engine/objects/primitive/WorldObject.h"
#include "engine/objects/raster/PixelFillers.h"
#include "engine/render/visual/FrameContext.h"

class C3DObject;
class CRenderDevice;
class CMPTEngine;
struct tGeoTexture;
struct LomixFaceMaterial;
class IGeoTextureImage;
class CPlugShell;

// Kinds (m_nKind).
constexpr int kPrimVector = 0;  // polyline, polygon or indexed triangle set
constexpr int kPrimCircle = 1;
constexpr int kPrimPoint = 2;
constexpr int kPrimArc = 3;
constexpr int kPrimBuilding = 4;
constexpr int kPrimBuildingMesh = 5;
constexpr int kPrimModelMesh = 6;
constexpr int kPrimTerrainModification = 7;
constexpr int kPrimTerrainHole = 8;

// Drawing modes (m_nDrawingMode): 0 drawn in 3D, any other value painted into
// the terrain blocks; buildings under the polygonal engine accept only 3.
constexpr int kDrawIn3D = 0;
constexpr int kDrawBuildingPainted = 3;

// Fill modes (m_nFillMode).
constexpr int kFillSinglePoint = -2;
constexpr int kFillCross = -1;
constexpr int kFillOutline = 0;
constexpr int kFillSolid = 1;
constexpr int kFillWithOutline = 2;

// The depth bias outlines are drawn with, so that a line lies over its own
// fill and the ground it runs along: depths are pulled towards the viewer
// by this factor. Labels are drawn with it too, so that a label nearer than
// a line stays in front of it.
constexpr double kShapeDepthBias = 1.005;

// Shadow handles 0 and 1 mean no shadow mesh (1: wanted, none built yet).
constexpr uintptr_t kNoShadowMesh = 1;

// The height convention: heights below kGroundRelativeLimit are
// ground-relative, kGroundBase above the coded value; the ground offset of an
// absolute height is the marker kAbsoluteHeight. SetPosition keeps a
// coordinate given as kKeepCoordinate.
constexpr double kGroundRelativeLimit = -1000000.0;
constexpr double kGroundBase = 8000000.0;
constexpr double kAbsoluteHeight = 7000000.0;
constexpr double kKeepCoordinate = -999990.0;

// The most vertices a primitive with triangle or edge lists may hold.
constexpr int kMaxIndexedVertices = 65536;

// Line-pattern record of a patterned outline.
struct tLinePattern {
  uint32_t pattern = 0;
  ITexelSurfaces* texture = nullptr;    // the pattern type's texture
  CLomixLoadable* type = nullptr;       // the pattern type (LinePatternTypes.h), one reference held
  double* lengths = nullptr;            // n doubles: the length of each segment, owned
  double distance = double(1e20f);      // the outline's camera distance, last screen-box pass
};

// Gives a line-pattern record's type back to the registry and forgets its
// texture.
void ReleasePatternType(tLinePattern* record);

// A vertex of the outline analysis: x, y, z with y the height.
struct stVector {
  double x, y, z;
};

class CPrimitive : public CWorldObject {
 public:
  // An empty primitive with the defaults of Init.
  CPrimitive();
  // A polyline (closed 0), polygon (closed non-zero) or corridor (closed 2)
  // from n x, y, z triples.
  CPrimitive(int n, const double* vertices, int closed);
  // An indexed triangle set; nothing is built when the lists are refused
  // (see InitIndexedVector).
  CPrimitive(int n, const double* vertices, int nIndices, const uint16_t* indices, int nEdgeIndices,
             const uint16_t* edges);
  // A circle, ellipse or elliptic arc about centre (angles in radians).
  CPrimitive(const double* centre, double radiusX, double radiusY, double startAngle, double endAngle,
             double rotation, int segments);
  // A point: cross 0 a single point, any other value a small cross.
  CPrimitive(const double* position, int cross);
  ~CPrimitive() override;

  // ---- Virtual operations of the base ----
  int GetWorldBox(double* min, double* max, int recompute) override;
  int GetSizeOf() override;
  int GetVisible() override { return m_bVisible; }
  UvisObj* GetObjManager() override { return m_pObjManager; }
  int CanUnload() override { return 1; }
  CPrimitive* AsPrimitive() override { return this; }
  int IsBlackAndWhiteObject(const CGraphicsManager* gm) override;
  // The same over the process's graphics manager's terrain.
  int IsBlackAndWhiteObject();

  // ---- Geometry ----
  // Recomputes m_dExtent.
  virtual void CalcMinMax();
  // Builds the storage of a polyline or polygon. Refuses (builds nothing,
  // returns LOMIX_ERR_TOO_FEW_VERTICES) a corridor (closed 2) of more than
  // kMaxIndexedVertices vertices; else 0.
  virtual int InitVertices(int n, const double* vertices, int closed);
  // Replaces the vertices; 0, or InitVertices' refusal (then the primitive
  // is empty).
  virtual int SetVertices(int n, const double* vertices, int closed);
  // Builds an indexed triangle set: n when n < 1, LOMIX_ERR_TOO_FEW_VERTICES
  // (nothing built) when the lists are refused, else 1.
  virtual int InitIndexedVector(int n, const double* vertices, int nIndices, const uint16_t* indices,
                                int nEdgeIndices, const uint16_t* edges);

  // ---- Placement and transforms ----
  virtual int SetPivot(double x, double y, double z);
  virtual int SetPivotMode(int mode);
  virtual int SetPosition(double x, double y, double z);
  virtual int MovePosition(double dx, double dy, double dz);
  virtual int Scale(double sx, double sy, double sz);
  // Rotates by a 3x3 matrix given row by row; null only for the globe's
  // tangent-plane placement of a ring (RotateMatPolygonalAbsolute).
  virtual int RotateMat(const double (*m)[3]);
  virtual int RotateAngle(double pitch, double yaw, double roll);
  virtual int Rotate(double dPitch, double dYaw, double dRoll);
  virtual int SetOrientation(double pitch, double yaw, double roll);
  // The terrain painter has moved this primitive to the middle of a line it
  // labels: a label restarts its fade from faded out and its layer files it
  // again at the new place. Nothing for other primitives.
  virtual void MovedAlongLine() {}
  virtual int SetDrawingMode(int mode);
  // Visibility distances (-1: none), stored as floats; a terrain-drawn
  // primitive also rebuilds its level table and snaps both to block sizes
  // (PrimitiveDraw.cpp). 0.
  int SetFade(double minDist, double maxDist) override;
  virtual double GetDistFromCamera() { return m_dDistFromCamera; }
  virtual CLomixLoadable* GetLoadable();
  // A loadable the primitive may show was loaded again: the whole terrain is
  // to be painted again (g_Refresh); a texture record reading its raster
  // source from this loadable reopens the source, and the texture mapping is
  // computed again (PrimitiveTexture.cpp). 0, or -1 when the reopened source
  // cannot be read (the texture record is dropped).
  virtual int Refresh(CLomixLoadable* loadable);
  virtual void FreeExBuffer();
  // Resolves the ground-relative heights against the terrain: 0 while the
  // terrain is not there, 1, or 2 when a primitive placed through its
  // position moved. gm is the graphics manager of the world the primitive
  // stands in (the frame's in a frame's pass); the form without it, for work
  // between frames, takes the process's of the moment.
  virtual int SetHeights(const CGraphicsManager* gm, int level);
  int SetHeights(int level);
  virtual int Show(int show);
  virtual int GetWorldBoxUnrotated(double* min, double* max) { return GetWorldBox(min, max, 1); }
  // Recomputes the boxes and the diagonal; an empty primitive has an empty
  // box (minimum and maximum at 0, diagonal 0). Returns 1. The form without
  // a graphics manager takes the process's of the moment.
  virtual int GetBoundingBox();
  int GetBoundingBox(const CGraphicsManager* gm);
  // Removes segments the outline runs along twice; the number removed.
  virtual int RemoveDuplicateEdges();

  // ---- Drawing in 3D (PrimitiveDraw.cpp) ----
  // 1 when the fill or the outline colour is not opaque.
  virtual int HaveTransparency();
  // 1 when the fill colour is opaque.
  virtual int IsSolid();
  // The fade band at camera distance dist and the factor (1 opaque) to apply
  // to alpha beyond its start; 0 when the primitive is beyond the band. The
  // band ends with the fog of gm (the frame's graphics manager; none: no fog).
  int CalculateStartEndFog(const CGraphicsManager* gm, double dist, double* start, double* end, double* factor);
  // Draws the primitive in the frame with the frame's device; 1, or 0 on a
  // device error (the device's code in g_LomixD3DErrorCode and the error
  // text written).
  virtual int DrawPrimitive(const tFrameContext& frame);
  // Colours from components in 0..1 (see PrimitiveDraw.cpp for how each
  // moves the fill mode).
  virtual int SetFillColor(double r, double g, double b, double a);
  virtual int SetOutlineColor(double r, double g, double b, double a);
  virtual int SetLineBackColor(double r, double g, double b, double a);
  // 0 the outline only, non-zero filled.
  virtual int SetFillMode(int fill);
  // Metres; a negative width turns the ribbons towards the camera. Lines on
  // the surface engine stay thin.
  virtual int SetLineWidth(double width);
  // A dash mask (LinePattern.h) with the registry's pattern type for it
  // (LinePatternTypes.h); all bits set removes the pattern and gives its
  // type back.
  int SetLinePattern(uint32_t pattern);
  // The first colouring phase of a frame drawn by gm: every device vertex's
  // colour and depth; 0 when nothing is to be drawn.
  int SetVerticesColorAndZ(CGraphicsManager* gm);
  // After the fill of fill mode 2: the outline colour on the device vertices.
  void SetVerticesColorPhase2(const CGraphicsManager* gm);
  // The fade's alpha factor at the current camera distance (1 before the
  // fade starts) in the frame of gm.
  double FadeFactor(const CGraphicsManager* gm);
  // The pieces each edge of a shape drawn in 3D on a globe is cut into so
  // that its chords follow the globe's curve (PrimitiveCurve.cpp): 1 when
  // every edge's chord lies close enough to the curve and the shape is
  // drawn through its own vertices.
  int CurvePieces(const CGraphicsManager* gm) const;
  // Draws the shape with every edge cut into pieces and every face into
  // pieces squared, each point on the curve at its blended height; as
  // DrawPrimitive's result.
  int DrawOnCurve(const tFrameContext& frame, int pieces);

  // ---- Shadows (PrimitiveDraw.cpp), drawn by the graphics manager ----
  // A building or model mesh gets its shadow mesh at once; a plain vector
  // primitive wishes for one (m_hShadow 1) and gets it while it qualifies
  // (pivot mode 1, a fill above half opaque). 0.
  int AddShadow() override;
  // Turns a wish into a shadow mesh, or a mesh back into a wish, as the
  // primitive qualifies. 0.
  virtual int ReApplyShadow();
  // The shadow mesh deleted and the wish cleared. 0.
  int RemoveShadow() override;
  int ShowShadow(int show) override;

  // ---- The terrain painter's filler (PrimObjTerrain.cpp) ----
  // The pixel filler that paints this primitive into a block whose heights
  // are floats (floatHeights) or stored values: the colour filler here;
  // holes and gradients have their own.
  virtual tPixelFiller GetDrawFunc(bool floatHeights);
  // The filler's record: one of two static records of its kind (which 1 the
  // first, anything else the second). A primitive painted through its texture
  // record gets the textured record (the texture record, its image's texture
  // and the fill colour; tGeoTextureDrawParam for a raster source,
  // tTextureDrawParam for an image), any other the colour record (the fill
  // colour). The texture mapping is made again first when it was made for
  // another pixel size.
  virtual void* GetDrawParam(int which);
  // GetDrawParam(which) with the drawing context: the setting itself in a
  // textured record, its height mode and value in a colour record.
  virtual void* SetDrawParam(tdTodaySetting* setting, int which);

  // ---- Texture (PrimitiveTexture.cpp) ----
  // Gives the primitive the material's texture image, stretched or repeated
  // over its outline (the material's scales and rotation). 0; -1 when the
  // material names no texture or the image cannot be had: any texture
  // record is dropped. No material: 0, nothing changed.
  virtual int SetTexture(const LomixFaceMaterial* material);
  // The record's general form: the given image (one reference handed over;
  // null: the material's texture file is loaded), or with sourceFlag set a
  // raster source of mode (3 colour, 4 elevation) opened from the material's
  // file through a raster plug-in: *plugName names it when it points at a
  // name, else the chosen plug-in's name is stored through it (the record
  // keeps the text) and its number in *plugIndex. projection: eight texts
  // or null, with their number. 0; -1 when the texture cannot be had or the
  // source cannot be opened: the record is dropped (the engine's error text
  // says why in the second case).
  virtual int SetTexture2(const LomixFaceMaterial* material, IGeoTextureImage* image, int sourceFlag, int mode,
                          const char* const* projection, int projectionNumber, int* plugIndex, char** plugName);
  // Reopens the texture record's raster source (after its file was loaded
  // again). 0; -1 without a source, or when it cannot be opened: the record
  // is dropped.
  virtual int RefreshTexture2();
  // A raster plug-in cannot read a path holding ']': such a file is copied
  // to the temporary folder under name with every ']' made '_', and path is
  // rewritten. The new path, or null (path left as it was).
  virtual const char* FixFileNameForPMPlugs(std::string* path, const char* name);
  // SetTexture2 of a raster source read through a plug-in.
  virtual int SetGeoTexture(const LomixFaceMaterial* material, int mode, const char* const* projection,
                            int projectionNumber, int* plugIndex, char** plugName);
  // The raster source's placement: left, top, right, bottom (needs one).
  void SetTextureGeoInfo(double x1, double y1, double x2, double y2);
  // The raster source's extent: geo 1 and its corners, geo 0 and its size in
  // pixels, or all 0 and no name without a source.
  void GetTextureGeoInfo(int* geo, double* x1, double* y1, double* x2, double* y2, const char** name);
  // The plug-in's first copy and the source's level count, or null.
  CPlugShell* GetGeoTexturePlug(int* levels);
  // The key colour (0xAABBGGRR) or elevation null value of a raster source,
  // switched on by a non-zero flag; the last set applies. Nothing without a
  // source.
  virtual void SetTextureImageKeyColor(int flag, uint32_t colour);
  virtual void SetTextureElevationNullValue(int flag, float value);
  virtual void SetGeoTextureScaleAndOffset(double scale, double offset);
  // The source's and the destination's projection (group, system, datum,
  // unit each) and the grid number, handed to the raster source's plug-in
  // holder; nothing without a source.
  void SetProjectionInfo(const char* srcGroup, const char* srcSys, const char* srcDatum, const char* srcUnit,
                         const char* dstGroup, const char* dstSys, const char* dstDatum, const char* dstUnit,
                         int grid);
  // Computes the texture record's mapping from terrain pixels to texels and
  // the texture coordinates of the outline, and hands them to the device
  // object. Nothing without a texture record.
  void CalcAllWeNeedForDualTexture();
  // Computes the mapping again when the texture record was made for another
  // pixel size than the extra data's current one.
  void CheckDualTexturePixelSize();
  // Binds the texture record's image on the device for the fill: 1, or 0
  // when there is none to bind (no record, no image texture yet, or a
  // black-and-white object, which is drawn untextured).
  int SetGeoTextureOnDevice(const CGraphicsManager* gm);
  // A dash pattern is about to overwrite the device object's texture
  // coordinates: a record with coordinates of its own is flagged to give
  // them back (RestoreGeoTextureUV).
  void FlagGeoTextureUV();
  // Gives the device object the record's texture coordinates back when
  // flagged, and clears the flag.
  void RestoreGeoTextureUV();

  // ---- Terrain refresh (TerrainRefresh.cpp) ----
  // Asks for the decoded blocks under the primitive to be decoded again, or
  // queues the request while a batch runs (TerrainRefresh.h); the terrain
  // engine's result (0), or the queue index while batching.
  int ClipRefresh(int code);
  // 1 for a filled primitive whose geo-texture record reads an elevation
  // source through a raster plug-in copy: drawn only into blocks without
  // colours, into their heights. (Asked for every primitive of every block
  // painted: the common answer is inline.)
  int IsElevationSourced() const { return m_pGeoTexture != nullptr && GeoTextureIsElevation(); }
  int GeoTextureIsElevation() const;

  // ---- Screen boxes, picking and heights (PrimitiveScreen.cpp) ----
  // The screen box and visibility in the frame (projected by its graphics
  // manager); widens *nearD and *farD; the box of the projected vertices
  // into *box. 1 visible, 0 not.
  virtual int CalculateScreenBox(const tFrameContext& frame, double* nearD, double* farD, _RECT* box);
  // The bounding-sphere form for positioned primitives: 1 visible, 0 not,
  // kProjectVertices when the camera lies within the sphere (CalculateScreenBox
  // then projects the vertices).
  static constexpr int kProjectVertices = -1;
  int CalculateScreenBox2(const tFrameContext& frame, double* nearD, double* farD);
  // 1 when a corner of the box lies in front of the camera and one such
  // corner projects into the visible window (three screens each way).
  int IsBoundingBoxVisible();
  // 1 when the primitive lies under the screen point within 3 pixels (its
  // depth into *depth, the nearest outline point into *hit when hit->z is
  // -1 on entry), else 0.
  virtual int PointOnPrimitive(double x, double y, double* depth, stVertex* hit);
  // The common hit test on prepared points; the pick point is points[pick].
  // With an edge list, the depth of a hit (and the hit point, when asked
  // for) is that of the nearest point of the nearest edge
  // (line_seg_point_near_3d).
  int PointOnPrimitive(stVertex* points, double* depth, int pick, double tolerance, stVertex* hit);
  // The depths of a hit follow the graphics manager's linear-depth flag
  // (none: not set).
  static int PointOnTriangle(const stVertex* points, int a, int b, int c, int pick, double* depth);
  static int PointOnLine(const stVertex* points, int a, int b, int pick, double* depth, double tolerance);
  // Raises *height to the surface under (x, z) seen from above top when
  // higher, and *hit to this primitive; 0.
  virtual int GetHeight(double x, double z, double d, double top, double* height, void** hit);

  void Init();
  void DestroyPrimitive();
  void SaveIntersect(int visible, int intersect) {
    m_bVisible = visible;
    m_nIntersect = intersect;
  }
  int LoadIntersectBBox(_RECT* rect, double*);

  void InitOnGround();
  void CalcPivot(int n);
  void LatLongToMeters();
  void LatLongToMeters(const CGraphicsManager* gm);
  void CalcAbsVerLatLong(const CGraphicsManager* gm);
  void RotateMatPolygonalAbsolute(const double (*m)[3]);
  int SetHeightOnGround(const CGraphicsManager* gm, int level);
  int SetHeightOnGround(int i, int level, double* lastHeight, int useLast);
  int GetWorldBoxLatLong(double* min, double* max, int recompute);
  double GetDist(double x1, double y1, double z1, double x2, double y2, double z2);

  // ---- Outline analysis ----
  // The turn of v[a], v[b], v[c] in (x, z): +1, -1, or 0 within tolerance.
  static int TriArea(const stVector* v, int a, int b, int c, double tolerance);
  // The same on screen vertices (x, y), tolerance 1e-5.
  static int TriArea(const stVertex* v, int a, int b, int c);
  // The winding (+1, -1) of the first count vertices as a ring, 0 when it
  // cannot be told; count -1: all but the closing vertex.
  int TriPoly(int count, double tolerance);
  // 1 when v[p] and v[q] lie strictly on the same side of the line through
  // v[a] and v[b] in (x, z).
  static int SameSide(const stVector* v, int p, int q, int a, int b);
  // 1 when v[p] lies strictly inside the triangle a, b, c in (x, z); a point
  // on an edge or a corner is not inside.
  static int InsideTri(const stVector* v, int p, int a, int b, int c);
  // Appends the triangle (a, b, c) to the triangle list while it holds fewer
  // than m_nVertices triangles (the list has room for that many).
  void AddSubPoly(const stVector* v, int a, int b, int c);
  // Swap x with y, or z with y, in every vertex.
  void SwitchXY();
  void SwitchZY();
  // 1 convex, 0 not, 2 degenerate; the winding in *winding.
  int IsConvex(int* winding, double tolerance);
  // Leaves the fan (m_nTriangles 0) or a triangle list. Refuses with
  // LOMIX_ERR_TOO_FEW_VERTICES (fan) more than kMaxIndexedVertices
  // vertices; else 0.
  int CheckConvex(double tolerance);

  // The world kinds of the graphics manager.
  static bool IsLatLongWorld();
  static bool IsLatLongSurfaceWorld();
  // The same for the world drawn by gm (the frame's graphics manager).
  static bool IsLatLongWorld(const CGraphicsManager* gm);
  static bool IsLatLongSurfaceWorld(const CGraphicsManager* gm);

  // ---- The record ----
  // The label attached to a line (a CLabel of the label layer), or null; the
  // terrain painter moves it along the line it paints.
  CPrimitive* m_pLabel = nullptr;
  C3DObject* m_p3DObject = nullptr;
  int32_t m_nVertices = 0;
  double* m_pVertices = nullptr;  // 3 x m_nVertices, owned
  double m_dBoxMin[3] = {};
  double m_dBoxMax[3] = {};
  double m_dBoxDiagonal = 0;
  double m_dGeoBoxMin[3] = {};
  double m_dGeoBoxMax[3] = {};
  uint32_t m_dwFillColor = 0xFFFFFFFFu;
  uint32_t m_dwOutlineColor = 0xFFFFFFFFu;
  uint32_t m_dwLineBackColor = 0;
  int32_t m_nFillMode = kFillOutline;
  double m_dPosition[3] = {};
  int32_t m_nPivotMode = 0;
  double* m_pGroundOffsets = nullptr;  // m_nVertices, owned
  double m_dPositionGroundOffset = 0;
  double m_dScale[3] = {1, 1, 1};
  double m_dWorldOffset[2] = {};
  double m_dPitch = 0, m_dYaw = 0, m_dRoll = 0;
  int32_t m_nAlpha = 0;
  double m_dDistFromCamera = 1e38;
  float m_fMinVisibleDist = -1.0f;
  float m_fMaxVisibleDist = 1e9f;
  int32_t m_bCameraRelative = 1;
  int32_t m_nKind = kPrimVector;
  int32_t m_nGroundVertices = 0;
  int32_t m_nTriangles = -1;
  uint16_t* m_pTriangles = nullptr;  // 3 x m_nTriangles, owned
  int32_t m_nMaxIndex = 0;
  uint16_t* m_pEdges = nullptr;      // m_nEdgeIndices, owned
  int32_t m_nEdgeIndices = 0;
  int32_t m_bHeightsSet = 0;
  int32_t m_nDrawingMode = kDrawIn3D;
  uint8_t* m_pLevelTable = nullptr;  // one byte per terrain level, owned
  int32_t m_nLevelTableSize = 0;     // the bytes m_pLevelTable holds
  double m_dLineWidth = 0;
  double m_dExtent[4] = {};          // min x, min z, max x, max z
  double* m_pGeoVertices = nullptr;  // 3 x m_nVertices, owned (lat-long world)
  double* m_pGeoPosition = nullptr;  // 3, owned (lat-long world)
  double* m_pGeoAbsVertices = nullptr;  // 2 x m_nVertices, owned (lat-long world, pivot mode 1)
  float m_fOrder = 0;
  tGeoTexture* m_pGeoTexture = nullptr;  // the geo-texture record; freed by its owner
  tLinePattern* m_pLinePattern = nullptr;  // owned
  uintptr_t m_hShadow = 0;
  int32_t m_bVisible = 0;  // visible in the current frame
  int32_t m_nIntersect = 0;
  _RECT m_rcScreen = {};
  int32_t m_bChanged = 0;
  int32_t m_bShow = 1;  // shown or hidden by the caller
  double m_dModifyHeight = -8000000.0;
  UvisObj* m_pObjManager = nullptr;  // the manager that lists it

  // The shadow pass's own: whether the shadow mesh casts, and the world
  // matrix the mesh is drawn with.
  int32_t m_bCastShadow = 0;
  // The device's screen vertices hold depth-buffer values (mapped by the
  // draw) rather than the view depths the screen-box pass stored.
  bool m_bScreenDepthsMapped = false;
  double m_dWorldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Shared render state of the browser's thread: the texture blend mode last
  // set on the device (1 decal, 2 modulate with alpha) and whether a texture
  // is bound.
  static int m_BlendState;
  static int m_TextureWasSet;
  // While set, SetHeights answers 1 at once (a poster render).
  static int m_bCreatePoster;

 protected:
  // Stores a flat world's box and diagonal from the vertices' lowest and
  // highest coordinates.
  void SetFlatBox(const double* low, const double* high);

 private:
  // Frees every owned array and the device object; pointers cleared.
  void FreeGeometry();
  // Allocates the vertex, ground-offset and device storage for n vertices.
  void AllocateVertices(int n);
  // Applies m to the vertices, about the position when aboutPosition is
  // set; a ground-relative vertex turns with its height above the ground.
  // With extent, the turned m_pVertices' outline extent on a flat world is
  // gathered in the same pass (CalcMinMax's min x, min z, max x, max z
  // before SetExtent).
  void RotateVertices(const double (*m)[3], double* vertices, bool aboutPosition, double* extent);
  // The common hit test with the depths interpolated linearly or not.
  int HitTest(stVertex* points, double* depth, int pick, double tolerance, stVertex* hit, bool linear);
  // SetHeightOnGround's vertex form over a terrain engine found once (null:
  // none).
  int SetVertexOnGround(const CGraphicsManager* gm, CMPTEngine* engine, int i, int level, double* lastHeight,
                        int useLast);
  // SetHeights' vertex pass on a flat world in 3D, the box gathered in the
  // same pass.
  int SetFlatHeights(const CGraphicsManager* gm, CMPTEngine* engine, int level);
  // Whether CalcMinMax and GetBoundingBox are this class's own, so that a
  // pass may gather their results on the way (a derived class that may
  // override them gets the calls).
  bool OwnBoxPasses() const;
  // Stores m_dExtent from a flat or surface world's gathered extent.
  void SetExtent(const double* e);
};

// The terrain's extra-data levels that terrain-drawn primitives fade by: the
// size of one finest-level pixel in world units and the level count, from the
// terrain parameters (metres per pixel x zoom / 2^levels, and the level
// count). 0 when there are no levels.
int PrimitiveExtraDataLevels(double* pixelSize, int* levels);

// The world offset in x and z of the graphics manager (0, 0 without one).
void PrimitiveWorldOffset(double* x, double* z);

// The point of the segment A-B nearest to P, in screen space with depth:
// t = ((P - A) . (B - A)) / |B - A|^2 on the screen (x and y; z is a
// depth and pz is not used), clamped to 0..1; (*ox, *oy) = A + t (B - A) and
// *oz the depth there, interpolated through the reciprocals of the end
// depths (depths of 1 or less counting as 1). *t receives t when given; the
// fourth output is not written. A segment of no screen length answers its
// start.
void line_seg_point_near_3d(double ax, double ay, double az, double bx, double by, double bz, double px, double py,
                            double pz, float* ox, float* oy, float* oz, float* unused, float* t);
