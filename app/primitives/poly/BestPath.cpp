/*
 * Reads a stored path from a record, turns it into a line primitive and writes it back as text.
 * Load fills the end points and the point list and then calls Draw, whose m_pVectors is what makes
 * the path valid; without it GetStringToSave gives an empty text and ShowSelected does nothing. In
 * creation by mouse, OnMessage passes messages to Create and draws once that succeeds. Both
 * drawing methods finish a new primitive before it replaces the one held.
 */
#include "app/primitives/poly/BestPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/base/geometry/Geometry.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/Timing.h"
#include "app/base/units/Units.h"

namespace {

constexpr unsigned long kFlagsBestPath = 0xA410F;
constexpr unsigned kPathHeightTypes = 4;
constexpr COLORREF kGreen = 0x00FF00;
constexpr double kBoxVisibility = 1000000000.0;

}  // namespace

CBestPath::CBestPath(int treeKind) : CPrimitive2Poly(0, treeKind) {
  m_nKind = kKindBestPath;
  m_nHeightType = kHeightOnTerrain;
  m_nValidHeightTypes = kPathHeightTypes;
  m_LineColor = kGreen;
  m_dwFlags = kFlagsBestPath;
  m_strPropertyCaption = "Best Path";
  m_strName = OvMakeIndexedName("New Best Path");
}

CBestPath::~CBestPath() { m_pSelectionBox.reset(); }

// COLORREF keeps red in its lowest byte, so the shifts take red, green and blue in that order.
// Dividing by 256 keeps each part below 1: the default 0x00FF00 gives 0, 0.99609375, 0.
void CBestPath::ApplyLineColor(CLomixPrimitiveVectors& vectors) const {
  vectors.SetOutlineColor((m_LineColor & 0xFF) / 256.0, ((m_LineColor >> 8) & 0xFF) / 256.0,
                          ((m_LineColor >> 16) & 0xFF) / 256.0, 1.0);
}

// --- The record ---

int CBestPath::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  if (!LoadCommonParams(&profile)) {
    WarnUnreadable("its leading items cannot be read");
    return 0;
  }
  // A second reader over the same record, so the label searches do not depend on where the first
  // one stopped.
  COVProfile tagged;
  tagged.SetBuffer(record);
  if (tagged.SetLabelInBuffer(CString("BstP"))) {
    double v[10];
    for (double& d : v)
      if (!TryReadDouble(tagged, d) || !std::isfinite(d)) {
        WarnUnreadable("the path search part cannot be read");
        return 0;
      }
    // All ten numbers have been read and checked before the start, end and search members change,
    // so a bad part leaves those as they were.
    CUnits::ConvertCoord(v[0], v[1], 1);
    CUnits::ConvertCoord(v[2], v[3], 1);
    m_dStartX = v[0], m_dStartY = v[1], m_dEndX = v[2], m_dEndY = v[3];
    m_dSearch1 = v[4], m_dSearch2 = v[5], m_dSearch3 = v[6], m_dSearch4 = v[7], m_dSearch5 = v[8], m_dSearch6 = v[9];
  }
  if (tagged.SetLabelInBuffer(CString("Bpp"))) {
    std::vector<double> points;
    const char* reason = nullptr;
    if (!ReadPoints(tagged, points, reason)) {
      WarnUnreadable(reason);
      return 0;
    }
    m_PathPoints = std::move(points);
    m_nPathPoints = static_cast<int>(m_PathPoints.size() / 3);
  }
  if (!CPrimitive2::Load(record)) return 0;
  // Set after CPrimitive2::Load, so that the start point and height 0 stand whatever position that
  // call takes from the record.
  m_dX = m_dStartX;
  m_dY = m_dStartY;
  m_dHeight = 0;
  Draw();
  return 1;
}

CString CBestPath::GetStringToSave() {
  if (!IsValid()) return CString();
  // The text grows with what each number needs: a large coordinate takes
  // hundreds of digits in "%lf".
  std::string points;
  points.reserve(63 * static_cast<std::size_t>(m_nPathPoints) + 200);
  points += std::to_string(m_nPathPoints) + " ";
  for (int i = 0; i < 3 * m_nPathPoints; ++i) {
    // The first snprintf only measures, the second writes. For 1.5 the text "1.500000 " has 9
    // characters: the string grows by 10 to hold the closing zero as well, then loses that one
    // again so the next number follows directly.
    const int length = std::snprintf(nullptr, 0, "%lf ", m_PathPoints[i]);
    if (length <= 0) continue;
    const std::size_t at = points.size();
    points.resize(at + static_cast<std::size_t>(length) + 1);
    std::snprintf(points.data() + at, static_cast<std::size_t>(length) + 1, "%lf ", m_PathPoints[i]);
    points.resize(at + static_cast<std::size_t>(length));
  }
  CString own;
  own.Format(" (%s) %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf (%s) %s", "BstP", m_dStartX, m_dStartY, m_dEndX, m_dEndY,
             m_dSearch1, m_dSearch2, m_dSearch3, m_dSearch4, m_dSearch5, m_dSearch6, "Bpp", points.c_str());
  CString text;
  text.Format("%s%s%s", static_cast<const char*>(CPrimitive2::GetStringToSave()), static_cast<const char*>(own),
              static_cast<const char*>(CAttachmentMoveable::GetStringToSave()));
  return text;
}

// --- Drawing ---

int CBestPath::Draw() {
  if (m_bBridge) {
    m_dStartHeight = 0, m_dEndHeight = 0;
    OvConvertHeight(1, m_dStartX, m_dStartY, &m_dStartHeight, 0);
    OvConvertHeight(1, m_dEndX, m_dEndY, &m_dEndHeight, 0);
    // The rise is one percent of the ground distance, at most 200: ends 5000 apart give 50, and
    // from 20000 on it stays 200.
    const double d = std::min(200.0, 0.01 * Distance3(m_dStartX, 0, m_dStartY, m_dEndX, 0, m_dEndY, 0));
    double v[12] = {m_dStartX, m_dStartHeight,     m_dStartY, m_dStartX, m_dStartHeight + d, m_dStartY,
                    m_dEndX,   m_dEndHeight + d,   m_dEndY,   m_dEndX,   m_dEndHeight,       m_dEndY};
    auto fresh = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 0, 0, 0);
    fresh->AddVector(4, v, 0, 0);
    ApplyLineColor(*fresh);
    fresh->SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
    m_pVectors = std::move(fresh);
    return 1;
  }
  // One point makes no line. This return still answers 1 and keeps the primitive already held, if
  // there is one; a path that never had one stays not valid and saves as an empty text.
  if (!m_bRedraw || m_nPathPoints < 2) return 1;
  auto fresh = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 1, 1, 0);
  std::vector<double> copy = m_PathPoints;
  fresh->AddVector(m_nPathPoints, copy.data(), 0, 0);
  ApplyLineColor(*fresh);
  fresh->SetDrawingMode(1);
  fresh->SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
  m_pVectors = std::move(fresh);
  m_nHeightType = kHeightOnTerrain;
  return 1;
}

void CBestPath::ShowSelected(int on) {
  if (!IsValid() || (on && !m_bShown)) return;
  m_bSelected = on;
  if (!on) {
    m_pSelectionBox.reset();
    return;
  }
  double v[24];
  const double xs[4] = {m_dStartX, m_dEndX, m_dEndX, m_dStartX}, ys[4] = {m_dStartY, m_dStartY, m_dEndY, m_dEndY};
  for (int level = 0; level < 2; ++level)
    for (int k = 0; k < 4; ++k) {
      // Corner k of a level is point 4 * level + k: corner 2 of level 1 is point 6 and starts at
      // v[18]. The face and edge tables below rely on this numbering.
      double* p = v + 3 * (4 * level + k);
      p[0] = xs[k], p[1] = level ? m_dEndHeight : m_dStartHeight, p[2] = ys[k];
    }
  unsigned short faces[36] = {0, 1, 3, 3, 1, 2, 1, 5, 2, 2, 5, 6, 6, 5, 7, 7, 5, 4,
                              0, 4, 3, 3, 4, 7, 3, 2, 7, 7, 2, 6, 0, 1, 4, 4, 1, 5};
  unsigned short edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 5, 2, 6, 3, 7, 4, 7, 7, 6, 6, 5, 5, 4};
  auto box = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 0, 0, 0);
  box->Create(8, v, 36, faces, 24, edges);
  box->SetOutlineColor(1, 1, 0, 1);
  box->SetFillMode(0);
  box->SetDrawingMode(0);
  box->SetMinMaxVisibilityDistance(0, kBoxVisibility);
  m_pSelectionBox = std::move(box);
}

// --- Creation by mouse ---

int CBestPath::OnMessage(unsigned code, int flags, int point) {
  // Static, so one counter serves all paths. It lets moves within the same render frame be dropped
  // while a path is being created; other message codes are not held back.
  static unsigned long dwFrameCounter = 0;
  if (code == kMsgMove && m_nCreationState == kCreationCreating && OvIsSameRenderFrame(dwFrameCounter)) return 0;
  if (m_nCreationState == kCreationPlacing) {
    const int placed = OnMessage_PreCreateMode(code, flags, point);
    // Zero means that the same message goes on to Create below; any other answer ends the handling
    // here.
    if (placed != 0) return placed;
  } else if (m_nCreationState != kCreationCreating) {
    return m_nCreationState - 1;
  }
  if (code != kMsgKeepCursor) ViewServices().SetCursor(kCreateCursor);
  if (!Create(code, flags, point)) return 0;
  OnEndCreate();
  m_nCreationState = kCreationCreated;
  return Draw();
}
