// CPrimitive2Arc: the flat arc, a piece of the regular outline between a
// start and an end angle. Angles are kept counter-clockwise from east; the
// setters take bearings (0 north, 90 east, clockwise). A filled arc, or one
// covering the whole turn, is closed by its chord.
// Threads: the browser's thread only.
#pragma once

#include <vector>

#include "app/primitives/reg/Primitive2Reg.h"

class CPrimitive2Arc : public CPrimitive2Reg {
 public:
  explicit CPrimitive2Arc(int treeKind = 1);

  // Bearing angles; a value that is not finite is ignored.
  void SetStartAngle(double bearing);
  void SetEndAngle(double bearing);
  double GetStartAngle() const;
  double GetEndAngle() const;
  // Between bearing and internal angle (its own inverse), in [0, 360);
  // false for a value that is not finite.
  static bool ConvertYawForArc(double& angle);

  // The arc's vertices (x, 0, z triples from the end angle counter-clockwise
  // to the start angle: n for a whole turn, n + 1 otherwise); returns
  // whether the line is closed by its chord.
  int ArcOutline(std::vector<double>& points) const;

  int Draw() override;
  int Load(const CString& record) override;
  CString GetStringToSave() override;
  CString GetGeneralInfoString() override;
  CString GetType() override { return CString("Arc"); }

  double m_dEndAngle = 0;
  double m_dStartAngle = 180;
  double m_dShapeYaw = 0;

 protected:
  // The yaw from the tag "Ang", else the shape yaw; then the base parts and
  // the drawing.
  int FinishLoad(const CString& record);
};
