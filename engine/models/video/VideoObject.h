// CVideoObject: the engine object of a video on the terrain. No video is
// decoded or projected on this platform; the object shows where the video
// camera stands and looks: a camera line from the camera along its view,
// and the projector, a pyramid from the camera to a frame across the view
// (the field of view across, a 4:3 frame). It is a primitive drawn in 3D
// with its vertices about the camera (pivot mode 1), so the model family's
// calls place, turn, show, pick, box and remove it as they do a mesh; the
// camera looks along +z turned by the object's orientation.
//
// Its settings are those the video entries carry (field of view, camera
// line and projector shown, their colours, opacities and lengths); a
// setting that changes the shape rebuilds the vertices about the camera and
// places them again.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/objects/primitive/Primitive.h"

class CVideoType;

class CVideoObject : public CPrimitive {
 public:
  // Defaults: field of view 53 degrees; a green camera line (opacity 0.8)
  // of 1,000,000 m; a grey projector (opacity 0.6) of 5 m; both shown.
  static constexpr double kDefaultFov = 53.0;
  static constexpr double kDefaultLineLength = 1000000.0;
  static constexpr double kDefaultProjectorLength = 5.0;

  // Holds one reference of the type for its life.
  explicit CVideoObject(CVideoType* type);
  ~CVideoObject() override;

  // The live video object behind a handle, or null for anything else (any
  // pointer may be asked).
  static CVideoObject* FromHandle(void* handle);

  int GetObjectType(CLomixLoadable** out) override;
  int SetPosition(double x, double y, double z) override;
  // The caller's visibility; the object is drawn while it is shown and
  // shows its line or its projector.
  int Show(int show) override;

  // ---- Settings (angles in degrees, lengths in metres, colour components
  // and opacities 0 to 1). A value that is not finite, a field of view
  // outside (0, 180) and a length not above 0 are refused: 0 when taken,
  // else -1 and nothing changes.
  int SetFov(double degrees);
  int ShowCameraLine(int show);
  int SetCameraLineColor(double red, double green, double blue, double opacity);
  int SetCameraLineLength(double length);
  int ShowProjector(int show);
  int SetProjectorColor(double red, double green, double blue, double opacity);
  int SetProjectorLength(double length);

  double Fov() const { return m_dFov; }
  double CameraLineLength() const { return m_dLineLength; }
  double ProjectorLength() const { return m_dProjectorLength; }
  int CameraLineShown() const { return m_bShowLine; }
  int ProjectorShown() const { return m_bShowProjector; }
  // 0xAARRGGBB words.
  uint32_t CameraLineColor() const { return m_dwLineColor; }
  uint32_t ProjectorColor() const { return m_dwProjectorColor; }

 private:
  // Builds the vertices about the camera and places and turns them as they
  // were.
  void Build();
  // The fill (projector) and outline (camera line) by what is shown.
  void ApplyLook();

  CVideoType* m_pType;
  double m_dFov = kDefaultFov;
  double m_dLineLength = kDefaultLineLength;
  double m_dProjectorLength = kDefaultProjectorLength;
  int m_bShowLine = 1, m_bShowProjector = 1;
  uint32_t m_dwLineColor = 0xCC00FF00u;
  uint32_t m_dwProjectorColor = 0x99404040u;
  int m_bCallerShow = 1;
  bool m_bPlaced = false;
  double m_dPlace[3] = {};
};
