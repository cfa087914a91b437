// PFAStar: the grid set-up, the search, the path walk and the smoothing.
#include "app/view/pathfinder/PFAStar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/core/geo/GeoDatabase.h"
#include "wximpl/string/String.h"
#include "wximpl/dialogs/MessageBox.h"

int bDiagonal = 0;
double m_mppv = 0;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// Terrain parameters: the smallest cell, and the finest and coarsest
// levels.
constexpr int kParamMinCell = 13;
constexpr int kParamLevelLow = 7;
constexpr int kParamLevelHigh = 8;
// The factor's range and the value that replaces one outside it.
constexpr double kFactorMin = 1.1, kFactorMax = 5, kFactorDefault = 1.5;
// Heights of the path's vertices over their ground: the end points, the
// cells between.
constexpr double kEndLift = 5, kCellLift = 50;
// Objects of this kind block a cell.
constexpr unsigned long kObjectKinds = 2;

double ParamOrZero(int id) {
  double value = 0;
  return LomixGetParam(id, &value) == 0 && std::isfinite(value) ? value : 0;
}

// "%.2lf %s" of a length in the user's altitude unit.
CString LengthText(double metres) {
  CString text;
  text.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(metres, true),
              static_cast<const char*>(CUnits::GetAltitudeString()));
  return text;
}

bool FactorInRange(double factor) { return factor >= kFactorMin && factor <= kFactorMax; }

// Moves (x, y) by side metres to the right and along metres forward of the
// heading yaw, as one geodesic move in the direction of that offset (the
// engine's yaw grows to the left); false when the geodesy fails.
bool MoveBy(double x, double y, double yaw, double side, double along, double* outX, double* outY) {
  double px = x, h = 0, py = y;
  const double length = std::hypot(side, along);
  if (length > 0) {
    double heading = yaw - std::atan2(side, along) / kRadiansPerDegree;
    if (LomixGeoMove(&px, &h, &py, 0, &heading, 0, 0, 0, length) != 0) return false;
  }
  *outX = px;
  *outY = py;
  return true;
}

}  // namespace

double line_seg_point_near(double ax, double ay, double bx, double by, double px, double py, double* nx,
                           double* ny) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double cx = ax + t * dx, cy = ay + t * dy;
  if (nx) *nx = cx;
  if (ny) *ny = cy;
  return std::hypot(px - cx, py - cy);
}

void PFAStar::Init() {
  ClearNodes();
  m_Heights.clear();
  delete[] m_pVertices;
  m_pVertices = nullptr;
  m_nVertices = 0;
  m_dCellSize = 1.0;
  m_nStartX = m_nStartY = m_nGoalX = m_nGoalY = 0;
  m_Goal = PFNode();
  m_dOriginX = m_dOriginY = 0;
  m_dStartPointX = m_dStartPointY = m_dStartColumn = m_dStartRow = 0;
  m_dFactor = 0;
  m_nWidth = m_nHeight = 0;
  m_dDirection = 0;
  m_nProgress = 0;
  m_dMaxUp = m_dMaxDown = 0;
  m_dEngineHeight = 0;
}

void PFAStar::Destroy() {
  ClearNodes();
  m_Heights.clear();
  m_Heights.shrink_to_fit();
  delete[] m_pVertices;
  m_pVertices = nullptr;
  m_nVertices = 0;
}

void PFAStar::SetSlopes(double up, double down) {
  m_dMaxUp = up * kRadiansPerDegree;
  m_dMaxDown = down * kRadiansPerDegree;
}

void PFAStar::GetPathVertices(int* count, double** vertices, int*, unsigned short**) {
  if (count) *count = m_nVertices;
  if (vertices) {
    *vertices = m_pVertices;
    m_pVertices = nullptr;
    m_nVertices = 0;
  }
}

int PFAStar::HeightAt(double x, double y, double* height, bool* object) const {
  *object = false;
  if (m_HeightSource) return m_HeightSource(x, y, height, object);
  _MPTVIEWPOINT at{};
  at.x = x;
  at.y = y;
  double withObjects = 0;
  int kind = 0;
  void* hit = nullptr;
  const int rc = LomixMPTGetHeight(&at, height, 2, m_dEngineHeight, &withObjects, kObjectKinds, &kind, &hit);
  *object = hit != nullptr;
  return rc;
}

int PFAStar::CellCentre(int x, int y, double* cx, double* cy) const {
  // Measured from the start point, where the path direction holds: on a
  // globe the heading of the line between the points changes along it and
  // beside it (fast near a pole), so the same heading taken at the grid's
  // corner would turn the grid off the line. Moved from the start, the
  // middle row runs along the geodesic to the goal.
  return MoveBy(m_dStartPointX, m_dStartPointY, m_dDirection, (y - m_dStartRow) * m_dCellSize,
                (x - m_dStartColumn) * m_dCellSize, cx, cy)
             ? 0
             : kErrGeneric;
}

double PFAStar::GetHeight(int x, int y) {
  double cx = 0, cy = 0, height = 0;
  bool object = false;
  if (CellCentre(x, y, &cx, &cy) != 0) return kBlocked;
  if (HeightAt(cx, cy, &height, &object) != 0 || object || !std::isfinite(height)) return kBlocked;
  return height;
}

double PFAStar::GetHeightMapped(int x, int y) {
  if (!PFValid(x, y)) return kBlocked;
  double& cached = m_Heights[CellIndex(x, y)];
  if (cached != 0) return cached;
  const double height = GetHeight(x, y);
  if (height != kBlocked) cached = height;
  return height;
}

int PFAStar::InitGrid(double x1, double y1, double x2, double y2, double cellSize, bool* empty) {
  *empty = false;
  // 1: the smallest cell and the finest level's metres per pixel.
  const double p13 = ParamOrZero(kParamMinCell);
  const double p7 = ParamOrZero(kParamLevelLow), p8 = ParamOrZero(kParamLevelHigh);
  const int levels = static_cast<int>(std::clamp(p8, -60.0, 60.0)) - static_cast<int>(std::clamp(p7, -60.0, 60.0));
  m_mppv = GeoDatabaseIsGlobe() ? 360.0 / std::ldexp(1.0, levels - 1) / 256.0
                                : std::ldexp(1.0, static_cast<int>(std::clamp(p7, -60.0, 60.0)));
  // 2: the distance.
  const double first[3] = {x1, 0, y1}, second[3] = {x2, 0, y2};
  double d = 0;
  if (LomixGeoDist(&d, first, second) != 0 || !std::isfinite(d) || !std::isfinite(cellSize)) return kErrGeneric;
  // One place: there is nothing to search (and no cell to divide by).
  if (d <= 0) {
    *empty = true;
    return 0;
  }
  // 3-4: the factor and the cell.
  if (!FactorInRange(m_dFactor)) m_dFactor = kFactorDefault;
  double cell = std::max(cellSize, p13);
  if (!(cell > 0) || d / cell < 2) cell = d / 2;
  // 5: too many cells: offer a coarser one. Below a metre the offer keeps
  // its fraction rather than truncating to a cell of nothing.
  if (d * m_dFactor / cell > kMaxCells) {
    const double wanted = d * m_dFactor / kOfferedCells;
    const double offered = wanted >= 1 ? std::floor(wanted) : wanted;
    CString text;
    text.Format(kTextCoarserCell, static_cast<const char*>(LengthText(d)),
                static_cast<const char*>(LengthText(offered)));
    CString caption;
    caption.LoadString(kTextCaption);
    if (OvMessageBox(text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return kErrDeclined;
    cell = offered;
  }
  // 6: the cell, the engine's height argument and the direction.
  m_dCellSize = cell;
  m_dEngineHeight = 0;
  double pitch = 0, yaw = 0;
  if (LomixGeoAim(first, second, &pitch, &yaw) != 0) return kErrGeneric;
  m_dDirection = yaw;
  // 7: the grid, along the path (width) and across (height).
  const double n = d / cell;
  const double span = m_dFactor * d / cell;
  if (!(span < 1e6)) return kErrGeneric;
  const int w = static_cast<int>(span);
  m_nWidth = w + 2;
  m_nHeight = w / 2 + 2;
  m_Heights.assign(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight), 0.0);
  // 8: the origin, the start and the goal cells. The cell centres are
  // measured from the start point, which lies at column (w - n) / 2 and row
  // w / 4 of the grid.
  m_dStartPointX = x1;
  m_dStartPointY = y1;
  m_dStartColumn = (w - n) / 2;
  m_dStartRow = w / 4;
  if (!MoveBy(x1, y1, m_dDirection, -(w / 4) * cell, -(w - n) / 2 * cell, &m_dOriginX, &m_dOriginY))
    return kErrGeneric;
  m_nStartX = static_cast<int>((w - n) / 2);
  m_nStartY = w / 4;
  m_nGoalX = static_cast<int>((w - n) / 2 + n);
  m_nGoalY = w / 4;
  return 0;
}

double PFAStar::PFDistance(const PFNode* goal, const PFNode* node, double* toLine) const {
  if (toLine)
    *toLine = line_seg_point_near(goal->x, goal->y, m_nStartX, m_nStartY, node->x, node->y, nullptr, nullptr);
  return std::hypot(static_cast<double>(node->x - goal->x), static_cast<double>(node->y - goal->y));
}

double PFAStar::PFCost(const PFNode* parent, const PFNode* child) const {
  const double dh = child->height - parent->height;
  if (!(parent->x == m_nStartX && parent->y == m_nStartY)) {
    const double slope = std::atan(dh / m_dCellSize);
    if (slope < -m_dMaxDown || slope > m_dMaxUp) return -1;
  }
  return std::fabs(dh) + m_dCellSize;
}

PFNode* PFAStar::NewNode() {
  m_Nodes.emplace_back();
  return &m_Nodes.back();
}

void PFAStar::ClearNodes() {
  m_Open.clear();
  m_Cells.clear();
  m_Nodes.clear();
  m_pOpen = m_pClosed = m_pCurrent = m_pLastExpanded = nullptr;
}

void PFAStar::PushOpen(PFNode* node, CellEntry& entry) {
  // Newer nodes come first among equal f: the sequence counts down.
  entry.node = node;
  entry.open = true;
  entry.key = OpenKey(node->f, --m_nSeq);
  m_Open.emplace(entry.key, node);
  m_pOpen = m_Open.begin()->second;
}

PFNode* PFAStar::GetBest() {
  if (m_Open.empty()) return nullptr;
  auto head = m_Open.begin();
  PFNode* node = head->second;
  m_Open.erase(head);
  m_pOpen = m_Open.empty() ? nullptr : m_Open.begin()->second;
  m_Cells[CellIndex(node->x, node->y)].open = false;
  return node;
}

void PFAStar::AddToOpen(PFNode* node) { PushOpen(node, m_Cells[CellIndex(node->x, node->y)]); }

PFNode* PFAStar::CheckList(PFNode* list, int x, int y) {
  if (!list || !PFValid(x, y)) return nullptr;
  auto it = m_Cells.find(CellIndex(x, y));
  if (it == m_Cells.end() || !it->second.node) return nullptr;
  const CellEntry& entry = it->second;
  if (list == m_pOpen) return entry.open ? entry.node : nullptr;
  if (list == m_pClosed) {
    // The node just taken from the open list is in neither until expanded.
    const PFNode* node = entry.node;
    return !entry.open && (node == m_pClosed || node->prev) ? entry.node : nullptr;
  }
  return nullptr;
}

PFNode* PFAStar::GetFreeNode() {
  // Nodes are not recycled within a search: a child's parent link must
  // never see its parent reused for another cell.
  return NewNode();
}

void PFAStar::AddNodeToFree(PFNode* node) {
  if (!node) return;
  auto it = m_Cells.find(CellIndex(node->x, node->y));
  if (it != m_Cells.end() && it->second.node == node && it->second.open) {
    m_Open.erase(it->second.key);
    it->second.open = false;
    m_pOpen = m_Open.empty() ? nullptr : m_Open.begin()->second;
    return;
  }
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  if (m_pClosed == node) m_pClosed = node->next;
  node->next = node->prev = nullptr;
}

// No spare nodes are kept: every node belongs to the search (the found
// chain runs through them) until the next search or Destroy frees them all.
void PFAStar::ClearFreeNodes() {}

int PFAStar::StepInitialize() {
  ClearNodes();
  PFNode* start = NewNode();
  start->x = m_nStartX;
  start->y = m_nStartY;
  start->g = 0;
  start->h = PFDistance(&m_Goal, start);
  start->f = start->g + start->h;
  start->height = GetHeightMapped(start->x, start->y);
  if (start->height == kBlocked) return kErrGeneric;
  PushOpen(start, m_Cells[CellIndex(start->x, start->y)]);
  return 0;
}

int PFAStar::Step() {
  PFNode* node = GetBest();
  if (!node) return kErrGeneric;
  m_pCurrent = node;
  if (node->x == m_nGoalX && node->y == m_nGoalY) {
    m_nProgress = 100;
    if (m_pProgress) m_pProgress(0, 100, 0);
    return 0;
  }
  if (m_pProgress) {
    PFNode startCell;
    startCell.x = m_nStartX;
    startCell.y = m_nStartY;
    const double total = PFDistance(&m_Goal, &startCell), remaining = PFDistance(&m_Goal, node);
    const int percent = total > 0 ? static_cast<int>(std::fabs(total - remaining) * 100 / total) : 0;
    if (percent < 99 && percent > m_nProgress) {
      m_nProgress = percent;
      m_pProgress(0, percent, 0);
    }
  }
  CreateChildren(node);
  node->next = m_pClosed;
  node->prev = nullptr;
  if (m_pClosed) m_pClosed->prev = node;
  m_pClosed = node;
  m_pLastExpanded = node;
  return 1;
}

void PFAStar::CreateChildren(PFNode* node) {
  for (int i = -1; i <= 1; ++i) {
    for (int k = -1; k <= 1; ++k) {
      if (i == 0 && k == 0) continue;
      if (!bDiagonal && i != 0 && k != 0) continue;
      const int x = node->x + i, y = node->y + k;
      if (PFValid(x, y)) LinkChild(node, x, y);
    }
  }
}

void PFAStar::LinkChild(PFNode* parent, int x, int y) {
  PFNode probe;
  probe.x = x;
  probe.y = y;
  probe.height = GetHeightMapped(x, y);
  if (probe.height == kBlocked) return;
  const double cost = PFCost(parent, &probe);
  if (cost < 0) return;
  const double g = parent->g + cost;
  CellEntry& entry = m_Cells[CellIndex(x, y)];
  if (entry.node && entry.node->g <= g) return;
  // The old node leaves its list; it stays in memory for its children.
  if (entry.node) AddNodeToFree(entry.node);
  PFNode* node = GetFreeNode();
  node->x = x;
  node->y = y;
  node->parent = parent;
  node->g = g;
  node->h = PFDistance(&m_Goal, node);
  node->f = node->g + node->h;
  node->height = probe.height;
  AddToOpen(node);
}

int PFAStar::GeneratePath(int startX, int startY, int goalX, int goalY) {
  m_nStartX = startX;
  m_nStartY = startY;
  m_nGoalX = goalX;
  m_nGoalY = goalY;
  m_Goal = PFNode();
  m_Goal.x = goalX;
  m_Goal.y = goalY;
  m_nProgress = 0;
  int rc = StepInitialize();
  if (rc == 0) {
    do {
      rc = Step();
    } while (rc == 1);
  }
  if (rc != 0) m_pCurrent = nullptr;
  return rc;
}

int PFAStar::FindPath(double x1, double y1, double x2, double y2, double cellSize) {
  delete[] m_pVertices;
  m_pVertices = nullptr;
  m_nVertices = 0;
  bool empty = false;
  int rc = InitGrid(x1, y1, x2, y2, cellSize, &empty);
  if (rc != 0 || empty) return rc;
  rc = GeneratePath(m_nStartX, m_nStartY, m_nGoalX, m_nGoalY);
  if (rc != 0) {
    m_pCurrent = m_pLastExpanded;
    return rc;
  }
  return WalkPath(m_pCurrent, x1, y1, x2, y2);
}

int PFAStar::WalkPath(const PFNode* goal, double x1, double y1, double x2, double y2) {
  const auto isStart = [this](const PFNode* n) { return n->x == m_nStartX && n->y == m_nStartY; };
  // 2: the cells between the goal and the start.
  int count = 0;
  for (const PFNode* n = goal->parent; n && !isStart(n); n = n->parent) ++count;
  if (count == 0) return 0;
  // 3: the destination, a little over its ground.
  std::vector<double> points;
  points.reserve(static_cast<std::size_t>(count + 2) * 3);
  const auto endPoint = [this, &points](double x, double y) {
    double height = 0;
    bool object = false;
    const int rc = HeightAt(x, y, &height, &object);
    if (rc != 0) return rc;
    if (object || !std::isfinite(height)) return kErrGeneric;
    points.insert(points.end(), {x, height + kEndLift, y});
    return 0;
  };
  if (const int rc = endPoint(x2, y2); rc != 0) return rc;
  // 4: the cells, without one-cell staircase corners and the middle of
  // straight runs.
  const PFNode* p1 = nullptr;
  const PFNode* p2 = nullptr;
  const PFNode* c = goal->parent;
  const PFNode* n1 = c ? c->parent : nullptr;
  const PFNode* n2 = n1 ? n1->parent : nullptr;
  while (c && !isStart(c)) {
    const bool corner =
        p1 && n1 &&
        ((std::abs(c->x - p1->x) == 1 && c->x == n1->x && c->y == p1->y && std::abs(c->y - n1->y) == 1) ||
         (std::abs(c->y - p1->y) == 1 && c->y == n1->y && c->x == p1->x && std::abs(c->x - n1->x) == 1));
    if (corner) {
      c = c->parent;
      n1 = c ? c->parent : nullptr;
      continue;
    }
    const bool run = p1 && p2 && n1 && n2 &&
                     ((c->x == p1->x && c->x == p2->x && c->x == n1->x && c->x == n2->x) ||
                      (c->y == p1->y && c->y == p2->y && c->y == n1->y && c->y == n2->y));
    if (run) {
      c = c->parent;
      n1 = c ? c->parent : nullptr;
      n2 = n1 ? n1->parent : nullptr;
      continue;
    }
    double cx = 0, cy = 0;
    if (CellCentre(c->x, c->y, &cx, &cy) != 0) return kErrGeneric;
    points.insert(points.end(), {cx, c->height + kCellLift, cy});
    p2 = p1;
    p1 = c;
    c = c->parent;
    n1 = c ? c->parent : nullptr;
    n2 = n1 ? n1->parent : nullptr;
  }
  // 5: the origin.
  if (const int rc = endPoint(x1, y1); rc != 0) return rc;
  // 6: smoothed.
  const int total = static_cast<int>(points.size() / 3);
  if (GeoDatabaseIsGlobe()) return SmoothOnGlobe(total, points.data());
  GetSplinePath(total, points.data());
  return 0;
}

int PFAStar::SmoothOnGlobe(int count, const double* points) {
  // Curves through longitudes and latitudes would run the long way round
  // across the date line and bend wide near a pole: the ground positions
  // are smoothed as earth-centred points instead (a curve whose controls lie
  // on one great circle stays on it), each sample taken back to the
  // sphere's surface, and the heights are smoothed apart.
  std::vector<double> ground(static_cast<std::size_t>(count) * 3), heights(static_cast<std::size_t>(count) * 3, 0.0);
  for (int k = 0; k < count; ++k) {
    double* g = &ground[3 * static_cast<std::size_t>(k)];
    if (LomixGeoLatLong2Metric(points[3 * k], 0, points[3 * k + 2], &g[0], &g[1], &g[2]) != 0) return kErrGeneric;
    heights[3 * static_cast<std::size_t>(k)] = points[3 * k + 1];
  }
  GetSplinePath(count, heights.data());
  std::vector<double> lifted(m_pVertices, m_pVertices + 3 * static_cast<std::size_t>(m_nVertices));
  GetSplinePath(count, ground.data());
  for (int k = 0; k < m_nVertices; ++k) {
    double* v = m_pVertices + 3 * static_cast<std::size_t>(k);
    double lon = 0, unused = 0, lat = 0;
    if (LomixGeoMetric2LatLong(v[0], v[1], v[2], &lon, &unused, &lat) != 0 || !std::isfinite(lon) ||
        !std::isfinite(lat))
      return kErrGeneric;
    v[0] = lon;
    v[1] = lifted[3 * static_cast<std::size_t>(k)];
    v[2] = lat;
  }
  // The end points as given, to the last bit.
  if (m_nVertices > 0) {
    std::copy(points, points + 3, m_pVertices);
    std::copy(points + 3 * (count - 1), points + 3 * count, m_pVertices + 3 * (m_nVertices - 1));
  }
  return 0;
}

void PFAStar::Spline(double t, const _SplinePoint3D* q, _SplinePoint3D* out) const {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
  out->x = q[0].x * a + q[1].x * b + q[2].x * c + q[3].x * d;
  out->h = q[0].h * a + q[1].h * b + q[2].h * c + q[3].h * d;
  out->y = q[0].y * a + q[1].y * b + q[2].y * c + q[3].y * d;
}

void PFAStar::GetSplinePath(int count, const double* points) {
  const int s = m_nSamples > 0 ? m_nSamples : 6;
  const auto at = [points, count](int i) {
    const int k = std::min(i, count - 1);
    return _SplinePoint3D{points[3 * k], points[3 * k + 1], points[3 * k + 2]};
  };
  const auto mid = [&at](int i, int j) {
    const _SplinePoint3D a = at(i), b = at(j);
    return _SplinePoint3D{(a.x + b.x) / 2, (a.h + b.h) / 2, (a.y + b.y) / 2};
  };
  const int room = count * s / 2 + 2;
  auto* out = new double[static_cast<std::size_t>(room) * 3];
  int n = 0;
  const auto put = [out, &n](const _SplinePoint3D& p) {
    out[3 * n] = p.x;
    out[3 * n + 1] = p.h;
    out[3 * n + 2] = p.y;
    ++n;
  };
  put(at(0));
  const int evenCount = count / 2 * 2;
  for (int j = 0; j < count - 1; j += 2) {
    const _SplinePoint3D q[4] = {j == 0 ? at(0) : mid(j, j + 1), at(j + 1), at(j + 2),
                                 j + 2 == evenCount ? at(count - 1) : mid(j + 2, j + 3)};
    const double step = 1.0 / s;
    for (double t = step; t < 1; t += step) {
      _SplinePoint3D sample;
      Spline(t, q, &sample);
      put(sample);
    }
  }
  put(at(count - 1));
  delete[] m_pVertices;
  m_pVertices = out;
  m_nVertices = n;
}

int PFAStar::GetSearchArea(double x1, double y1, double x2, double y2, double factor, double* corners) {
  if (!corners) return kErrDeclined;
  const double first[3] = {x1, 0, y1}, second[3] = {x2, 0, y2};
  double d = 0;
  if (LomixGeoDist(&d, first, second) != 0 || !std::isfinite(d)) return kErrGeneric;
  if (!FactorInRange(factor)) return kErrFactor;
  double pitch = 0, yaw = 0;
  if (LomixGeoAim(first, second, &pitch, &yaw) != 0) return kErrGeneric;
  const int m = static_cast<int>(std::min(factor * d, 2e9));
  const auto move = [yaw](double x, double y, double side, double along, double* out) {
    return MoveBy(x, y, yaw, side, along, &out[0], &out[1]);
  };
  double a[2] = {0, 0};
  if (!move(x1, y1, -(m / 4), -(m - d) / 2, a)) return kErrGeneric;
  corners[0] = a[0];
  corners[1] = a[1];
  if (!move(a[0], a[1], 0, m, corners + 2) || !move(a[0], a[1], m / 2, m, corners + 4) ||
      !move(a[0], a[1], m / 2, 0, corners + 6))
    return kErrGeneric;
  return 0;
}
