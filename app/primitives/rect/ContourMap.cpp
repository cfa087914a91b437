#include "app/primitives/rect/ContourMap.h"

#include <climits>
#include <cmath>
#include <memory>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/objects/store/ObjectFactory.h"
#include "wximpl/dialogs/MessageBox.h"

namespace {

constexpr int kContourKind = 9;
constexpr unsigned long kFlagsContourMap = 0x138070A;
constexpr double kDefaultRelativeHeight = 20.0;
// The whole-terrain polygon stays this far inside the extent in x.
constexpr double kTerrainInset = 0.1;

// A contour interval must be a number: NaN or an infinity is refused. A step
// of 0 or below is handed on, and the engine draws a line every height unit.
bool UsableInterval(double interval) { return std::isfinite(interval); }

void WarnUnusableInterval(double interval) {
  const tLoadingRecord& at = LoadingRecord();
  CString text;
  if (at.section.IsEmpty())
    text.Format("A contour map has the contour interval %g, which is not a number: it is drawn "
                "without contour lines.",
                interval);
  else
    text.Format("The contour map record %d of the section %s has the contour interval %g, which is not a number: "
                "it is drawn without contour lines.",
                at.number, static_cast<const char*>(at.section), interval);
  OvWarningMessage(text, MB_OK | MB_ICONWARNING);
}

}  // namespace

const int CPrimitiveContourMap::m_DefaultcomboOption = 1;
const int CPrimitiveContourMap::m_DefaultcomboPattern = 1;
const double CPrimitiveContourMap::m_dDefaultInterval = 100.0;
const COLORREF CPrimitiveContourMap::m_DefaultOutlineColor = 0x00FF00;
const COLORREF CPrimitiveContourMap::m_DefaultContourColor = 0x00FFFF;
const double CPrimitiveContourMap::m_GradientOpacity = 0.5;

CPrimitiveContourMap::CPrimitiveContourMap(int treeKind) : CPrimitive2Rect(treeKind) {
  m_nKind = kContourKind;
  m_strName = OvMakeIndexedName("New Contour");
  m_strPropertyCaption = "Contour Map Properties";
  m_nHeightType = kHeightOnTerrain;
  m_dwFlags = kFlagsContourMap;
  m_dHeight = kDefaultRelativeHeight;
  m_LineColor = m_DefaultOutlineColor;
  m_FillColor = m_DefaultContourColor;
  m_FillOpacity = m_GradientOpacity;
}

int CPrimitiveContourMap::Draw() {
  if (!m_bRedraw) return 1;
  m_pVectors.reset();
  const bool flat = m_nHeightType == kHeightFlat;
  m_pVectors = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), flat ? 0 : 1, flat ? 1 : 0, 1);
  double v[12];
  if (m_bWholeTerrain == 1) {
    const _MPTGEOCOORD e = ViewServices().GetTerrainExtent();
    const double whole[12] = {e.x1 + kTerrainInset, 0, e.y2, e.x2 - kTerrainInset, 0, e.y2,
                              e.x2 - kTerrainInset, 0, e.y1, e.x1 + kTerrainInset, 0, e.y1};
    for (int i = 0; i < 12; ++i) v[i] = whole[i];
  } else {
    CalcBasePoints(v);
  }
  for (int i = 0; i < 4; ++i) v[3 * i + 1] = 0;
  // Colour tables are numbered from 1; a pattern past the last (up to the
  // largest int a record can hold) names none.
  const int palette = m_nContourOption != 0 && m_nContourPattern < INT_MAX ? m_nContourPattern + 1 : 0;
  // An interval that is not a number draws no lines (and the engine never
  // sees it); the record keeps it as it was read.
  const bool usable = UsableInterval(m_dContourInterval);
  const int contours = m_nContourOption != 1 && usable ? 1 : 0;
  const double interval = usable ? m_dContourInterval : m_dDefaultInterval;
  const auto opacity = static_cast<unsigned char>(static_cast<long long>(255 * m_FillOpacity) % 256);
  CLomixPrimitiveVectors& bridge = *m_pVectors;
  bridge.AddVectorGradient(4, v, 1, palette, contours, interval, opacity);
  if (m_bWholeTerrain != 1) bridge.SetPivot(m_dX, GetHeight(kHeightAboveTerrain, 0), m_dY);
  bridge.SetDrawingMode(1);
  if (m_bWholeTerrain != 1) bridge.SetOrientation(m_dYaw, m_dPitch, m_dRoll);
  double r, g, b;
  ToEngineColor(m_LineColor, r, g, b);
  bridge.SetOutlineColor(r, g, b, m_nContourOption == 0 && m_bWholeTerrain != 1 ? m_OutlineOpacity : 0.0);
  bridge.SetFillMode(1);
  ToEngineColor(m_FillColor, r, g, b);
  bridge.SetFillColor(r, g, b, m_OutlineOpacity);
  bridge.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
  // The shape base's further settings do not apply to a gradient.
  return CAttachmentMoveable::Draw();
}

CMoveable2* CPrimitiveContourMap::CreateCopy(int kind) {
  return CMoveable2::CreateCopy(new CPrimitiveContourMap(kind));
}

CString CPrimitiveContourMap::GetStringToSave() {
  CString part;
  part.Format(" (%s) %d %d %d %lf %d", "Contour", m_nContourOption, m_nContourPattern, m_bWholeTerrain,
              m_dContourInterval, m_nContourExtra);
  return CPrimitive2Rect::GetStringToSave() + part;
}

int CPrimitiveContourMap::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  if (profile.SetLabelInBuffer(CString("Contour"))) {
    if (!TryReadInt(profile, m_nContourOption) || !TryReadInt(profile, m_nContourPattern) ||
        !TryReadInt(profile, m_bWholeTerrain) || !TryReadDouble(profile, m_dContourInterval) ||
        !TryReadInt(profile, m_nContourExtra))
      throw CProfileError("Error reading parameters");
    if (!UsableInterval(m_dContourInterval)) WarnUnusableInterval(m_dContourInterval);
  }
  return CPrimitive2Rect::Load(record);
}
