// CPrimitive2Building: a footprint polygon extruded straight up to a
// building height, with one face for the roof and one for every wall, a
// flat or a pitched roof, drawn either as a plain extruded block that the
// engine shades (building style 0) or as a mesh of faces (style 1).
//
// Vertex list: for n corners the polygon's list holds 2n vertices (x,
// height, z) while its count says n. Vertices 0 to n - 1 are the top ring,
// n to 2n - 1 the base ring (vertex n + i under vertex i, height 0). Every
// change of the corners rebuilds the base ring; drawing rewrites the
// heights of both rings.
//
// Orientation: the footprint is kept clockwise seen from above (x east, z
// north), the orientation for which TriPoly is not negative; SetBuildingDir
// restores it and reverses with the corners everything that follows them
// (XZ footprint, terrain-texture marks, the roof outline and the wall
// faces).
//
// Faces: m_Faces holds n + 1 faces once the building has three corners:
// the roof, then wall i from corner i - 1 to corner i (wall n closes the
// ring). A building of fewer corners has none and is never meshed.
//
// Heights: the pivot height (relative for height type 0, absolute for 3)
// is the height of the wall tops; the base stands the building height
// below it.
//
// The record part is in BuildingRecord.cpp, the texture files in
// BuildingTextures.cpp; the record reading and writing of the shape in
// BuildingLoad.cpp.
// Threads: the browser's thread only.
#pragma once

#include <vector>

#include "app/primitives/building/BuildingRecord.h"
#include "app/primitives/building/Face.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class CFieldValueMap;

class CPrimitive2Building : public CPrimitive2Poly {
 public:
  static constexpr int kKindBuilding = 7;
  // Building styles.
  static constexpr int kStylePlain = 0;
  static constexpr int kStyleMesh = 1;
  // Roof styles.
  static constexpr int kRoofFlat = 0;
  static constexpr int kRoofPitched = 1;

  static const CFace m_DefaultRoofFace;
  static const CFace m_DefaultSideFace;
  static const double m_DefaultBuildingHeight;
  static const double m_DefaultRoofRotate;
  // A resolution of 0 or more that Resolution answers whatever the
  // terrain; below -1 a streamed terrain answers 0.2 without a query.
  static double m_nNetworkResolutionBypass;
  // The roof-top pieces of the last roof meshing.
  static int m_nNumRoofTopFaces;

  explicit CPrimitive2Building(int treeKind = 1);
  ~CPrimitive2Building() override;

  // --- Overridden ---
  CString GetType() override { return CString("Building"); }
  CMoveable2* CreateCopy(int treeKind) override;
  // A building's face fields hold one value per face (roof and sides).
  int HasPropertyMultiDirtyField() override { return 1; }
  // Width and length as the polygon gives them; the building height.
  void GetDimensions(double& width, double& length, double& height) override;
  CString GetStringToSave() override;
  // Reads the record into a new building and draws it: 1 when drawn; 0
  // when any part of the record is malformed (nothing is drawn then) or
  // the drawing failed.
  int Load(const CString& record) override;
  CString GetGeneralInfoString() override;
  // A building's colours are those of its faces: the shape's colour setters
  // change nothing, through the property fields or when drawing.
  void SetOutlineColor(COLORREF color) override;
  void SetFillColor(COLORREF color) override;
  void SetFillColor2(COLORREF color) override;
  // 1 when drawn or when there is nothing to draw (redraw off, no
  // corners); 0 when the engine refused the building.
  int Draw() override;
  // flags: kVertexAddHeight, kVertexOffsets, kVertexNoDraw (which also
  // skips the orientation).
  void AddVertex(double x, double y, double z, int flags) override;
  // 0 without corners or for i outside 0 to n - 1; faces and roof stay.
  int ModifyVertex(int i, double x, double y, double z, int flags) override;
  // Replaces the footprint (takes and releases the new[] array); faces in
  // the shape's colours, a flat roof; not drawn. Nothing for n <= 0 or a
  // null array.
  void SetVertices(int n, double* vertices) override;
  // Takes nothing from the value; builds the building from the corners in
  // the list when it has any.
  void CreatePolylineHelper(const VARIANT& value) override;

  // --- Added ---
  virtual CString GetAltitudeString();
  // Resolves a texture file named by a record (Load calls it for every
  // texture it reads): 1, or 0 when the file is missing. May throw the
  // record error "Abort".
  virtual int CheckFile(CString& path);

  // Rings, orientation, XZ footprint, marks and faces (in the default
  // faces' own colours) for the corners in the list; the roof is kept. 1.
  int Create();
  // The polygon's interactive creation stays as it is.
  using CPrimitive2Poly::Create;
  // Restores the clockwise orientation of n corners (see the header).
  void SetBuildingDir(int n);
  // The terrain's resolution at (x, z) as the faces hand it to the engine.
  double Resolution(double x, double z);
  // Height operations (height type 3 works on the absolute altitude,
  // others on the height above the terrain).
  void SetBuildingHeight(double h);
  int SetObjectHeight(double h, int keepBase);
  void SetRoofHeight(double h);
  void SetHeightFromLayer(double base, double top);
  void SetHeightStyleCode(int type);

  // The faces of a building of n corners, each a default look: the roof
  // and walls in the shape's fill and line colours when shapeColours is
  // set, else in the default faces' own colours. The roof rotation is
  // reset.
  void SetDefaultFaces(int n, bool shapeColours);
  int RoofOutlineCount() const { return static_cast<int>(m_RoofOutline.size() / 2); }

  std::vector<CFace> m_Faces;
  int m_nBuildingStyle = kStyleMesh;
  double m_dBuildingHeight = m_DefaultBuildingHeight;
  // x and z of every corner as the roof outline and the terrain textures
  // were made for (2n doubles), or empty.
  std::vector<double> m_XZ;
  std::vector<int> m_TerrainTextureMarks;
  int m_nTerrainTextureCount = 0;
  int m_nRoofStyle = kRoofFlat;
  // x and z of the pitched roof's outline (2m doubles).
  std::vector<double> m_RoofOutline;
  double m_dRooftopHeight = 3.0;
  double m_dResolution = 0.0;
  double m_dRoofRotate = m_DefaultRoofRotate;
  int m_nSelectedFace = 0;

  // --- Roof and footprint (BuildingDraw3D.cpp) ---
  // The roof outline inset from the XZ footprint; false (the outline kept
  // as it was) without a footprint of n points or with fewer than three
  // corners.
  bool InitAngularTop();
  // The XZ footprint takes the base ring's x and z; n.
  int Vers2XZ();
  // The base ring takes the XZ footprint; every vertex's height becomes 0.
  void XZ2Vers();
  // The mean metre offsets from every corner to its XZ point; 0 and 0
  // without corners or footprint.
  void GetTerrainTextureOffset(double& dx, double& dz);
  void SetTerrainTextureOffset(double dx, double dz);

  // --- Face settings (BuildingFaces.cpp) ---
  // Markers of the getters (no faces, or walls that differ); the same
  // colour and double given to a setter mean no change.
  static constexpr COLORREF kNoColor = 0xFF000000;
  static constexpr int kNoValue = -1;
  static const double kNoDouble;

  // Property setters: 0 or 1 (others ignored), drawing as each says.
  void SetBuildingStyle(int style);
  void SetRoofStyle(int style);
  void SetRooftopHeight(double h);

  // The roof (face 0). Setters answer 1 when they took the value.
  int SetRoofFillType(int type);
  int SetRoofColor(COLORREF color);
  int SetRoofTexture(const CString& file);
  int SetRoofScaleX(double scale);
  int SetRoofScaleY(double scale);
  int SetRoofTilingMethod(int method);
  int SetRoofRotateAngle(double angle);
  int GetRoofFillType();
  COLORREF GetRoofColor();
  CString GetRoofTexture();
  int GetRoofTilingMethod();
  double GetRoofScaleX();
  double GetRoofScaleY();
  double GetRoofRotateAngle();

  // All walls (faces 1 to n); redraw 0 does not draw. Getters give wall
  // 1's value when every wall has it, else the marker.
  int SetSideFillType(int type, int redraw);
  int SetSideColor(COLORREF color, int redraw);
  int SetSideTexture(const CString& file, int redraw);
  int SetSideScaleX(double scale, int redraw);
  int SetSideScaleY(double scale, int redraw);
  // With the roof selected, the roof's tiling method.
  int SetSideTilingMethod(int method, int redraw);
  int SetSideTerrainTexture(int index, int redraw);
  int GetSideFillType();
  COLORREF GetSideColor();
  CString GetSideTexture();
  int GetSideTilingMethod();
  double GetSideScaleX();
  double GetSideScaleY();
  int GetSideTerrainTexture();

  // All faces, roof included.
  void SetTilingMethod(int method) override;
  int GetTilingMethod() override;

  // One face, 0 (the roof) to n; another number is refused (0). quiet set:
  // no drawing.
  int SetSideFillType(int face, int type, int quiet);
  int GetSideFillType(int face);
  int SetSideTexture(int face, const CString& file, int tiling, double scaleX, double scaleY, int quiet);
  int GetSideTexture(int face, CString& file, int& tiling, double& scaleX, double& scaleY);
  int SetSideColor(int face, COLORREF color, int quiet);
  COLORREF GetSideColor(int face);

  // The selected face: the roof when it is 0, else all walls.
  int SetFillType(int type, int redraw);
  int SetColor(COLORREF color, int redraw);
  int SetTexture(const CString& file, int redraw);

  // Reads the building's fields into the map, or applies the map's fields
  // in their order after taking the selected face.
  void PropFieldUpdateData(CFieldValueMap* map) override;

 protected:
  // Whether the roof is drawn pitched: roof style 1 with an outline point
  // for every corner.
  bool DrawsPitchedRoof() const;
  // A mesh beyond the engine's sizes drawn as the plain block (logged once
  // per building).
  int DrawMeshAsPlainBlock();
  // Draws after a face change that can be seen, when the building has
  // faces to mesh (more than two corners, style 1).
  void RedrawFaces(bool visible);
  // Runs the setter of the field id with the map's new value through the
  // field registry's dispatcher.
  virtual void ApplyField(const CFieldValueMap& map, unsigned id);
  bool m_bPlainFallbackLogged = false;

  // The base ring under the top ring of n corners.
  void BuildBaseRing(int n);
  // The XZ footprint from the base ring and n marks of -1.
  void ResetFootprint(int n);
  // The face mesh of style 1 on the engine object made by Draw, from the
  // rings of the vertex list (top ring at the building height): 1, or 0
  // when the engine refused it.
  virtual int Draw3D();
  // The height of the plain block's top ring as the engine takes it: the
  // pivot height, marked as above the terrain unless it is absolute.
  double PlainTopHeight();
  // The plain block of the 2n vertices rings on the engine object: 1, or 0
  // when the engine refused it.
  int DrawPlainBlock(double* rings);
  // The pivot height (absolute for height type 3, else relative) and its
  // setter.
  double PivotHeight() const;
  void SetPivotHeight(double h);
  // The building as the record part writes it, and the part applied to
  // this new building.
  tBuildingPart MakeRecordPart();
  void ApplyRecordPart(const tBuildingPart& part);
};

// The rows of kind 7 of the solid shapes.
void RegisterBuildingShapes();
