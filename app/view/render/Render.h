// CRender: the render settings of the open project and the picking over
// them. It keeps the view settings (horizon, fog, sky and fog colours, clip,
// depth, stretch, optical zoom, display method), the terrain's extent and
// coordinate system; pushes the settings into the engine through the
// terrain bridge; reads and writes them as the project sections "MAP" and
// "COORDINATE_SYSTEM"; answers ground heights and turns a window point into
// a world point and the scene object under it.
//
// Lifecycle: created empty with the application's singletons; Load reads a
// project's sections while it loads, Init (after the terrain opened) derives
// the view limits and pushes everything, UnLoad forgets the project's
// coordinate system when it closes.
//
// Sources: Render.cpp (settings and Init), RenderSections.cpp (the project
// sections and the coordinate systems), RenderPick.cpp (heights, picking
// and the extent test).
// Threads: the browser's thread only.
#pragma once

#include <functional>

#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CArmy2;
class CLomixGeneral;
class CProfile;

class CRender {
 public:
  // The optical zoom's table of view angles (degrees) and its start index.
  static constexpr int kZoomAngleCount = 7;
  static constexpr int kZoomAngles[kZoomAngleCount] = {90, 70, 53, 45, 35, 25, 15};
  static constexpr int kDefaultZoomIndex = 2;
  // The kind of hit that is the sky.
  static constexpr int kHitSky = 32;

  CRender() = default;
  CRender(const CRender&) = delete;
  CRender& operator=(const CRender&) = delete;

  // The terrain bridge the settings are pushed through and the object store
  // that picking asks for the owners of engine objects; either may be null.
  void Attach(CLomixGeneral* general, CArmy2* army) {
    m_pGeneral = general;
    m_pArmy = army;
  }

  // --- Settings: each stores its value and pushes it; the bridge's result
  // (0 success) ---
  int SetHorizonDist(double v);
  int FogStart(double v);
  int FogDensity();
  int CorrectClip(double v);
  int ImagineDepth(double v);
  int SetHeightsScale(double v);
  int SetSkyColor(double r, double g, double b);
  int SetFogColor(double r, double g, double b);
  int SetZoom(int index);
  int SetZoom(double angle);
  // Refuses the half stretch (0.5) under 256 pixels of width with warning
  // 57696: 0 then, 1 when stored.
  int SetStretchX(double stretch);
  void SetDisplayMethod(int method);
  // The database's greatest horizon distance; 0 when the bridge fails.
  double GetMPTMaxHorizonDist();
  double GetZeroHeight() const { return m_dMetersPerPixel; }
  double GetNormalScale() const { return m_dMetersPerPixel; }
  // The render window's client size; 0 without a render window.
  int Width() const;
  int Height() const;

  // 1 when (x, y) lies in the terrain's extent.
  int CheckLocation(double x, double y) const;
  void UnLoad();
  // Makes the keys the user's coordinate system when any differs.
  void SetTerrainCS(const CString& group, const CString& system, const CString& datum, const CString& unit);
  // Adds up to 32 four-byte words from the file's start into *sum: 0; 0 for
  // an empty path too; -1 when the file cannot be opened, -2 when no word
  // could be read.
  static int CalculateCode(const char* path, unsigned long* sum);

  // --- Heights ---
  // The height at (x, y): asked with the mode, then with the other mode
  // (0 and any other swap); the fallback when both fail or the point lies
  // outside the open terrain. With objectKinds 0 the object output is null.
  double GetGroundHeight(double x, double y, double resolution, int mode, double fallback, int objectKinds,
                         void** object, int drawn);
  // The same query with mode 2 and no second try; 0 when it fails.
  double GetAccurateGroundHeight(double x, double y, double unused, double resolution, int objectKinds,
                                 void** object);

  // --- Picking ---
  // The world point under the window point (x, y) of the render window,
  // with *type the mask of kinds asked for (out: the kind hit). objectId is
  // -1 unless a scene object was hit. 1, or 0 outside the window or when
  // the engine fails.
  int Screen2World(int x, int y, double* worldX, double* worldY, double* height, int* type, unsigned& objectId,
                   void** engineObject);
  // Screen2World over the terrain alone.
  int Screen2Terrain(int x, int y, double* worldX, double* worldY, double* height);
  // The id of the scene object under the point; -1 for none.
  unsigned ScreenToMoveable(int x, int y, int type, void** engineObject);

  // --- Project sections ---
  // 1; 0 when the project must be opened again (its display method needs
  // another engine) or the user refuses the polygonal engine.
  int Load(CProfile& profile);
  // Writes "MAP" and, when there is a coordinate system, "COORDINATE_SYSTEM"
  // into an open writer. 1.
  int Save(CProfile& profile);
  // The "COORDINATE_SYSTEM" line; empty without a group key.
  CString GetCoordString() const;
  // Derives the view limits from the open terrain and pushes every setting
  // (keepSettings 0: the project's horizon, depth and fog start are
  // replaced by the terrain's defaults). Throws the text "Error" when the
  // engine refuses the horizon of a metric, lat-long or globe terrain.
  void Init(int keepSettings);
  // The extent's bounds, sizes and directions from the units record
  // m_Extent (part of Init).
  void TakeExtent();
  // Reads the terrain's coordinate system and sets up the unit conversion.
  void ReadMPTCoordinateSystem();

  // Forgets the first display method ever loaded. For tests.
  static void ResetForTests();

  // Heights answered by a function instead of the engine (tests): kind 0 the
  // terrain data, 1 the displayed mesh, 2 the surface with objects at the
  // camera. False: no answer (the caller's fallback).
  using tHeightSeam = std::function<bool(double x, double y, int kind, double* height)>;
  tHeightSeam m_HeightSeam;
  static constexpr int kHeightData = 0;
  static constexpr int kHeightMesh = 1;
  static constexpr int kHeightSurface = 2;
  // Picks answered by a function instead of the engine (tests): the window
  // point, the mask in and the kind hit out, the point (x, height, y) and
  // the object's id; false: the pick fails.
  using tPickSeam = std::function<bool(int x, int y, int* type, double* point, unsigned* objectId)>;
  tPickSeam m_PickSeam;

  // --- State (read by the camera, the measurement tools and the seams) ---
  double m_dMetersPerPixel = 0;
  double m_dFogStart = 80000;
  double m_dSkyAlpha = 0;
  double m_dHorizonDist = 100000;
  double m_dCorrectClip = 1.0;
  double m_dImagineDepth = 2.0;
  double m_dDeltaToSeaLevel = 0.0;
  double m_dStretch = 1.0;
  _MPTGEOCOORD m_Extent{};
  double m_dHeightsScale = 0;
  double m_dSkyColor[3] = {192, 220, 245};
  double m_dFogColor[3] = {215, 240, 255};
  double m_dX1 = 0, m_dX2 = 0, m_dY1 = 0, m_dY2 = 0;
  double m_dXSize = 0, m_dYSize = 0;
  int m_nXDirection = 0, m_nYDirection = 0;
  int m_nZoomIndex = kDefaultZoomIndex;
  double m_dZoom = 1.0;
  double m_dZBufferScale = 0;
  int m_nDisplayMethod = 0;
  int m_bDisplayMethodChanged = 0;
  int m_bGlobe = 0;
  // The terrain is in degrees ("LatLong" or "LatLongGlobe").
  int m_bGeographic = 0;
  CString m_strGroupKey, m_strSystemKey, m_strDatumKey, m_strUnitKey;
  int m_nCoordSysNumber = 0;
  int m_bUserCoordSys = 0;

 private:
  // The horizon limit of the open terrain (Init's and SetHorizonDist's).
  double HorizonLimit(double maxHorizon) const;
  // Fetches the extent and units from the engine into the fields.
  void ReadExtent();
  void EmptyCoordSys();
  bool UnitsAre(const char* units) const;
  // Whether (x, y) lies within the terrain's corners.
  bool InsideExtent(double x, double y) const;
  // A colour component within 0..255; a component that is not a number is 0.
  static double ColourComponent(double v);

  CLomixGeneral* m_pGeneral = nullptr;
  CArmy2* m_pArmy = nullptr;
};
