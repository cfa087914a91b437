// The earth model's box placement: the level of detail and culling of each
// box (BuildGlb), its corners and bounds (GlbInitVerts), its vertex grid and
// morph source (GlbInitVerts2), and the frame's hash and render lists
// (BuildGlbHash).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/core/math/Constants.h"
#include "engine/core/math/Saturate.h"
#include "engine/core/math/Vec3.h"
#include "engine/render/terrain/globe/GlbBlockCache.h"
#include "engine/render/terrain/mesh/GlbDevice.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/render/terrain/mesh/GlbIndicesGrid.h"
#include "engine/render/terrain/globe/GlbVideoObject.h"
#include "wximpl/sync/LomixList.h"

namespace {

constexpr double kGlobeQuarter = 10018754.171394622;  // a quarter meridian, metres
constexpr int kGlobeQuarterWhole = 10018754;
constexpr int32_t kFlagStale = 0x08;
constexpr int32_t kFlagKeepBits = 0x02 | 0x08 | 0x10;
constexpr int32_t kHeightsNoMorph = 0x1000;
constexpr int32_t kHeightsSteep = 0x02;
constexpr float kForceMorph = 123.456f;
// Parent texture offsets of quadrants 0 to 3.
constexpr float kParentU[4] = {0, 0.5f, 0.5f, 0};
constexpr float kParentV[4] = {0, 0, 0.5f, 0.5f};
// The widest cell of a box's grid on a globe, in degrees. A cell is drawn as
// flat triangles between its corners with the texture spread linearly over
// them, while the texels lie on the curved globe: over a cell of 5.6 degrees
// the texture lands a third of a texel of the finest level off where its
// corners put it. At 1/256 of a turn the error stays near a hundredth of a
// texel.
constexpr double kWidestGlobeCell = 360.0 / 256;

// The smallest grid exponent (at most 5) whose cells across a box of side
// degrees are no wider than kWidestGlobeCell.
int CurvedGridExponent(double side) {
  int t = 0;
  while (t < 5 && side / std::ldexp(1.0, t) > kWidestGlobeCell) ++t;
  return t;
}

int QuadrantOf(const GlbBox* box) {
  static const int kQuadrant[2][2] = {{0, 1}, {3, 2}};  // [row & 1][column & 1]
  return kQuadrant[box->Row() & 1][box->Column() & 1];
}

}  // namespace

// A box of the model keeps quadrants it has the final data for, and those
// of empty blocks when the cache will not fetch finer ones.
bool CGlbEarthModel::KeepsQuadrant(GlbBox* parent) const {
  const int r = parent->blockIndex;
  const int32_t colour = m_pCache->ColourFlags(r), heights = m_pCache->HeightFlags(r);
  const int32_t final = m_pCache->FinalDetail(r);
  const bool finalData = final > 2 || (final != 0 && parent->mesh.m_GridExponent < 2.0f);
  if (finalData && !(colour & kFlagKeepBits) && !(heights & kFlagKeepBits)) return true;
  return colour == 0 && !m_pCache->GetDataFromDisk() && GlbModelState().stopRecursion == 1;
}

GlbBox* CGlbEarthModel::BoxOfRecord(int index) {
  void*& slot = m_pCache->Box(index);
  if (!slot) {
    GlbBox* box = new GlbBox;
    box->blockIndex = -1;
    slot = box;
  }
  return static_cast<GlbBox*>(slot);
}

void CGlbEarthModel::BuildGlb(GlbBox* parent, int k) {
  tGlbModelState& s = GlbModelState();
  const int M = s.maxLevels;
  parent->sonsMask &= ~(1u << k);
  if (parent->blockIndex >= 0 && KeepsQuadrant(parent)) return;
  const int cx = 2 * parent->Column() + s_GlbSidxToDx[k], cy = 2 * parent->Row() + s_GlbSidxToDy[k];
  const int level = parent->Level() + 1;
  const int cacheLevel = M - parent->Level() - 1;
  if (m_pCache->GetDataFromDisk()) {
    const int tried = cacheLevel >= 0 && cacheLevel < M ? m_pCache->TryGetBlockHeightIdx(cx * 64, cy * 64, cacheLevel, 4)
                                                         : -2;
    if (parent->Level() > 5 && m_pCache->IsNetworkSource() && tried == -1 && parent->visibility == 2 &&
        m_pManager->ComputeGlbBoxVisibility(parent, k) == 0) {
      parent->sonsMask |= 1u << k;
      parent->sons[k] = nullptr;
      return;
    }
  }
  const int extra = std::max(0, M - static_cast<int>(parent->detail) - parent->Level() - 1);
  const int t = m_pCache->GetHeightsBlock(cx * 64, cy * 64, cacheLevel, extra, m_RequestMode);
  if (t < 0) {
    parent->sons[k] = nullptr;
    return;
  }
  bool force = false;
  if (m_pCache->HeightFlags(t) & kFlagStale) {
    m_pCache->HeightFlags(t) &= ~kFlagStale;
    force = true;
  }
  GlbBox* box = BoxOfRecord(t);
  if (!force && box->Column() == cx && box->Row() == cy && box->Level() == level && box->blockIndex == t) {
    box->verticesReady = 1;
  } else {
    PlaceBox(box, parent, cx, cy, t);
  }
  box->parent = parent;
  box->drawMark = 0;
  parent->sons[k] = box;
  if (!box->verticesReady) GlbInitVerts2(box, t);

  // Distance, near plane and far cull.
  const double rel[3] = {s.position[0] - box->mesh.m_Centre[0], s.position[1] - box->mesh.m_Centre[1],
                         s.position[2] - box->mesh.m_Centre[2]};
  const double d = vec3::Length(rel);
  const double q = s.sphere ? kGlobeQuarter / std::ldexp(1.0, M) : 64 * s.mpp;
  const double side = s.sphere ? static_cast<double>(kGlobeQuarterWhole >> std::min(level, 31))
                               : std::ldexp(1.0, M - level) * q;
  if (-m_FrontClip > 0.8 * d) m_FrontClip = static_cast<float>(-0.8 * d);
  if (d - 4 * side > m_BackClip) {
    parent->sons[k] = nullptr;
    box->visibility = 0;
    return;
  }
  box->detail = BoxDetail(box, d, side, q, t);
  const double need = M - std::trunc(box->detail);
  if (CullBox(parent, box, k, need)) return;
  parent->sonsMask |= 1u << k;
  const double limit = std::max(std::min(need, static_cast<double>(M)), 1.0);
  if (level < limit && box->blockIndex >= 0) {
    for (int q4 = 0; q4 < 4; ++q4) BuildGlb(box, q4);
    if (box->sonsMask == 15) {
      box->drawMark = 0;
      box->mesh.m_Fade = 1.0f;
      return;
    }
  }
  box->drawMark = s.frame;
}

void CGlbEarthModel::PlaceBox(GlbBox* box, GlbBox* parent, int column, int row, int index) {
  const tGlbModelState& s = GlbModelState();
  const int previous = box->blockIndex;
  const int level = parent->Level() + 1;
  box->mesh.m_Level = level;
  box->mesh.m_Column = column;
  box->mesh.m_Row = row;
  box->mesh.m_ColumnPeriod = s.hash.ColumnPeriod(level);
  box->mesh.m_GridExponent = 5.0f;
  for (GlbBox*& son : box->sons) son = nullptr;
  box->parent = parent;
  box->min = box->max = s.sphere ? 1.0 : 0.0;
  box->minFactor = 1.0;
  box->maxFactor = s.sphere ? 1.0 / std::cos(45.0 / std::ldexp(1.0, level) * kDegToRad) : 1.0;
  box->sonsMask = 0;
  box->blockIndex = index;
  box->spare = 0;
  box->finalValue = m_pCache->FinalDetail(index);
  box->verticesReady = 0;
  box->next = nullptr;
  box->visibility = parent->visibility;
  GlbInitVerts(box, index);
  if (index != previous) box->mesh.m_Fade = 0;
  if (m_RefreshFrame == 1) box->mesh.m_Fade = 1.0f;
  box->videoMask = 0;
}

// The level-of-detail value of a box at distance d whose side is side
// metres; q is the side of a finest-level block.
double CGlbEarthModel::BoxDetail(GlbBox* box, double d, double side, double q, int index) {
  const tGlbModelState& s = GlbModelState();
  const int level = box->Level();
  double w = 1.5;
  bool grazing = true;
  if (s.sphere) {
    w = 1.0;
    if (level > 2) {
      const double rows = std::ldexp(1.0, level + 1);
      const double y = box->Row();
      const double a = kPi * (y + 1 - 2 * y / (3 * rows)) / rows;
      w = 64 / std::sqrt(std::sin(a) * 4096 * 0.5);
      if (w > 3) {
        w = w * w / 3;
        grazing = false;
      }
    }
  }
  if (s.optimize) w *= 0.5;
  const double focal = m_pManager->m_FocalScaleX * m_pManager->m_FocalScaleY;
  double detail = std::log2(d * s.screenFactor * 64 * w / (focal * q));
  const int32_t colour = m_pCache->ColourFlags(index);
  if (colour >= 4096 && (colour & 0x100) && s.maxLevels - std::trunc(detail) <= level) detail += 1;
  const double* c = box->mesh.m_Centre;
  if (!s.sphere) {
    const double cos = std::fabs(s.position[1] - c[1]) / d;
    if (box->max - box->min <= 0 || side / (box->max - box->min) >= 4) detail += 2 * (1 - cos);
  } else if (grazing && s.optimize != 0 && s.optimize != 2) {
    const double pc[3] = {s.position[0] - c[0], s.position[1] - c[1], s.position[2] - c[2]};
    const double cos = std::fabs(vec3::Dot(c, pc)) / (vec3::Length(pc) * box->centreDistance);
    const double spread = (box->maxFactor - box->minFactor) * kEarthRadius;
    if (spread <= 0 || side / spread >= 4) detail += 2 * (1 - cos);
  }
  return detail;
}

// Steps that leave the quadrant to the parent or drop it: too fine for its
// distance, beyond the horizon, outside the view. True when the box is not
// kept.
bool CGlbEarthModel::CullBox(GlbBox* parent, GlbBox* box, int k, double need) {
  const tGlbModelState& s = GlbModelState();
  const int level = box->Level();
  if (level > std::max(need, 2.0)) {
    parent->sons[k] = nullptr;
    box->visibility = 0;
    return true;
  }
  const double* c = box->mesh.m_Centre;
  if (s.sphere) {
    const double dot = c[0] * s.position[0] + c[1] * s.position[1] + c[2] * s.position[2];
    if (s.cosTable[level] > dot / (box->centreDistance * s.positionLen)) {
      parent->sonsMask |= 1u << k;
      parent->sons[k] = nullptr;
      box->visibility = 0;
      return true;
    }
  }
  if (s.sphere && level <= 3) {
    box->visibility = 2;
  } else if (parent->visibility == 2) {
    const int v = m_pManager->ComputeGlbBoxVisibility(box, -1);
    if (v == 0) {
      parent->drawMark = s.frame;
      parent->sonsMask |= 1u << k;
      parent->sons[k] = nullptr;
      box->visibility = 0;
      return true;
    }
    box->visibility = v;
  } else {
    box->visibility = parent->visibility;
  }
  return false;
}

// The frame point of a latitude and longitude (degrees) at distance ratio r.
void CGlbEarthModel::FramePoint(double latitude, double longitude, double ratio, double* out) const {
  const double r = kEarthRadius * ratio, phi = latitude * kDegToRad, lambda = longitude * kDegToRad;
  out[0] = -r * std::cos(phi) * std::sin(lambda);
  out[1] = r * std::sin(phi);
  out[2] = -r * std::cos(phi) * std::cos(lambda);
}

// The position of box-grid point (column, row) of the box's level, without
// heights: on a globe at distance ratio ratio, on a flat map at height ratio.
void CGlbEarthModel::CornerPosition(const GlbBox* box, double column, double row, double ratio, double* out) const {
  const tGlbModelState& s = GlbModelState();
  const double side = BoxSide(box->Level());
  if (s.sphere) {
    FramePoint(90 - side * row, side * column - 180, ratio, out);
    return;
  }
  out[0] = (side * column - s.worldBaseX) / s.flipX;
  out[1] = ratio;
  out[2] = FlatZSign() * (side * row - s.worldBaseY) / s.flipY;
}

void CGlbEarthModel::GlbInitVerts(GlbBox* box, int index) {
  const tGlbModelState& s = GlbModelState();
  double mean[3] = {0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    double p[3];
    CornerPosition(box, box->Column() + s_GlbSidxToDx[k], box->Row() + s_GlbSidxToDy[k], 1.0, p);
    box->corners[k] = {p[0], p[1], p[2], 0.0f, 1.875f};
    for (int i = 0; i < 3; ++i) mean[i] += p[i] / 4;
  }
  float mn = 0, mx = 0, largest = 0, smallest = 0;
  m_pCache->GetMinMax(index, &mn, &mx, &largest, &smallest);
  const double lo = mn * m_HeightFactor + m_HeightOffset, hi = mx * m_HeightFactor + m_HeightOffset;
  if (s.sphere) {
    box->minFactor = lo;
    box->maxFactor = hi * box->maxFactor;
  } else {
    box->minFactor = box->maxFactor = 1.0;
  }
  box->min = lo;
  box->max = hi;
  if (GlbBox* p = box->parent) {
    p->min = std::min(p->min, box->min);
    p->max = std::max(p->max, box->max);
    if (s.sphere) {
      p->minFactor = std::min(p->minFactor, box->minFactor);
      p->maxFactor = std::max(p->maxFactor, box->maxFactor);
    }
  }
  const double f = (box->minFactor + box->maxFactor) / 2;
  double* c = box->mesh.m_Centre;
  c[0] = mean[0] * f;
  c[1] = mean[1] * (box->min + box->max) / 2;
  c[2] = mean[2] * f;
  box->centreDistance = vec3::Length(c);
}

// The grid exponent of a newly placed box from the steepness of its block,
// its level, its final value and the quality.
int CGlbEarthModel::GridExponent(GlbBox* box, int index, double side) {
  const tGlbModelState& s = GlbModelState();
  float mn = 0, mx = 0, largest = 0, smallest = 0;
  m_pCache->GetMinMax(index, &mn, &mx, &largest, &smallest);
  const double g = s.sphere ? 0.02453125 / std::ldexp(1.0, box->Level()) : side / 64;
  const double la = std::atan(smallest * m_HeightFactor / g) / kDegToRad;
  const double lb = std::atan(largest * m_HeightFactor / g) / kDegToRad;
  const double diff = lb - la;
  int t = diff >= 175 ? 4 : diff >= 160 ? 3 : diff >= 140 ? 2 : 1;
  const int32_t heights = m_pCache->HeightFlags(index);
  if ((heights & kHeightsSteep) && (std::fabs(lb) > 88 || std::fabs(la) > 88)) t = 4;
  if (box->Level() <= 2) t = std::max(t, 3 - box->Level());
  if (box->finalValue != 0) t = std::min(t + static_cast<int>(s.qOffset), 5);
  if (m_Quality == 50) {
    if (box->finalValue != 0) t += 1;
  } else if (m_Quality == 100) {
    t += 1;
  }
  // On a globe the grid also follows the curve closely enough that the
  // texture lies where its texels belong.
  if (s.sphere) t = std::max(t, CurvedGridExponent(side));
  t = std::min(t, 5);
  if ((heights & kHeightsSteep) && box->parent && box->parent->mesh.m_GridExponent - 1 > t)
    t = static_cast<int>(box->parent->mesh.m_GridExponent) - 1;
  return t;
}

void CGlbEarthModel::GlbInitVerts2(GlbBox* box, int index) {
  const tGlbModelState& s = GlbModelState();
  box->verticesReady = 1;
  const double side = BoxSide(box->Level());
  const int t = GridExponent(box, index, side);
  box->mesh.m_GridExponent = static_cast<float>(t);
  const int n = t == 0 ? 2 : 1 << t;
  std::vector<std::pair<float, float>> uv;
  if (t == 0) {
    uv = {{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.5f}, {0.f, 1.f}, {1.f, 1.f}};
  } else {
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) uv.emplace_back(static_cast<float>(i) / n, static_cast<float>(j) / n);
  }
  const float* grid = m_pCache->GetHeights(index);
  const int quadrant = QuadrantOf(box);
  const double* c = box->mesh.m_Centre;
  const int32_t heights = m_pCache->HeightFlags(index);
  GlbBox* parent = box->Level() >= 1 ? box->parent : nullptr;
  std::vector<GlbFullVertex> target(uv.size()), source(uv.size());
  for (size_t i = 0; i < uv.size(); ++i) {
    const float u = uv[i].first, v = uv[i].second;
    const float sample = grid ? grid[static_cast<int>(v * 31) * 32 + static_cast<int>(u * 31)] : 0.0f;
    const double ratio = sample * m_HeightFactor + m_HeightOffset;
    double p[3];
    if (s.sphere) {
      CornerPosition(box, box->Column() + u, box->Row() + v, ratio, p);
    } else {
      double a[3], b[3];
      CornerPosition(box, box->Column(), box->Row(), ratio, a);
      CornerPosition(box, box->Column() + 1, box->Row() + 1, ratio, b);
      p[0] = a[0] + (b[0] - a[0]) * u;
      p[1] = ratio;
      p[2] = a[2] + (b[2] - a[2]) * v;
    }
    GlbFullVertex& out = target[i];
    out = {static_cast<float>(p[0] - c[0]), static_cast<float>(p[1] - c[1]), static_cast<float>(p[2] - c[2]),
           kGlbVertexColour, u, v, u / 2 + kParentU[quadrant], v / 2 + kParentV[quadrant]};
    source[i] = out;
  }
  // The morph source: where the parent's surface is at each vertex's
  // position in the parent, found for all vertices at once.
  if (parent && !(heights & kHeightsNoMorph)) {
    std::vector<float> at(2 * uv.size()), points(3 * uv.size());
    for (size_t i = 0; i < uv.size(); ++i) at[2 * i] = target[i].pu, at[2 * i + 1] = target[i].pv;
    std::unique_ptr<bool[]> found(new bool[uv.size()]);
    parent->mesh.GetPoints(at.data(), static_cast<int>(uv.size()), 2, points.data(), found.get());
    const double* pc = parent->mesh.m_Centre;
    for (size_t i = 0; i < uv.size(); ++i) {
      if (!found[i]) continue;
      for (int a = 0; a < 3; ++a) (&source[i].x)[a] = static_cast<float>(points[3 * i + a] + pc[a] - c[a]);
    }
  }
  box->mesh.SetData(target.data(), source.data(), static_cast<int>(target.size()),
                    const_cast<unsigned short*>(GlbGridIndices(t)), GlbGridTriangles(t));
  // The skirt hangs 1/8192 of the box's side into the ground: a hundred
  // times the rounding it covers (some 1e-6 of the side), and shallow
  // enough to stay out of sight where a terrain hole opens the ground.
  double a[3], b[3], down[3];
  CornerPosition(box, box->Column(), box->Row(), 1.0, a);
  CornerPosition(box, box->Column() + 1, box->Row(), 1.0, b);
  const double across[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double depth = vec3::Length(across) / 8192;
  const double centre = vec3::Length(c);
  for (int k = 0; k < 3; ++k) down[k] = s.sphere ? (centre > 0 ? -c[k] / centre * depth : 0.0) : (k == 1 ? -depth : 0.0);
  box->mesh.SetSkirt(down);
  box->mesh.m_AppliedMorph = kForceMorph;
}

void CGlbEarthModel::BuildGlbHash(GlbBox* box, int) {
  tGlbModelState& s = GlbModelState();
  if (!box) return;
  if (box->Level() < 0 || !box->drawMark) {
    box->mesh.m_Fade = 1.0f;
    for (int k = 0; k < 4; ++k) BuildGlbHash(box->sons[k], k);
    return;
  }
  const int M = s.maxLevels, level = box->Level();
  if (box->detail < -1.0) {
    const double nearest = box->mesh.GetFrontClip(s.position[0], s.position[1], s.position[2]);
    if (nearest < -m_FrontClip) m_FrontClip = static_cast<float>(-nearest);
  }
  s.countImagine += std::max(0, M - SaturateCast<int>(box->detail) - level);
  s.countNotImagine += 1;
  const float morph = (static_cast<float>(M) - static_cast<float>(box->detail) - level + 1 - 0.5f) * 1.2f + 0.5f;
  box->mesh.m_Morph = std::clamp(morph, 0.0f, 1.0f);
  box->mesh.Morph(0);
  if (m_VideoList) {
    ProjectVideo(box);
  } else {
    box->videoMask = 0;
  }
  s.hash.Insert(box);
  box->next = s.renderList[level];
  s.renderList[level] = box;
  m_pCache->GetTextureBlock(box->Column() * 64, box->Row() * 64, M - level, 0, m_RequestMode);
  if (level >= 1 && CRectMesh::m_Device && CRectMesh::m_Device->IsMorph())
    m_pCache->GetTextureBlock(box->Column() * 32, box->Row() * 32, M - level + 1, 0, m_RequestMode);
  if (s.fadeIn) {
    box->mesh.m_Fade += s.deltaAge;
  } else {
    box->mesh.m_Fade = 1.0f;
  }
}

// Marks the video objects whose frames cover the box; the first one is
// projected on the box's vertices.
void CGlbEarthModel::ProjectVideo(GlbBox* box) {
  tGlbModelState& s = GlbModelState();
  box->videoMask = 0;
  box->mesh.m_VideoId = -1;
  void* cursor = nullptr;
  for (void* e = m_VideoList->GetFirstElement(&cursor); e; e = m_VideoList->GetNextElement(&cursor)) {
    IGlbVideoObject* video = static_cast<IGlbVideoObject*>(e);
    const int id = video->GetID();
    if (id < 0 || id > 31 || !video->IsActive() || !video->CoversBox(box)) continue;
    box->videoMask |= 1u << id;
    s.videoHash[id] = video;
    if (box->mesh.m_VideoId != -1) continue;
    box->mesh.m_VideoId = id;
    CRectMesh& mesh = box->mesh;
    mesh.m_VideoCoords.resize(2 * static_cast<size_t>(mesh.m_VertexCount));
    for (int i = 0; i < mesh.m_VertexCount; ++i) {
      const float* p = mesh.VertexPosition(i);
      video->ProjectVertex(p[0] + mesh.m_Centre[0], p[1] + mesh.m_Centre[1], p[2] + mesh.m_Centre[2],
                           &mesh.m_VideoCoords[2 * i], &mesh.m_VideoCoords[2 * i + 1]);
    }
  }
}
