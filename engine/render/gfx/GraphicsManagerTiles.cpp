// The object tiles: a quadtree over the terrain's ground rectangle in which
// visual objects are filed by their bounding boxes, the list of every tile in
// the order of last visibility, and the per-frame visibility pass.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/core/math/Constants.h"

// Files objects in the quadtree by descending to a tile their box fits, and decides in each pass
// which tiles are visible. InitTiles must run first: it makes the root and sets the ground square
// that the later steps share through the BASE globals and NGRID. AddPrimitiveToTile creates tiles
// on demand, and RemovePrimitiveFromTile takes counts back and frees deep empty tiles.
// CheckTileVisible walks the same tree and moves visible tiles to the tail of the list, so
// GetFreeHeadTile meets the longest unseen ones first.
float BASEX1 = 0;
float BASEY1 = 0;
float BASEX2 = 0;
float BASEY2 = 0;
float NGRID = 0;

namespace {

constexpr int kLeafCapacity = 100;   // objects a deep leaf keeps before it splits
constexpr int kFreeableDepth = 4;    // empty childless tiles deeper than this are freed
constexpr int kSizeTestDepth = 9;    // the pixel-size cut applies deeper than this
constexpr double kMinPixels = 10;

// Zeroed memory is a valid empty tile: no links, children or objects, and stamp 0. Tiles are
// released with free, so they must not come from new.
tTile* NewTile() { return static_cast<tTile*>(std::calloc(1, sizeof(tTile))); }

bool HasChildren(const tTile* tile) {
  return tile->child[0] || tile->child[1] || tile->child[2] || tile->child[3];
}

}  // namespace

void CGraphicsManager::LinkTail(tTile* tile) {
  tile->next = nullptr;
  tile->prev = m_pTileTail;
  if (m_pTileTail) m_pTileTail->next = tile;
  else m_pTileHead = tile;
  m_pTileTail = tile;
}

void CGraphicsManager::Unlink(tTile* tile) {
  if (tile->prev) tile->prev->next = tile->next;
  else m_pTileHead = tile->next;
  if (tile->next) tile->next->prev = tile->prev;
  else m_pTileTail = tile->prev;
  tile->next = tile->prev = nullptr;
}

int CGraphicsManager::InitTiles(double x1, double x2, double y1, double y2, double, double bottom) {
  if (m_LatLongEngine) {
    x1 = -180;
    x2 = 180;
    y1 = 90;
    y2 = -270;
  }
  BASEX1 = static_cast<float>(std::min(x1, x2));
  BASEX2 = static_cast<float>(std::max(x1, x2));
  BASEY1 = static_cast<float>(std::min(y1, y2));
  BASEY2 = static_cast<float>(std::max(y1, y2));
  if (m_LatLongEngine) {  // the globe grid runs southwards from 90 degrees
    BASEY1 = 90;
    BASEY2 = -270;
  }
  // The root is a square on the longer side: ground of 300 by 500 gives 500. The absolute value
  // matters on the globe, where BASEY2 lies below BASEY1.
  NGRID = std::max(std::fabs(BASEX2 - BASEX1), std::fabs(BASEY2 - BASEY1));
  m_TileBottom = static_cast<float>(bottom);
  // Tile pointers kept from an earlier tree are dead after this call.
  DeleteTiles();
  m_pTileRoot = NewTile();
  m_pTileRoot->visible = 1;
  LinkTail(m_pTileRoot);
  m_MaxTileDepth = 20;
  // New tiles carry stamp 0 and a pass raises the counter before comparing, so a tile's first
  // visible pass always relinks it.
  m_PassCounter = 0;
  return 1;
}

// Leaves the list links dangling, so the list must be dropped as a whole, as DeleteTiles does.
void CGraphicsManager::DestroyTile(tTile* tile) {
  for (tTile* child : tile->child)
    if (child) DestroyTile(child);
  std::free(tile);
}

void CGraphicsManager::DeleteTiles() {
  if (m_pTileRoot) DestroyTile(m_pTileRoot);
  m_pTileRoot = m_pTileHead = m_pTileTail = nullptr;
}

void CGraphicsManager::GetBase(double* x, double* y, double* size) const {
  *x = BASEX1;
  *y = BASEY1;
  *size = NGRID;
}

tTile* CGraphicsManager::GetFreeHeadTile() const {
  for (tTile* t = m_pTileHead; t; t = t->next)
    if (t->count > 0 && t != m_pTileRoot) return t;
  return nullptr;
}

int CGraphicsManager::TilePrimitiveCount(const tTile* tile) const {
  if (!tile) return 0;
  int count = tile->count;
  for (const tTile* child : tile->child) count += TilePrimitiveCount(child);
  return count;
}

void CGraphicsManager::CalculateTileBoundBox(tTile* tile, double x0, double y0, double x1,
                                             double y1, double bottom, double top) {
  bottom = std::min(bottom, static_cast<double>(tile->bottom));
  top = std::max(top, static_cast<double>(tile->top));
  const bool globe = IsGlobe();
  for (int i = 0; i < 8; ++i) {
    double gx = (i & 1) ? x1 : x0;
    double gy = (i & 4) ? y1 : y0;
    const double h = (i & 2) ? top : bottom;
    double* c = tile->corner[i];
    if (!globe) {
      c[0] = gx;
      c[1] = h;
      c[2] = gy;
      continue;
    }
    // The padding p is 0 at the equator and grows towards the poles: at 90 degrees and depth 4 it
    // is 0.293 * 0.5 * 22.5, about 3.3 degrees. It widens the tile in longitude.
    const double lat0 = gy * kDegToRad;
    const double p = (1 - std::fabs(std::cos(lat0 / 2))) * std::fabs(std::sin(lat0)) * 0.5 * 360 /
                     std::pow(2.0, tile->depth);
    gx += (i & 1) ? p : -p;
    gy += (i & 4) ? -p : p;
    const double lon = gx * kDegToRad, lat = gy * kDegToRad, r = kEarthRadius + h;
    c[0] = std::cos(lat) * r * std::sin(lon);
    c[1] = std::sin(lat) * r;
    c[2] = -r * std::cos(lat) * std::cos(lon);
  }
  // A diagonal of 0 switches the size test off for this tile, since CheckTileVisible asks for more
  // than 0. On flat ground a 300 by 400 tile gets 500.
  tile->diagonal = (m_LatLongEngine && !m_PolygonalEngine)
                       ? 0
                       : std::hypot(tile->corner[7][0] - tile->corner[0][0],
                                    tile->corner[7][2] - tile->corner[0][2]);
  tile->bottom = static_cast<int>(bottom);
  tile->top = static_cast<int>(top);
}

namespace {

// The ground square of child j of a tile of side size: first axis [x0, x1],
// second axis [y0, y1] with y0 < y1 (on a globe the rows run southwards).
struct tSquare {
  double x0, y0, x1, y1;
};

// On the globe, child 1 of the root (size 360) spans longitude 0 to 180 and latitude -90 to 90.
tSquare ChildSquare(const tTile* tile, int j, double size, bool latLong) {
  const int column = j % 2, row = j / 2;
  const double half = size / 2;
  tSquare s;
  s.x0 = tile->x * size + BASEX1 + column * half;
  s.x1 = s.x0 + half;
  if (latLong) {
    s.y1 = BASEY1 - tile->y * size - row * half;
    s.y0 = s.y1 - half;
  } else {
    s.y0 = tile->y * size + BASEY1 + row * half;
    s.y1 = s.y0 + half;
  }
  return s;
}

// The comparison is strict, so a box that touches an edge stays with the parent.
bool Fits(const tSquare& s, const double* min, const double* max) {
  return min[0] > s.x0 && max[0] < s.x1 && min[2] > s.y0 && max[2] < s.y1;
}

}  // namespace

tTile* CGraphicsManager::AddPrimitiveToTile(double* min, double* max, tTile* tile, double size) {
  if (!m_pTileRoot) return nullptr;
  const int w = m_LatLongEngine ? 4 : 2;
  if (!min || !max) {
    ++m_pTileRoot->count;
    return m_pTileRoot;
  }
  if (!tile) tile = m_pTileRoot;
  if (size == 0) size = NGRID;
  const double metres = m_LatLongEngine ? size * 4e7 / 360 : size;
  const int S = std::max(2000, static_cast<int>(metres));
  if (tile->depth >= w) {
    // Child boxes reach only from m_TileBottom up to S, so an object beyond that range is kept
    // here, where no child box could cut it off. Heights at or below 0 count as unset.
    const double lo = std::max(0.0, min[1]), hi = std::max(0.0, max[1]);
    if ((lo != 0 || hi != 0) && ((lo != 0 && lo < m_TileBottom) || (hi != 0 && hi > S))) {
      min[0] = kTileStayMark;
      ++tile->count;
      return tile;
    }
  }
  int misses = 0;
  for (int j = 0; j < 4; ++j) {
    // The root's second row on the globe would cover latitudes -90 to -270, where there is no
    // ground.
    if (tile->depth >= m_MaxTileDepth || (m_LatLongEngine && tile == m_pTileRoot && j > 1)) break;
    const tSquare square = ChildSquare(tile, j, size, m_LatLongEngine);
    if (!Fits(square, min, max)) {
      ++misses;
      continue;
    }
    tTile* child = tile->child[j];
    if (!child) {
      // A deep leaf takes the object itself until it holds 100. Breaking here leaves min[0]
      // unmarked, unlike an object that fits no child.
      if (!HasChildren(tile) && tile->depth > w && tile->count < kLeafCapacity) break;
      child = NewTile();
      child->x = 2 * tile->x + j % 2;
      child->y = 2 * tile->y + j / 2;
      child->depth = tile->depth + 1;
      // A start value of S lets the minimum in CalculateTileBoundBox pick m_TileBottom; the zero
      // from calloc would win over a positive bottom.
      child->bottom = S;
      child->parent = tile;
      tile->child[j] = child;
      LinkTail(child);
      CalculateTileBoundBox(child, square.x0, square.y0, square.x1, square.y1, m_TileBottom, S);
    }
    if (tTile* found = AddPrimitiveToTile(min, max, child, size / 2)) return found;
  }
  // Tiles between the root and depth w hold no objects. The null sends the caller on through its
  // other children, and the object ends up at the root.
  if (tile->depth >= 1 && tile->depth < w) return nullptr;
  ++tile->count;
  if (misses == 4 || tile->depth >= m_MaxTileDepth) min[0] = kTileStayMark;
  return tile;
}

// Frees an empty, childless tile deeper than 4 and then its ancestors that
// have become so.
void CGraphicsManager::FreeTileIfEmpty(tTile* tile) {
  while (tile && tile->count == 0 && tile->depth > kFreeableDepth && !HasChildren(tile)) {
    tTile* parent = tile->parent;
    Unlink(tile);
    // The slot follows from the parity set at creation: x 5 and y 6 give slot 1.
    if (parent) parent->child[(tile->y % 2) * 2 + (tile->x % 2)] = nullptr;
    std::free(tile);
    tile = parent;
  }
}

// The tile is returned unless it was freed (then null, so that no caller
// keeps a pointer to a freed tile).
tTile* CGraphicsManager::RemovePrimitiveFromTile(double* min, double* max, tTile* tile) {
  int drop = 1;
  if (!tile) {
    // Adding the object again finds its tile but counts it once more, so two are dropped: 3
    // becomes 4, then 2. The search may also create tiles and overwrite min[0].
    tile = AddPrimitiveToTile(min, max, nullptr, 0);
    if (!tile) return nullptr;
    drop = 2;
  }
  tile->count = std::max(0, tile->count - drop);
  // Decided before the call, because the tile may not be read once it is freed.
  const bool freed = tile->count == 0 && tile->depth > kFreeableDepth && !HasChildren(tile);
  FreeTileIfEmpty(tile);
  return freed ? nullptr : tile;
}

// The size test measures the distance per axis from the camera to the
// nearest corner coordinate, with the corners placed as the tile test
// places them.
void CGraphicsManager::SizeTest(tTile* child) const {
  const bool globe = IsGlobe();
  double axis[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  for (int i = 0; i < 8; ++i) {
    const double* c = child->corner[i];
    const double rel[3] = {
        (m_LatLongEngine ? -c[0] : c[0]) - m_CamPos[0], c[1] - m_CamPos[1],
        (m_LeftHanded || globe ? c[2] : -c[2]) - m_CamPos[2]};
    for (int k = 0; k < 3; ++k) axis[k] = std::min(axis[k], std::fabs(rel[k]));
  }
  const double distance = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // A tile nearer than its own diagonal stays visible. This also keeps a zero distance out of the
  // division below.
  if (child->diagonal >= distance) return;
  child->distance = static_cast<float>(distance);
  // With a viewport 1000 wide and a field of 1, a diagonal of 50 at distance 6000 gives 8.3
  // pixels, and the tile is hidden.
  const double pixels = m_ViewportWidth * (1 / m_Field) * child->diagonal / distance;
  if (pixels < kMinPixels) child->visible = 0;
}

// Mode is the parent's visibility: 0 hides the children, 1 accepts them without a plane test, 2
// tests them. A null tile starts a new pass at the root.
void CGraphicsManager::CheckTileVisible(tTile* tile, int mode) {
  if (!tile) {
    tile = m_pTileRoot;
    if (!tile) return;
    tile->visible = 2;
    m_VisitedObjects = 0;
    ++m_PassCounter;
    if (tile->stamp != m_PassCounter) {
      tile->stamp = m_PassCounter;
      Unlink(tile);
      LinkTail(tile);
    }
  }
  for (int j = 0; j < 4 && tile->depth < m_MaxTileDepth; ++j) {
    tTile* child = tile->child[j];
    if (!child) continue;
    const int wasVisible = child->visible;
    child->visible = 0;
    child->distance = 0;
    // An empty tile is not tested itself; the 2 makes the walk go on and test its children.
    if (mode != 0) child->visible = child->count == 0 ? 2 : (mode == 1 ? 1 : ComputeTileVisibility(child));
    if (child->visible && child->count > 0 && child->depth > kSizeTestDepth && child->diagonal > 0)
      SizeTest(child);
    if (child->visible && child->stamp != m_PassCounter) {
      child->stamp = m_PassCounter;
      Unlink(child);
      LinkTail(child);
    }
    // A tile that has just become hidden is still entered, with mode 0, to clear the flags below
    // it. One that was hidden already has nothing left to clear and is skipped.
    if (wasVisible || child->visible) CheckTileVisible(child, child->visible);
  }
  // Tiles entered only to clear their flags are counted too.
  m_VisitedObjects += tile->count;
}
