// CMeasurement: the measuring tool of the 3D view for distances, heights
// and the location under the cursor. The render window makes one when the
// user picks a measurement mode other than the area mode, hands it every
// mouse message (and, in the location mode, one message per frame) and
// deletes it when the mode changes.
//
// The modes (command ids): 33325 the location under the cursor; 33326 the
// horizontal distance; 33327 the aerial distance in 3D; 33329 (and 1) the
// aerial distance draped on the terrain; 33330 the vertical distance. The
// distance tools draw rulers (CMeasurementRuller), the vertical tool one
// label per measurement, the aerial tool a sphere under the cursor. Every
// result reaches the page as the message-bar text.
//
// Messages: 24 once per drawn frame, 6 left button down, 8 mouse move, 12
// right button down. Mouse moves rebuild a ruler at most once per drawn
// frame (the window's frame counter against the tool's).
//
// Sources: Measurement.cpp (modes, picking, the distance tools),
// MeasurementTools.cpp (the vertical and location tools).
// Threads: the browser's thread only.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "app/view/measure/MeasurementRuller.h"
#include "app/view/window/RenderWnd.h"
#include "wximpl/string/String.h"

class CTextLabel2;

class CMeasurement : public IMeasurementTool {
 public:
  static constexpr unsigned kModeLocation = 33325;
  static constexpr unsigned kModeHorizontal = 33326;
  static constexpr unsigned kModeAerial = 33327;
  static constexpr unsigned kModeOwnCursor = 33328;
  static constexpr unsigned kModeAerialOnTerrain = 33329;
  static constexpr unsigned kModeVertical = 33330;
  static constexpr unsigned kModeOnTerrainAlias = 1;
  // Messages.
  static constexpr int kMsgFrame = 24;
  static constexpr int kMsgLeftDown = 6;
  static constexpr int kMsgMove = 8;
  static constexpr int kMsgRightDown = 12;
  // The pick mask of the tools that see objects and terrain.
  static constexpr int kPickObjectsAndTerrain = static_cast<int>(0x8000015fu);
  // The text shown for a click without terrain under it.
  static constexpr unsigned kTextNoTerrain = 57741;

  explicit CMeasurement(CRenderWnd* window);
  ~CMeasurement() override;
  CMeasurement(const CMeasurement&) = delete;
  CMeasurement& operator=(const CMeasurement&) = delete;

  // --- The render window's interface ---
  void SetMode(unsigned mode) override;
  int IsMeasuring() override { return m_bMeasuring; }
  void Stop() override;
  void Draw(int type) override;

  // Deletes the last ruler (non-zero) or all, the vertical labels, the
  // spheres and the points.
  void CleanUp(int lastOnly);
  void ShowInfo(double elevationDifference, double slope);
  void CreateArealRuler(double x, double height, double y);
  void CreateHorizontalRuler(double x, double height, double y);
  void DrawCursorPoint(double x, double height, double y);
  // Places the two end-point spheres at the first point and at (x, height,
  // y). Nothing in the view calls it.
  void DrawEndPoints(double x, double height, double y);
  void DrawMeasureDist(int type);
  void DrawMeasureHorizontalDist(int type);
  void DrawMeasureVertical(int type);
  void DrawMeasureLocation(int type);

  // What tests and the pictures read.
  const std::list<std::unique_ptr<CMeasurementRuller>>& Rulers() const { return m_Rulers; }
  const std::list<std::unique_ptr<CTextLabel2>>& VerticalLabels() const { return m_VerticalLabels; }
  measure::SphereMarker* CursorSphere() const { return m_pCursorSphere.get(); }
  measure::SphereMarker* EndPointSphere(int which) const { return m_pEndPoints[which & 1].get(); }
  int PointCount() const { return m_nPointCount; }
  bool HasPoints() const { return m_bHavePoints; }
  const std::vector<double>& Points() const { return m_Points; }
  unsigned GetMode() const { return m_nMode; }

 private:
  // The cursor in the window's client coordinates.
  CPoint Cursor() const;
  // Picks the point under the cursor for the distance tools (hiding the
  // ruler and cursor sphere in 33326 and 33327); false when the pick
  // failed. e and s: the elevation difference (user unit) and the slope in
  // degrees from the first point.
  bool PickCursor(double* p, double* e, double* s);
  // The pitch in degrees aiming from a at b.
  static double Pitch(const double* a, const double* b);
  // The view the rulers are built for (camera, ground, globe).
  measure::tRulerView RulerView() const;
  double Ground(double x, double y, int mode, int objectKinds) const;
  // Whether this message is the first of its drawn frame for the tool's
  // counter; the counter takes the window's.
  bool NewFrame(unsigned long& counter) const;
  // Forgets what the vertical and location tools shared with an earlier
  // tool: the frame the vertical tool followed the cursor on and the texts
  // the location tool sent last.
  static void ResetSharedToolState();
  void FreePoints();
  // The first click of a distance tool: a new ruler from p, with slots
  // point slots, p in slot 0.
  void StartRuler(const double* p, int slots);
  // The right button of the distance tools: ends measuring, drops the ruler
  // of only a first point, or finishes the ruler with makeRuler; p is the
  // cursor's point.
  void RightClick(const double* p, void (CMeasurement::*makeRuler)(double, double, double));
  static double* Slot(std::vector<double>& points, int i) { return points.data() + 3 * i; }

  CRenderWnd* m_pWindow;
  std::list<std::unique_ptr<CMeasurementRuller>> m_Rulers;
  unsigned m_nMode = 0;
  int m_bMeasuring = 0;
  double m_First[3] = {0, 0, 0};
  double m_LastFixed[3] = {0, 0, 0};
  std::unique_ptr<measure::SphereMarker> m_pEndPoints[2];
  std::unique_ptr<measure::SphereMarker> m_pCursorSphere;
  int m_nPointCount = 0;
  bool m_bHavePoints = false;
  std::vector<double> m_Points;
  std::vector<double> m_Heights;
  double m_dTotal = 0;
  double m_dCurrent = 0;
  double m_dLevel = 0;
  std::list<std::unique_ptr<CTextLabel2>> m_VerticalLabels;
};

// The maker the render window is given: a CMeasurement for the distance and
// location modes; the area polygon where one is built.
class CMeasurementFactory : public IMeasurementFactory {
 public:
  std::unique_ptr<IMeasurementTool> CreateMeasurement(CRenderWnd& window) override;
  unsigned CreateAreaMeasure(CRenderWnd& window) override;
};
// The process's one factory (it holds nothing).
IMeasurementFactory* MeasurementFactory();
