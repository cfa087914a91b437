/*
 * Builds an extruded building as one vertex and triangle list and hands it to the mesh base.
 * LoadBuildingMesh centres the points, settles the outline's direction and lays out h roof
 * vertices followed by four per wall, then shades the faces and maps the textured ones before
 * Initialize takes the arrays. The shading and mapping methods find a face's vertices through
 * m_nSides and that layout, so both must be in place before they run, and a change of vertex order
 * has to be made in all of them together. LoadBuildingBuilder wraps this with a parser from the
 * registry.
 */
#include "engine/models/building/BuildingParser.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geo/GeoSystem.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/objects/primitive/Primitive.h"

namespace {

// k counts vertices, not doubles: with four sides, wall 0 starts at vertex 4, which is double 12.
const double* Vec(const double* v, int k) { return v + 3 * size_t(k); }

void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// (p - q) × (p - r)
void EdgeCross(const double* p, const double* q, const double* r, double* out) {
  const double u[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const double v[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  Cross(u, v, out);
}

// Truncates, so 0.5 gives 127. The negated test also sends a NaN to 0, and both range ends are
// caught before the cast, which is undefined for values a byte cannot hold.
uint8_t Byte(double v) {
  const double x = v * 255;
  if (!(x > 0)) return 0;
  return x >= 255 ? 255 : uint8_t(x);
}

}  // namespace

CBuildingParser::CBuildingParser(CLomixTypesManager* registry, tParserServicesSource services)
    : CMeshParser(nullptr, registry), m_services(std::move(services)) {}

CBuildingParser::~CBuildingParser() { DestroyBuildingParser(); }

void CBuildingParser::DestroyBuildingParser() {
  FreeMaterials();
  m_nMaterials = 0;
}

double CBuildingParser::ShadeFactor(const double* n, const tParserServices& world) {
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Also true for a NaN length, so a degenerate face gets the neutral 0.7 instead of a division by
  // zero.
  if (!(len > 0)) return 0.7;
  const double* L = world.hasLight ? world.lightDir : nullptr;
  const double dot = L ? n[0] * L[0] + n[1] * L[1] + n[2] * L[2] : 0.0;
  // Only the normal is divided by its length; the light is used as given. With a unit light the
  // factor runs from 0.4 (facing away) to 1.0 (facing it).
  return 0.7 + 0.3 * dot / len;
}

void CBuildingParser::ShadeWall(const double* v, int face, unsigned char& r, unsigned char& g,
                                unsigned char& b) const {
  const int h = m_nSides;
  double n[3] = {0, 0, 0};
  if (face < h) {
    // The walls run round the outline in the direction of negative turn
    // (the build reverses an outline of positive turn), and for that
    // direction (A - B) × (A - D) points out of the building, as the
    // extruded building's walls do: a wall facing the light is lit whichever
    // way the caller listed the outline.
    const int w = h + 4 * face;
    EdgeCross(Vec(v, w), Vec(v, w + 1), Vec(v, w + 3), n);  // (A - B) × (A - D)
  } else {
    const stVector* roof = reinterpret_cast<const stVector*>(v);
    for (int t = 0; t + 2 < h; ++t) {
      // The turn s multiplies the cross product so that triples turning opposite ways, as at a
      // concave corner, add up instead of cancelling. The triples are consecutive outline corners,
      // not the roof's drawn triangles.
      const int s = CPrimitive::TriArea(roof, t, t + 1, t + 2, 0);
      double c[3];
      EdgeCross(Vec(v, t + 1), Vec(v, t + 2), Vec(v, t), c);
      for (int k = 0; k < 3; ++k) n[k] += s * c[k];
    }
  }
  const double f = ShadeFactor(n, AskParserServices(m_services));
  r = uint8_t(std::clamp(r * f, 0.0, 255.0));
  g = uint8_t(std::clamp(g * f, 0.0, 255.0));
  b = uint8_t(std::clamp(b * f, 0.0, 255.0));
}

// A negative scale is the size of one texture repeat: width 10 with su = -2.5 gives 4 repeats.
// Zero passes through unchanged, so callers deal with it first.
void CBuildingParser::CalcScale(double& su, double& sv, double& offset, double width, double height) {
  if (su < 0) su = width / -su;
  if (sv < 0) sv = height / -sv;
  offset = 0;
}

int CBuildingParser::SetWallUV(const LomixFaceMaterial* face, double* uv, const double* v, int wall) const {
  const int w = m_nSides + 4 * wall;
  const double *A = Vec(v, w), *B = Vec(v, w + 1), *D = Vec(v, w + 3);
  double su = face->uScale == 0 ? 1 : face->uScale;
  double sv = face->vScale == 0 ? 1 : face->vScale;
  double offset = 0;
  // The width is the horizontal length of the top edge, ignoring any slope, and the height is
  // taken at the A end only.
  CalcScale(su, sv, offset, std::hypot(A[0] - B[0], A[2] - B[2]), A[1] - D[1]);
  double* t = uv + 2 * size_t(w);
  // Pairs in the order A, B, C, D, with v = 0 along the top edge. A wall 10 long and 3 high with
  // scales -2 and -3 gets su = 5, sv = 1, so C is (5, 1).
  const double normal[8] = {0, 0, su, 0, su, sv, 0, sv};
  const double latLong[8] = {su, 0, 0, 0, 0, sv, su, sv};
  const double* pick = AskParserServices(m_services).Globe() ? latLong : normal;
  for (int k = 0; k < 8; ++k) t[k] = pick[k];
  return 1;
}

int CBuildingParser::SetRoofUV(const LomixFaceMaterial* face, double* uv, const double* v, int count) const {
  if (count < 2) return 0;
  // Turns the roof so that its first edge points towards negative u when roofAngle is 0. For an
  // edge along +x the angle is pi, so vertex 0 ends at u = su and vertex 1 at u = 0 on a
  // rectangle.
  const double a = M_PI * face->roofAngle / 180 + M_PI - std::atan2(v[5] - v[2], v[3] - v[0]);
  const double c = std::cos(a), s = std::sin(a);
  std::vector<double> us(static_cast<size_t>(count)), vs(static_cast<size_t>(count));
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  for (int i = 0; i < count; ++i) {
    const double x = v[3 * i], z = v[3 * i + 2];
    us[size_t(i)] = x * c - z * s;
    vs[size_t(i)] = z * c + x * s;
    if (i == 0 || us[size_t(i)] < umin) umin = us[size_t(i)];
    if (i == 0 || us[size_t(i)] > umax) umax = us[size_t(i)];
    if (i == 0 || vs[size_t(i)] < vmin) vmin = vs[size_t(i)];
    if (i == 0 || vs[size_t(i)] > vmax) vmax = vs[size_t(i)];
  }
  double su = face->uScale, sv = face->vScale, offset = 0;
  // Unlike a wall, where 0 means 1, a zero scale here is a failure, found before any coordinate is
  // written.
  if (su == 0 || sv == 0) return 0;
  CalcScale(su, sv, offset, umax - umin, vmax - vmin);
  for (int i = 0; i < count; ++i) {
    uv[2 * i] = umax > umin ? (us[size_t(i)] - umin) / (umax - umin) * su : 0;
    // Measured down from vmax, so v runs against the rotated axis. The range test gives 0 for a
    // roof with no extent instead of dividing by zero.
    uv[2 * i + 1] = vmax > vmin ? (vmax - vs[size_t(i)]) / (vmax - vmin) * sv : 0;
  }
  return 1;
}

bool CBuildingParser::LoadBuildingMesh(int n, const double* points, LomixFaceMaterial* const* faces) {
  DestroyParser();
  // Fewer than three sides make no building (below two the roof's h - 2
  // triangles are a negative count), and an odd count leaves a top point
  // without the bottom point under it: both are refused, not built from.
  if (n < 6 || n % 2 != 0 || !points || !faces) return false;
  const int h = n / 2;
  for (int f = 0; f <= h; ++f)
    if (!faces[f]) return false;
  // Set before the face loop because ShadeWall and SetWallUV compute vertex offsets from it.
  m_nSides = h;
  m_nShading = 1;
  // The mean of the bottom points alone, so heights are relative to the base: a base at 10 and a
  // top at 30 put the roof at y = 20.
  double c[3] = {0, 0, 0};
  for (int i = h; i < n; ++i)
    for (int k = 0; k < 3; ++k) c[k] += points[3 * i + k] / h;

  // Winding and, for a concave outline, the ear-clipping triangles.
  CPrimitive top(h, points, 1);
  const int winding = top.TriPoly(h, 0);
  top.CheckConvex(0);
  // Maps a side to its starting outline point. For four reversed sides the starts are 1, 0, 3, 2;
  // the + 1 makes side 0 join points 0 and 1 in either direction, so the roof texture's angle is
  // measured from the same edge.
  auto o = [&](int j) { return winding == 1 ? (h - j + 1) % h : j; };
  auto next = [&](int j) { return winding == 1 ? (h + o(j) - 1) % h : (j + 1) % h; };
  // Outline point to roof slot, needed because the triangle list numbers the caller's points. The
  // reversal is its own inverse, hence the same formula as o.
  auto roofOf = [&](int k) { return winding == 1 ? (h - k + 1) % h : k; };
  // The caller's wall (from outline point i to i + 1) that side j joins:
  // reversed sides are the caller's walls in reverse order, so each face's
  // material stays on the wall the caller gave it to.
  auto wallOf = [&](int j) { return winding == 1 ? (h - j) % h : j; };

  // Walls do not share vertices with the roof or each other, since a corner needs different
  // texture coordinates on each face.
  std::vector<double> vertices(3 * 5 * size_t(h));
  auto put = [&](int slot, const double* P) {
    double* out = &vertices[3 * size_t(slot)];
    out[0] = CGeoSystem::SignedDistance(P[0], c[2], c[0], c[2]);
    out[1] = P[1] - c[1];
    out[2] = CGeoSystem::SignedDistance(c[0], P[2], c[0], c[2]);
  };
  for (int j = 0; j < h; ++j) {
    put(j, points + 3 * o(j));
    const int w = h + 4 * j;
    put(w, points + 3 * o(j));
    put(w + 1, points + 3 * next(j));
    put(w + 2, points + 3 * (h + next(j)));
    put(w + 3, points + 3 * (h + o(j)));
  }

  std::vector<uint16_t> indices;
  std::vector<int> materialOf;
  // Three indices for each of h - 2 roof triangles and six per wall: 30 for four sides.
  indices.reserve(9 * size_t(h) - 6);
  if (top.m_nTriangles > 0 && top.m_pTriangles) {
    for (int t = 0; t < top.m_nTriangles && t < h - 2; ++t)
      for (int k = 0; k < 3; ++k) indices.push_back(uint16_t(roofOf(top.m_pTriangles[3 * t + k])));
    while (indices.size() < 3 * size_t(h - 2)) indices.insert(indices.end(), indices.end() - 3, indices.end());
  } else {
    // The fan needs no mapping through roofOf: it numbers roof slots directly, which already
    // follow the outline.
    for (int t = 0; t < h - 2; ++t) indices.insert(indices.end(), {0, uint16_t(t + 1), uint16_t(t + 2)});
  }
  // One entry per triangle in index order, roof first, so this must stay in step with the indices.
  // Material h is the roof's.
  materialOf.assign(size_t(h - 2), h);
  for (int j = 0; j < h; ++j) {
    const uint16_t w = uint16_t(h + 4 * j);
    // The quad is split along B to D, into A, D, B and B, D, C.
    indices.insert(indices.end(), {w, uint16_t(w + 3), uint16_t(w + 1), uint16_t(w + 1), uint16_t(w + 3), uint16_t(w + 2)});
    materialOf.push_back(j);
    materialOf.push_back(j);
  }

  std::vector<_LomixMaterial> materials(size_t(h) + 1);
  std::vector<double> uvs(2 * 5 * size_t(h), 0.0);
  for (int f = 0; f <= h; ++f) {
    const LomixFaceMaterial* in = faces[f < h ? wallOf(f) : h];
    _LomixMaterial& m = materials[size_t(f)];
    m.red = Byte(in->red);
    m.green = Byte(in->green);
    m.blue = Byte(in->blue);
    m.alpha = Byte(in->alpha);
    m.textureName = in->texture && *in->texture ? in->texture : nullptr;  // copied by Initialize
    ShadeWall(vertices.data(), f, m.red, m.green, m.blue);
    // Untextured faces keep zero coordinates, so an untextured roof with a scale of 0 still
    // builds.
    if (!m.textureName) continue;
    if (f < h) {
      SetWallUV(in, uvs.data(), vertices.data(), f);
    } else if (!SetRoofUV(in, uvs.data(), vertices.data(), h)) {
      m_LoadError = "roof texture scale of 0";
      // Leaves before Initialize, so none of these arrays reach the base.
      return false;
    }
  }
  Initialize(5 * h, vertices.data(), int(indices.size()), indices.data(), uvs.data(), h + 1, materialOf.data(),
             materials.data());
  // Gives back the offset that put took out of every vertex.
  std::copy(c, c + 3, m_dPosition);
  LoadTextures();
  SortTextures();
  return true;
}

int CBuildingParser::SetMesh(CMesh* mesh) {
  const int result = CMeshParser::SetMesh(mesh);
  if (mesh) mesh->m_nKind = kPrimBuildingMesh;
  return result;
}

CBuildingParser* LoadBuildingBuilder(CLomixTypesManager* registry, int n, const double* points,
                                     LomixFaceMaterial* const* faces) {
  if (!registry) return nullptr;
  auto* parser = dynamic_cast<CBuildingParser*>(registry->CreateType(LOADABLE_MODEL));
  if (!parser) return nullptr;
  if (!parser->LoadBuildingMesh(n, points, faces)) {
    // The engine gets this general message for refused input and a bad roof scale alike; the
    // parser's m_LoadError is not passed on.
    SetLomixD3DError(LOMIX_ERR_MODEL_NOT_LOADED, "Failed to load building.\n");
    registry->Release(parser);
    return nullptr;
  }
  return parser;
}
