// CMarkerSphere: settings and the mesh.
#include "app/view/measure/MarkerSphere.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// One colour channel of 0x00BBGGRR as a fraction.
double Channel(COLORREF colour, int shift) { return static_cast<double>((colour >> shift) & 0xFF) / 255.0; }

}  // namespace

CMarkerSphere::CMarkerSphere(int) {}

// The primitive is destroyed explicitly before the smart pointer frees its wrapper.
CMarkerSphere::~CMarkerSphere() {
  if (m_pVectors) m_pVectors->Destroy();
}

// Only stores the settings; a mesh already built keeps its look until the next Draw.
int CMarkerSphere::Init(double fillOpacity, COLORREF lineColor, COLORREF fillColor, int heightType, const CString&,
                        int segments, unsigned long, const CString&, double, int) {
  m_nNumOfSegments = segments;
  // The test for 2 has to come before the cap, which would turn it into 1. So 2 gives 0.5, 1.5
  // gives 1 and 0.3 stays.
  m_dFillOpacity = fillOpacity == 2.0 ? 0.5 : std::min(fillOpacity, 1.0);
  m_LineColor = lineColor;
  m_FillColor = fillColor;
  m_nHeightType = heightType == kHeightAbsolute ? kHeightAbsolute : kHeightAboveTerrain;
  return 1;
}

// Switching redraw on rebuilds at once, so settings changed while it was off take effect together.
int CMarkerSphere::SetRedraw(int on) {
  m_bRedraw = on;
  if (on) Draw();
  return 1;
}

void CMarkerSphere::SetOutlineOpacity(double opacity, int) { m_dOutlineOpacity = std::min(opacity, 1.0); }

int CMarkerSphere::SetPosition(double x, double y, double height, double, double, double) {
  m_dX = x;
  m_dY = y;
  m_dZ = height;
  // The vertices are relative to the pivot, so a move needs no new mesh. While redraw is off the
  // position is only stored, and Draw applies it later.
  if (m_pVectors && m_bRedraw) {
    // At height 10 with a sphere 4 high the pivot is 12, and the lowest vertex, 2 below it, rests
    // at 10.
    const double centre = m_dZ + m_dHeight / 2;
    return m_pVectors->SetPivot(m_dX, centre, m_dY) == 0 ? 1 : 0;
  }
  return 1;
}

void CMarkerSphere::Show(int on) {
  // Remembered because Draw creates a new primitive and must show or hide it likewise.
  m_bVisible = on;
  if (m_pVectors) m_pVectors->Show(on);
}

int CMarkerSphere::Draw() {
  if (!m_bRedraw) return 1;
  // Meridians and rings by the density: (2d + 4) meridians, d + 2 bands.
  const int d = std::clamp(m_nSegmentDensity, 1, 30);
  const int meridians = 2 * d + 4, bands = d + 2;
  const double rx = m_dRadiusX, rz = m_dRadiusZ, ry = m_dHeight / 2;
  std::vector<double> v;
  v.insert(v.end(), {0, ry, 0});
  for (int ring = 1; ring < bands; ++ring) {
    const double polar = kPi * ring / bands;
    for (int m = 0; m < meridians; ++m) {
      const double azimuth = 2 * kPi * m / meridians;
      v.insert(v.end(), {rx * std::sin(polar) * std::cos(azimuth), ry * std::cos(polar),
                         rz * std::sin(polar) * std::sin(azimuth)});
    }
  }
  v.insert(v.end(), {0, -ry, 0});
  const int count = static_cast<int>(v.size() / 3);
  // Vertex 0 is the top pole, so ring 1 starts at 1. The modulo closes each ring: with 6
  // meridians, at(1, 6) is at(1, 0).
  const auto at = [meridians](int ring, int m) {
    return static_cast<unsigned short>(1 + (ring - 1) * meridians + (m % meridians));
  };
  std::vector<unsigned short> triangles;
  for (int m = 0; m < meridians; ++m) {
    triangles.insert(triangles.end(), {0, at(1, m), at(1, m + 1)});
    // Each four-sided patch between neighbouring rings is split into two triangles; the poles use
    // single triangles.
    for (int ring = 1; ring + 1 < bands; ++ring)
      triangles.insert(triangles.end(),
                       {at(ring, m), at(ring + 1, m), at(ring + 1, m + 1), at(ring, m), at(ring + 1, m + 1),
                        at(ring, m + 1)});
    triangles.insert(triangles.end(),
                     {at(bands - 1, m), static_cast<unsigned short>(count - 1), at(bands - 1, m + 1)});
  }
  if (m_pVectors) m_pVectors->Destroy();
  m_pVectors = std::make_unique<CLomixPrimitiveVectors>(nullptr, 0, m_nHeightType == kHeightAbsolute ? 0 : 1, 1);
  // A failed Create returns before colours, pivot and visibility are applied.
  if (!m_pVectors->Create(count, v.data(), static_cast<int>(triangles.size() / 3), triangles.data(), 0, nullptr))
    return 0;
  m_pVectors->SetFillColor(Channel(m_FillColor, 0), Channel(m_FillColor, 8), Channel(m_FillColor, 16), m_dFillOpacity);
  m_pVectors->SetOutlineColor(Channel(m_LineColor, 0), Channel(m_LineColor, 8), Channel(m_LineColor, 16),
                              m_dOutlineOpacity);
  m_pVectors->SetPivot(m_dX, m_dZ + m_dHeight / 2, m_dY);
  m_pVectors->Show(m_bVisible);
  return 1;
}
