/*
 * Turns a stored sight result into three line sets and back into text. Load reads the points and
 * the visibility values, derives a base point below each one and then calls Draw, which sorts the
 * targets into visible and hidden pairs and builds the sets through MakeLines. The sets index the
 * one point array, so the points must be complete before Draw runs. Saving writes the first half
 * of that array and the visibility values, in the order Load reads them.
 */
#include "app/objects/analysis/LineOfSight.h"

#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/services/AppServices.h"
#include "app/base/units/Units.h"
#include "app/objects/moveable/BaseRecordReader.h"

namespace {

constexpr const char* kTagSight = "LOS";
constexpr unsigned long kPickMask = 0x8000015ful;
// The line sets index the 2 x (n + 1) points with 16-bit indices.
constexpr int kMaxTargets = 32766;

}  // namespace

CLineOfSight::CLineOfSight() : CAttachmentMoveable(1) { m_dwFlags = kFlags; }

CLineOfSight::~CLineOfSight() = default;

// The item is read into locals first, so a refused one leaves the fields as they were. A record
// without the item is no error: the base record is still loaded, and a new object then has no
// lines to draw.
int CLineOfSight::Load(const CString& record) {
  using baserecord::ReadDouble;
  using baserecord::ReadInt;
  CProfile profile;
  profile.SetBuffer(record);
  if (profile.SetLabelInBuffer(CString(kTagSight))) {
    int n = 0;
    double value = 0, observer = 0, target = 0;
    // At the limit of 32766 targets there are 65534 points, so the highest index, 65533, still
    // fits 16 bits.
    if (!ReadInt(profile, n) || n < 0 || n > kMaxTargets || !ReadDouble(profile, value) || !ReadDouble(profile, observer) ||
        !ReadDouble(profile, target))
      return 0;
    // The points as the record holds them, read one by one: a count the
    // record does not back ends the load at its end.
    std::vector<double> points;
    for (long long p = 0; p <= n; ++p) {
      double x = 0, h = 0, y = 0;
      if (!ReadDouble(profile, x) || !ReadDouble(profile, h) || !ReadDouble(profile, y)) return 0;
      CUnits::ConvertCoord(x, y, 1);
      points.insert(points.end(), {x, h, y});
    }
    std::vector<int> visible;
    for (int k = 0; k < n; ++k) {
      int v = 0;
      if (!ReadInt(profile, v)) return 0;
      visible.push_back(v);
    }
    const size_t half = points.size();
    points.resize(2 * half);
    for (size_t i = 0; i < half; ++i) points[half + i] = points[i];
    // The bases are copies lowered by the height of their own point. With n = 2 the first half
    // holds 9 numbers, so the observer's base height is at index 10 and those of the targets are
    // at 13 and 16.
    points[half + 1] -= observer;
    for (int k = 1; k <= n; ++k) points[half + 3 * k + 1] -= target;
    m_nTargets = n;
    m_dValue = value;
    m_dObserverHeight = observer;
    m_dTargetHeight = target;
    m_pPoints = std::move(points);
    m_pVisible = std::move(visible);
    m_bHasVisibility = 1;
    m_dX = m_pPoints[0];
    m_dAbsHeight = m_pPoints[1];
    m_dY = m_pPoints[2];
    m_nHeightType = kHeightAbsolute;
  }
  if (!CAttachmentMoveable::Load(record)) return 0;
  Draw();
  return 1;
}

std::unique_ptr<CLomixPrimitiveVectors> CLineOfSight::MakeLines(int count, std::vector<unsigned short>& pairs,
                                                                bool single, double red, double green,
                                                                double blue) {
  auto lines = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 0, 0, 0);
  bool made = false;
  // The indexed form below names points 0 to 2 in its triangle, so a set of two points goes
  // through AddVector instead. This is also the way the one stem of an observer without targets is
  // made.
  if (single || count < 3) {
    // A single vector through the first pair.
    double ends[6];
    for (int e = 0; e < 2; ++e)
      for (int c = 0; c < 3; ++c) ends[3 * e + c] = m_pPoints[3 * pairs[e] + c];
    made = lines->AddVector(2, ends, 0, 0);
  } else {
    unsigned short triangle[3] = {0, 1, 2};
    made = lines->Create(count, m_pPoints.data(), 3, triangle, static_cast<int>(pairs.size()), pairs.data());
  }
  if (!made) return nullptr;
  lines->SetOutlineColor(red, green, blue, 1);
  lines->SetFillMode(0);
  lines->SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
  return lines;
}

int CLineOfSight::Draw() {
  std::vector<unsigned short> visible, hidden;
  const int n = m_nTargets;
  for (int k = 1; k <= n; ++k) {
    // Point 0 is the observer, so the value of target k is at k - 1. Without visibility values all
    // targets go to the visible list, which is then drawn white.
    auto& list = (m_bHasVisibility && m_pVisible[k - 1] != 1) ? hidden : visible;
    list.push_back(0);
    list.push_back(static_cast<unsigned short>(k));
  }
  m_pVisibleLines.reset();
  m_pHiddenLines.reset();
  m_pStems.reset();
  // An object without the item has no points: nothing to join.
  if (!m_pPoints.empty()) {
    const double white = m_bHasVisibility ? 0.0 : 1.0;
    if (!visible.empty()) m_pVisibleLines = MakeLines(n + 1, visible, n == 1, white, 1, white);
    if (!hidden.empty()) m_pHiddenLines = MakeLines(n + 1, hidden, n == 1, 1, 0, 0);
    std::vector<unsigned short> stems;
    for (int k = 0; k <= n; ++k) {
      stems.push_back(static_cast<unsigned short>(k));
      // The base of a point lies n + 1 places after it: for n = 2 the pairs are 0-3, 1-4 and 2-5.
      stems.push_back(static_cast<unsigned short>(k + n + 1));
    }
    m_pStems = MakeLines(2 * (n + 1), stems, false, 1, 1, 1);
  }
  return CMoveable2::Draw();
}

int CLineOfSight::PreCreateScreen2Terrain(int point) {
  // Each half of the packed point goes through short to keep its sign, so 0xFFFF becomes -1 and
  // not 65535.
  const int x = static_cast<short>(point & 0xFFFF);
  const int y = static_cast<short>((point >> 16) & 0xFFFF);
  double picked[3] = {0, 0, 0};
  int type = static_cast<int>(kPickMask);
  void* object = nullptr;
  if (!ViewServices().Screen2World(x, y, picked, &type, &object)) return 0;
  m_dX = picked[0];
  m_dY = picked[2];
  m_nHeightType = kHeightAbsolute;
  m_dAbsHeight = picked[1] + m_dObserverHeight;
  return 1;
}

void CLineOfSight::Show(int on) {
  for (auto* lines : {m_pVisibleLines.get(), m_pHiddenLines.get(), m_pStems.get()})
    if (lines) lines->Show(on);
  CTreeData::Show(on);
  m_bShown = on;
}

CString CLineOfSight::GetStringToSave() {
  if (!IsValid()) return CString();
  CString text;
  text.Format("%s(%s) %d %lf %lf %lf ", "", kTagSight, m_nTargets, m_dValue, m_dObserverHeight, m_dTargetHeight);
  CString number;
  // The observer and the targets only: the reader makes the bases from
  // them, and base numbers here would stand where it reads the visibility.
  for (size_t i = 0; i < m_pPoints.size() / 2; ++i) {
    // Six digits follow the decimal point, so a value read back is rounded to that.
    number.Format("%lf ", m_pPoints[i]);
    text += number;
  }
  for (int v : m_pVisible) {
    number.Format("%d ", v);
    text += number;
  }
  return text + CAttachmentMoveable::GetStringToSave();
}
