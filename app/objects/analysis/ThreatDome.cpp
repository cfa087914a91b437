/*
 * Keeps a dome's settings in members and its mesh in m_Dome. Load parses a record into the members
 * and turns its stream into the engine primitive, Draw(1) computes a new mesh from the members,
 * and Draw(0) only restyles the primitive that exists. Validity and saving depend on that
 * primitive, so a dome without one saves as an empty record. The selection box is a separate
 * shape, rebuilt at each selection from the range and lowest elevation of that moment.
 */
#include "app/objects/analysis/ThreatDome.h"

#include <algorithm>
#include <cmath>

#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/analysis/AnalysisDisplay.h"
#include "app/objects/moveable/BaseRecordReader.h"
#include "app/objects/seams/ShapeServices.h"
#include "wximpl/inert/Menu.h"

namespace {

constexpr const char* kTagDome = "TD";
constexpr const char* kTagStream = "XML";
constexpr unsigned kMenuFirst = 34220, kMenuSecond = 34221;
// The selection box: a solid shape of kind 0, outside the object tree.
constexpr int kBoxCode = 2000, kBoxKind = 0;
constexpr unsigned long kBoxFlags = 7;

}  // namespace

double CThreatDome::m_dDefaultDomeHeight = 2.0;

CThreatDome::CThreatDome() : CAttachmentMoveable(1), m_Dome(GetLomixCallback()) {
  m_dwFlags |= kFlags;
  m_strPropertyCaption = "Threat Dome Properties";
  m_strDescription = OvMakeIndexedName("New Threat Dome");
  m_dHeight = m_dDefaultDomeHeight;
  m_dRadius = 9000.0;
}

CThreatDome::~CThreatDome() {
  // The box belongs to this object alone, so it is released here; deleting null is harmless when
  // nothing was selected.
  delete m_pSelectionBox;
  m_pSelectionBox = nullptr;
  m_Dome.Destroy();
  m_Dome.m_pfnProgress = nullptr;
}

int CThreatDome::Init(double x, double y, double height, unsigned long colour, double range, double azimuthStep,
                      double rangeStep, double fromAngle, double toAngle, double minElevation, const CString& name,
                      unsigned long parentGroup, const CString& tooltip, double radius, int hotLinkInit) {
  m_dX = x;
  m_dY = y;
  m_dHeight = height;
  m_nColor = static_cast<COLORREF>(colour);
  m_dRange = range;
  m_dAzimuthStep = azimuthStep;
  m_dRangeStep = rangeStep;
  m_dFromAngle = fromAngle;
  m_dToAngle = toAngle;
  m_dMinElevation = std::clamp(minElevation, -90.0, 90.0);
  return CAttachmentMoveable::Init(name, parentGroup, tooltip, radius, hotLinkInit);
}

void CThreatDome::Show(int on) {
  CTreeData::Show(on);
  // ShowSelected tests this flag before it builds a box.
  m_bShown = on;
  m_Dome.Show(on);
}

void CThreatDome::DisableMenuItems(CMenu* menu) {
  CAttachmentMoveable::DisableMenuItems(menu);
  if (menu) {
    menu->EnableMenuItem(kMenuFirst, 0);
    menu->EnableMenuItem(kMenuSecond, 0);
  }
}

// The two labels are looked up independently: without "TD" the settings keep their values, without
// "XML" the stream stays empty. A failed read returns at once and leaves the values read before it
// in place.
int CThreatDome::Load(const CString& record) {
  using baserecord::ReadDouble;
  using baserecord::ReadInt;
  CProfile profile;
  profile.SetBuffer(record);
  if (profile.SetLabelInBuffer(CString(kTagDome))) {
    int colour = 0;
    double x = 0, y = 0;
    if (!ReadDouble(profile, x) || !ReadDouble(profile, y)) return 0;
    // The pair is read into locals and converted together, so a failed read leaves the old
    // position whole.
    CUnits::ConvertCoord(x, y, 1);
    m_dX = x;
    m_dY = y;
    if (!ReadDouble(profile, m_dHeight) || !ReadInt(profile, colour)) return 0;
    m_nColor = static_cast<COLORREF>(colour);
    // The order of this list is the order of the numbers in the record and must match the Format
    // call in GetStringToSave.
    for (double* value : {&m_dRange, &m_dAzimuthStep, &m_dRangeStep, &m_dFromAngle, &m_dToAngle, &m_dMinElevation})
      if (!ReadDouble(profile, *value)) return 0;
  }
  CString stream;
  if (profile.SetLabelInBuffer(CString(kTagStream)) && !TryReadString(profile, stream)) return 0;
  if (CAttachmentMoveable::Load(record)) {
    // The result is not needed: a refused stream leaves no primitive, which Draw(0) tolerates and
    // IsValid reports.
    m_Dome.CreateFromStream(static_cast<const char*>(stream), stream.GetLength());
    Draw(0);
  }
  return 1;
}

CString CThreatDome::GetStringToSave() {
  if (!IsValid()) return CString();
  char* text = nullptr;
  int length = 0;
  // A primitive whose mesh cannot be written gives no record: a record
  // without its stream would load as a dome without lines.
  if (!m_Dome.SaveThreatDomeToStream(&text, &length)) return CString();
  CString record;
  record.Format("%s(%s) %lf %lf %lf %d %lf %lf %lf %lf %lf %lf (%s) <{>%s<}>", "", kTagDome, m_dX, m_dY, m_dHeight,
                static_cast<int>(m_nColor), m_dRange, m_dAzimuthStep, m_dRangeStep, m_dFromAngle, m_dToAngle,
                m_dMinElevation, kTagStream, text);
  // The bridge allocated the buffer with new[]; Format has copied it into the record by now.
  delete[] text;
  return record + CAttachmentMoveable::GetStringToSave();
}

int CThreatDome::Draw(int rebuild) {
  if (!m_bRedraw) return 1;
  if (rebuild) {
    // The message bar and the progress callback are on only while Create runs, and both are taken
    // back below.
    AnalysisDisplay().UseMessageBar(1, 1);
    m_Dome.m_pfnProgress = ProgressCallback;
    AnalysisDisplay().FocusMainWindow();
    // Create expects a height above the ground, hence the above-terrain height whatever height
    // type the dome uses.
    m_Dome.Create(m_dX, GetHeight(kHeightAboveTerrain, 2), m_dY, m_dRange, m_dMinElevation, m_dRangeStep,
                  m_dFromAzimuth, m_dToAzimuth, m_dAzimuthStep);
    m_Dome.m_pfnProgress = nullptr;
    AppServices().SetMessageText("", 0, 0);
    AnalysisDisplay().UseMessageBar(0, 0);
  }
  if (m_Dome.GetInstance()) {
    m_Dome.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
    // The colour keeps red in its lowest byte. Dividing by 256 turns the default 0x0000FF into
    // 0.99609375, 0, 0.
    m_Dome.TryLomix(Lx().PrimitiveSetOutlineColor(m_Dome.GetInstance(), (m_nColor & 0xFF) / 256.0,
                                                  ((m_nColor >> 8) & 0xFF) / 256.0,
                                                  ((m_nColor >> 16) & 0xFF) / 256.0, 0.7));
  }
  CAttachmentMoveable::Draw();
  return 1;
}

int CThreatDome::ProgressCallback(char*, unsigned long percent, void*) {
  CString text;
  // The codes 13 and 10 are a carriage return and a line feed, which put the second sentence on
  // its own line.
  text.Format("Calculating Threat Dome (%d%% completed)%c%cPress ESC to Abort", static_cast<int>(percent), 13, 10);
  AppServices().SetMessageText(text, 0, 0);
  AnalysisDisplay().ForceDrawMessageBar();
  return 0;
}

void CThreatDome::ShowSelected(int on) {
  // A hidden dome returns before m_bSelected changes, so it does not count as selected.
  if (on && !m_bShown) return;
  m_bSelected = on;
  delete m_pSelectionBox;
  m_pSelectionBox = nullptr;
  if (!on) return;
  CMoveable2* box = CreateShape(kBoxCode, kBoxKind, 0);
  if (!box) return;
  box->SetRedraw(0);
  if (ShapeServices().InitShape(box, kBoxColor, 0.0, 0, kHeightAboveTerrain, -1, CString()) != 0) {
    delete box;
    return;
  }
  // The corner angle is cleared as the box's own record reader clears it,
  // so that the dome's yaw alone turns the box.
  ShapeServices().SetCornerAngle(box, 0.0);
  unsigned long flags = kBoxFlags;
  box->SetDimensions(0, 0, 0, flags);
  box->SetPosition(0, 0, 0, 0, 0, 0);
  box->SetRedraw(1);
  box->Show(0);
  // With range 3000 and lowest elevation -30, D is 6000, B is 0.5 * 3000 = 1500 and w is 6000 +
  // 0.05 * 8485.28, about 6424. The box is then 4500 high and placed 1500 below the dome's own
  // height, to take in the part under the centre.
  const double D = 2 * m_dRange;
  const double B = m_dMinElevation < 0 ? std::fabs(CUnits::DSIN(m_dMinElevation)) * m_dRange : 0.0;
  const double w = D + 0.05 * std::sqrt(2 * D * D);
  // Set again so that this call gets the full flags whatever the first one did with the variable.
  flags = kBoxFlags;
  box->SetDimensions(w, w, m_dRange + B, flags);
  box->SetPosition(m_dX, m_dY, GetHeight(kHeightOwn, 0) - B, m_dYaw, m_dPitch, m_dRoll);
  box->Show(1);
  m_pSelectionBox = box;
}
