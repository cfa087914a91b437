#include "engine/models/video/VideoObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <unordered_set>

#include "engine/core/math/Colour.h"
#include "engine/models/video/VideoType.h"
#include "engine/render/gfx/3DObject.h"

namespace {

constexpr double kDegToRad = M_PI / 180.0;
// The projector's frame: as high as three quarters of its width.
constexpr double kFrameAspect = 0.75;
// The longest camera line drawn. The line's own length (a million metres by
// default) would make one vertex of the object hundreds of kilometres away,
// which the view takes as the object's distance and depth range; 20 km
// reaches the ground from any camera looking down on the terrain.
constexpr double kDrawnLineLimit = 20000.0;

// The live video objects, so that a handle can be told from any other.
std::unordered_set<const void*>& Live() {
  static std::unordered_set<const void*> live;
  return live;
}

bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

CVideoObject::CVideoObject(CVideoType* type) : m_pType(type) {
  if (m_pType != nullptr) m_pType->AddRef();
  Live().insert(this);
  Build();
}

CVideoObject::~CVideoObject() {
  Live().erase(this);
  if (m_pType != nullptr) m_pType->Release();
}

CVideoObject* CVideoObject::FromHandle(void* handle) {
  return handle != nullptr && Live().count(handle) != 0 ? static_cast<CVideoObject*>(handle) : nullptr;
}

int CVideoObject::GetObjectType(CLomixLoadable** out) {
  if (out != nullptr) *out = m_pType;
  return 0;
}

int CVideoObject::SetPosition(double x, double y, double z) {
  m_dPlace[0] = x, m_dPlace[1] = y, m_dPlace[2] = z;
  m_bPlaced = true;
  return CPrimitive::SetPosition(x, y, z);
}

int CVideoObject::Show(int show) {
  m_bCallerShow = show;
  return CPrimitive::Show(show && (m_bShowLine || m_bShowProjector));
}

void CVideoObject::Build() {
  // The camera at the origin looking along +z, x to its right and y up:
  // vertex 0 the camera, 1 to 4 the frame's corners, 5 the line's end.
  const double half = m_dProjectorLength * std::tan(m_dFov * kDegToRad / 2);
  const double halfHigh = half * kFrameAspect;
  const double d = m_dProjectorLength;
  const double line = std::max(std::min(m_dLineLength, kDrawnLineLimit), m_dProjectorLength);
  double vertices[6 * 3] = {0,     0,         0, -half, halfHigh, d, half, halfHigh, d,
                            half,  -halfHigh, d, -half, -halfHigh, d, 0,   0,        line};
  // The four sides and the frame.
  uint16_t triangles[18] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
  uint16_t edges[2] = {0, 5};
  const double pitch = m_dPitch, yaw = m_dYaw, roll = m_dRoll;
  InitIndexedVector(6, vertices, 18, triangles, 2, edges);
  SetPivotMode(1);
  if (m_bPlaced) CPrimitive::SetPosition(m_dPlace[0], m_dPlace[1], m_dPlace[2]);
  if (pitch != 0 || yaw != 0 || roll != 0) SetOrientation(pitch, yaw, roll);
  ApplyLook();
}

void CVideoObject::ApplyLook() {
  m_dwFillColor = m_dwProjectorColor;
  m_dwOutlineColor = m_dwLineColor;
  uint32_t single = m_dwLineColor;
  if (m_bShowLine && m_bShowProjector) {
    m_nFillMode = kFillWithOutline;
  } else if (m_bShowProjector) {
    m_nFillMode = kFillSolid;
    single = m_dwProjectorColor;
  } else {
    m_nFillMode = kFillOutline;
  }
  m_nAlpha = static_cast<int>(single >> 24);
  if (m_p3DObject != nullptr) m_p3DObject->SetColorAll(m_nVertices, single);
  CPrimitive::Show(m_bCallerShow && (m_bShowLine || m_bShowProjector));
}

int CVideoObject::SetFov(double degrees) {
  if (!Finite({degrees}) || degrees <= 0 || degrees >= 180) return -1;
  if (degrees != m_dFov) {
    m_dFov = degrees;
    Build();
  }
  return 0;
}

int CVideoObject::ShowCameraLine(int show) {
  m_bShowLine = show != 0;
  ApplyLook();
  return 0;
}

int CVideoObject::SetCameraLineColor(double red, double green, double blue, double opacity) {
  if (!Finite({red, green, blue, opacity})) return -1;
  m_dwLineColor = PackColour(red, green, blue, opacity);
  ApplyLook();
  return 0;
}

int CVideoObject::SetCameraLineLength(double length) {
  if (!Finite({length}) || length <= 0) return -1;
  if (length != m_dLineLength) {
    m_dLineLength = length;
    Build();
  }
  return 0;
}

int CVideoObject::ShowProjector(int show) {
  m_bShowProjector = show != 0;
  ApplyLook();
  return 0;
}

int CVideoObject::SetProjectorColor(double red, double green, double blue, double opacity) {
  if (!Finite({red, green, blue, opacity})) return -1;
  m_dwProjectorColor = PackColour(red, green, blue, opacity);
  ApplyLook();
  return 0;
}

int CVideoObject::SetProjectorLength(double length) {
  if (!Finite({length}) || length <= 0) return -1;
  if (length != m_dProjectorLength) {
    m_dProjectorLength = length;
    Build();
  }
  return 0;
}
