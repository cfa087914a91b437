// CPrimitive2Arc: the flat arc, a piece of the regular outline between a
// start and an end angle. Angles are kept counter-clockwise from east; the
// setters take bearings (0 north, 90 east, clockwise). A filled arc, or one
// covering the whole turn, is closed by its chord.
// Threads: the browser's thread only.
#pragma once

#include <vector>

#include "app/primitives/reg/Primitive2Reg.h"
#include "wximpl/string/String.h"

class COVProfile;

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
  // The regular shape's fields, then the start (0x20039) and end (0x2003A)
  // angles.
  void PropFieldUpdateData(CFieldValueMap* map) override;
  CString GetGeneralInfoString() override;
  CString GetType() override { return CString("Arc"); }
  CMoveable2* CreateCopy(int kind) override;

  // Makes an arc (bearing angles) and adds it to the store: 0 with the arc,
  // 0x80000000 when it cannot be initialised (a vertex count below 1).
  static int ComCreateArc(double x, double y, double height, double radiusX, double radiusZ, double start,
                          double end, int segments, COLORREF lineColor, double fillOpacity, COLORREF fillColor,
                          int heightType, unsigned long group, CString name, CPrimitive2Arc** out);

  double m_dEndAngle = 0;
  double m_dStartAngle = 180;
  double m_dShapeYaw = 0;

 protected:
  // The yaw from the tag "Ang", else the shape yaw; then the base parts and
  // the drawing.
  int FinishLoad(const CString& record);
  // The values after the tag "Arc" or "Elp" that both share (vertex count,
  // position, height, radii, shape yaw), then the common prefix; the shape
  // takes them. The reader is left after the shape yaw. False for a count
  // below one; a number that cannot be read throws the reader's error text.
  bool ReadTagged(COVProfile& profile, const CString& record);

 private:
  // The older record form without the tag "Arc": the centre, a point on
  // the axes for the radii and two points giving the end and start angles.
  int LoadOlder(const CString& record);
};

// The angle converter between the user's bearing and the arc's internal
// angle (its own inverse): a := 360 - (a - 90) within one turn; answers an
// empty text. A null or non-finite angle is left as it is.
CString CallbackConvertYawForArc(double* angle, int unused);

