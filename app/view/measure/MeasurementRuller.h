// CMeasurementRuller: one ruler of the measurement tools: an engine polyline
// (opaque yellow, drawn in 3D or on the terrain) through its points, a small
// sphere at every point and a text label with the length of each labelled
// segment at the segment's middle. A horizontal ruler labels only its level
// segments, not the two legs at its ends.
// Threads: the browser's thread only.
#pragma once

#include <list>
#include <memory>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/primitives/solids/Sphere.h"
#include "wximpl/string/String.h"

class CTextLabel2;

namespace measure {
// What the rulers and the tools take from the view: the camera's place (for
// the size of the spheres), the ground height, whether the terrain is a
// globe.
struct tRulerView {
  double camera[3] = {0, 0, 0};  // x, height, y
  bool globe = false;
  // The ground height at (x, y); null: 0.
  double (*ground)(void* context, double x, double y) = nullptr;
  void* context = nullptr;
};

// The sphere marker the tools use.
using SphereMarker = CPrimitive2Sphere;

// The radius of a marker sphere at (x, height, y) seen from the camera:
// 0.003 of the distance, at least 0.001.
double MarkerRadius(const tRulerView& view, double x, double height, double y);
// Makes a marker sphere of the tools (style 0, density 3, 50 segments) with
// the fill opacity and the height type given.
std::unique_ptr<SphereMarker> MakeMarker(double fillOpacity, int heightType);
// Sizes a marker for the point and returns its radius.
double SizeMarker(SphereMarker& sphere, const tRulerView& view, double x, double height, double y);
// Sets a label up as the tools show lengths: at (x, height, y), bold 8
// point yellow text on near black, a yellow leader line of the length set,
// the text given; absolute marks its height absolute (type 3). It is
// redrawn and marked for the engine.
void SetUpLabel(CTextLabel2& label, const double* at, const CString& text, bool absolute);
// Hands a label's engine object the parameters the tools' labels carry.
void MarkLabel(CTextLabel2& label);
}  // namespace measure

class CMeasurementRuller {
 public:
  CMeasurementRuller();
  ~CMeasurementRuller();
  CMeasurementRuller(const CMeasurementRuller&) = delete;
  CMeasurementRuller& operator=(const CMeasurementRuller&) = delete;

  // Makes the polyline; 1. A second call while one exists is an internal
  // error.
  int Create();
  // The polyline through count points (x, height, y each) with its spheres
  // and labels made anew; 1.
  int AddVector(int count, double* points, int horizontal, const measure::tRulerView& view);
  void Show(int on);
  void CleanNodes();
  void CleanLabels();

  const std::list<std::unique_ptr<measure::SphereMarker>>& Spheres() const { return m_Spheres; }
  const std::list<std::unique_ptr<CTextLabel2>>& Labels() const { return m_Labels; }
  CLomixPrimitive* Polyline() const { return m_pPolyline.get(); }

  // 1 draws the line on the terrain (drawing mode 1).
  int m_bOnTerrain = 0;

 private:
  std::unique_ptr<CLomixPrimitive> m_pPolyline;
  std::list<std::unique_ptr<measure::SphereMarker>> m_Spheres;
  std::list<std::unique_ptr<CTextLabel2>> m_Labels;
};
