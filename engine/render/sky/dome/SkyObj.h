// CSkyObj: the sky, drawn first in every frame. It draws the coloured band
// along the horizon, the ground disc below it, the sun and the moon as
// pictures at their places for a date and time, a halo around the sun and a
// lens flare; it computes the frame's clear colour from the camera height and
// keeps the light ramp used by the lights of the engine's 3D objects. It is
// the sky's visual object (visual type 1): the objects manager asks it for the
// clear colour before the frame, places it in the visibility pass, draws it
// first and has it draw the lens flare after everything else.
//
// Sources by role: SkyObj.cpp (state, clear colour, placement, the bodies'
// positions), SkyBand.cpp (band, ground disc and halo), SkyBodies.cpp (the sun
// and moon pictures, the sun's visibility and the lens flare).
//
// Everything is drawn in screen vertices (pixels and depth) through the
// graphics manager's render device: points are projected with the manager's
// TransformVertex. Results of the render device are OR-ed into the error
// word (DeviceError) and do not stop drawing.
//
// Threads: the browser's thread only, inside the frame.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/visual/UvisObj.h"
#include "engine/render/visual/VisualRoles.h"
#include "engine/render/sky/astronomy/Astronomy.h"
#include "engine/render/sky/dome/SkyImage.h"
#include "engine/render/sky/dome/SkyLight.h"

class C3DObject;
class CGraphicsManager;

// The sky's pictures, by index.
enum tLomixSkyObject {
  kSkySun = 0,
  kSkyMoon = 1,
  kSkyFlareFirst = 2,  // lens-flare element pictures 2 to 8
  kSkyFlareLast = 8,
  kSkyImageCount = 9
};

// The graphics manager's drawing modes that suppress parts of the sky.
// First: the camera is underground (no band, no bodies). Second: the second
// pass of see-through drawing (the band was drawn in the first). Third:
// poster rendering in tiles (a screen-space flare would repeat in each tile).
enum tSkySpecialMode { kSkyModeUnderground = 1, kSkyModeSecondPass = 2, kSkyModePoster = 3 };

// One lens-flare element: the picture kind (2 to 8), its place along the axis
// from the sun through the screen centre (1 at the sun, 0 at the centre), its
// size and its colour (0xAARRGGBB).
struct tFlareElement {
  int kind;
  float position;
  float size;
  uint32_t colour;
};

// The flare's geometry for a sun at a screen position: the offsets from the
// sun to the screen centre, and the fade u (before the visibility is applied).
struct tFlareAxis {
  int dx = 0, dy = 0;
  double fade = 0;  // 1 near the centre, 0 from 2 x height / 1.75 on
  bool drawn = false;
};

class CSkyObj : public UvisObj, public ISkyVisual {
 public:
  static constexpr int kBandVertices = 106;
  static constexpr int kFlareElements = 17;
  static constexpr int kBodies = 3;  // times: sun, moon and one unused
  static constexpr uint32_t kSpaceColour = 0xFF1F1F1Fu;
  static constexpr uint32_t kGlobeDiscColour = 0xFF606060u;
  // Camera heights (m): above kSpaceHeight the clear colour is space's grey,
  // below kAirHeight the sky's colour; the band and the bodies change there too.
  static constexpr double kSpaceHeight = 500000;
  static constexpr double kAirHeight = 150000;

  // heightOffset: the engine's extra-data height offset, added to kEarthRadius
  // to form the earth radius.
  CSkyObj(CGraphicsManager* manager, double heightOffset);
  ~CSkyObj() override;
  CSkyObj(const CSkyObj&) = delete;
  CSkyObj& operator=(const CSkyObj&) = delete;

  // --- Settings from the engine interface ---
  // Forced to 0 when the graphics manager does not allow a sky (the init
  // record's flags can forbid it); returns the mode set.
  int SetSky(int mode);
  int GetSky() const { return m_SkyMode; }
  void SetLight(double r, double g, double b, int unused);
  // Lends the picture of a body (or of a lens-flare element); the caller
  // keeps it alive while it is set. A picture the sky owned in that place
  // is deleted.
  void SetPlanetImage(CSkyImage* image, int body);
  // The same, the sky taking the picture over: it deletes it when another
  // picture (or none) is set in its place, when the pictures are cleared
  // and when the sky is deleted. A body outside the pictures deletes it at
  // once.
  void AdoptPlanetImage(CSkyImage* image, int body);
  CSkyImage* GetPlanetImage(int body) const;
  // Seconds since 1970-01-01 UTC, 0 for now; used through the low 32 bits.
  void SetPlanetTime(int64_t seconds, int body);
  void SetMapLong(double degrees) { m_MapLong = degrees; }
  void SetPlanetScale(float scale, int body);
  // What the setters above keep: a body's time (0 outside the bodies), a
  // body's scale (0 outside the sun and the moon) and the map longitude.
  int64_t GetPlanetTime(int body) const { return body >= 0 && body < kBodies ? m_Times[body] : 0; }
  float GetPlanetScale(int body) const { return body >= 0 && body < 2 ? m_Scales[body] : 0.0f; }
  double GetMapLong() const { return m_MapLong; }
  // From 0x00BBGGRR colours.
  void SetSkyColor(unsigned long colour);
  void SetFogColor(unsigned long colour);

  // --- Astronomy at the map's longitude (the local time rule) ---
  void CalculateSunPosition(long seconds, double* longitude, double* latitude) const;
  void CalculateMoonPosition(long seconds, double* longitude, double* latitude) const;

  // --- The visual object, in the base's order ---
  int CheckVisible() override { return 0; }
  void DrawPrimitives(const tFrameContext& frame) override;
  int CalculateScreenBox(const tFrameContext& frame) override;
  void ClearTiles() override;
  int SaveIntersect() override { return 0; }
  // The sky has no box to load: the result says loaded. 0.
  int LoadIntersectBBox(int, tBBoxReturn* box) override {
    if (box != nullptr) box->loaded = 1;
    return 0;
  }

  // --- The sky's own frame operations ---
  void CalculateBackgroundColor() override;
  void DrawLensFlare() override;
  void DrawPlanets();
  double CalcSunOcclusion();
  // The unit direction from the earth's centre (on a flat map, from the map's
  // origin) to the sun or the moon at its time, as DrawPlanets places it.
  void BodyDirection(int body, double out[3]) const;

  // --- State read by the engine and by tests ---
  const CSkyLightRamp& Ramp() const { return m_Ramp; }
  bool IsLightOn() const { return m_Ramp.IsOn(); }
  uint32_t BandColour() const { return m_BandColour; }
  uint32_t ClearColour() const { return m_ClearColour; }
  float SmoothedVisibility() const { return m_Visibility; }
  const float* SunScreen() const { return m_SunScreen; }  // x, y, depth
  float SunRadius() const { return m_SunRadius; }
  const double* Position() const { return m_Position; }
  int DeviceError() const { return m_DeviceError; }
  static const tFlareElement* FlareTable();
  // The flare axis for a sun at (sunX, sunY) on a viewport.
  static tFlareAxis FlareAxis(double sunX, double sunY, int width, int height);

 private:
  // The horizon circle of the frame: its centre, two unit vectors of its
  // plane, the radius r0 at which the view grazes the earth, the earth's
  // centre, and the band's inner radius and width (metres).
  struct tRing {
    double centre[3] = {};
    double earth[3] = {};
    double u[3] = {1, 0, 0};
    double v[3] = {0, 0, 1};
    double up[3] = {0, 1, 0};  // the circle plane's unit normal, away from the earth
    double r0 = 0;
    double inner = 0;
    double width = 0;
  };

  // Primitive types of the vertex objects.
  static constexpr int kTriangles = 4;
  static constexpr int kStrip = 5;
  static constexpr int kFan = 6;

  bool InSpecialMode(int mode) const;
  void Device(int result) { m_DeviceError |= result; }
  void SetFlareStates();
  void RestoreStates();
  uint32_t Tint(uint32_t colour, const tSkyRampEntry& entry, double weight) const;
  const tSkyRampEntry& SunAboveCamera() const;
  double ProjectionScale() const;
  tSkyDate DateOf(long seconds) const;
  // The quad over the square (x +- r, y +- r) at depth z, coloured, with the
  // picture bound; drawn as a 4-vertex strip.
  void DrawQuad(CSkyImage* image, double x, double y, double r, double z, uint32_t colour);
  bool SquareOnScreen(double x, double y, double r) const;

  // The band (SkyBand.cpp).
  tRing HorizonRing() const;
  static void RingPoint(const tRing& ring, double angle, double radius, double out[3]);
  double SunCosine(const tRing& ring, const double point[3]) const;
  void ChooseGlow(const tRing& ring);
  void PrepareDisc(const tRing& ring);
  void DrawBand(const tRing& ring);
  bool BandPair(const tRing& ring, int step, int pair);
  uint32_t BandColourAt(const tRing& ring, const double point[3], int step) const;
  // The screen direction (unit) in which the vertical through the projected
  // point (x, y) rises, and how far it may go: up to the zenith's vanishing
  // point when that is in front of the camera, down to the nadir's when that
  // is, without end otherwise. False
  // when the vertical has no direction there.
  bool RiseOnScreen(const tRing& ring, double x, double y, double* dx, double* dy, double* limit,
                    double* downLimit) const;
  void DrawRun(int pairs);
  void DrawSkirt(int pairs);
  void DrawHalo(double r0);

  // The bodies (SkyBodies.cpp).
  void PlaceBody(int body, double world[3]) const;
  void DrawBody(int body);
  void DrawFlareElement(const tFlareElement& e, const tFlareAxis& axis, double u);

  CGraphicsManager* m_pManager;
  double m_EarthRadius;
  C3DObject* m_pBand = nullptr;  // made and removed through the render device
  C3DObject* m_pQuad = nullptr;
  CSkyLightRamp m_Ramp;
  int m_SkyMode = 0;
  uint32_t m_BandColour = 0xFFFFFFFFu;
  uint32_t m_ClearColour = kSpaceColour;
  CSkyImage* m_Images[kSkyImageCount] = {};
  std::unique_ptr<CSkyImage> m_OwnedImages[kSkyImageCount];  // the pictures the sky took over
  int64_t m_Times[kBodies] = {};
  double m_MapLong = 0;
  float m_Scales[2] = {8.0f, 8.0f};
  double m_Sky[3] = {0, 0, 0};
  double m_Fog[3] = {1, 1, 1};
  float m_SunScreen[3] = {0, 0, 0};
  float m_SunRadius = 0;
  double m_SunScale = 0;  // pixels per metre at the sun's depth
  float m_Visibility = 0.1f;
  tFlareElement m_Flare[kFlareElements];
  double m_Position[3] = {0, 0, 0};
  int m_DeviceError = 0;
  // Band drawing of the frame.
  uint32_t m_Glow = 0xFFFFFFFFu;
  double m_StartAngle = 0;
  bool m_DiscVisible = false;
  // Per pair of the band: where its inner vertex lies, its colour, and the
  // screen point down the vertical from it that the skirt reaches.
  struct tSkirtPoint {
    float x = 0, y = 0, downX = 0, downY = 0;
    uint32_t colour = 0;
  };
  tSkirtPoint m_Skirt[kBandVertices / 2] = {};
};
