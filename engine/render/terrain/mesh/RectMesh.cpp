// Building and morphing a box mesh. Connect is in RectMeshConnect.cpp,
// GetPoint and GetFrontClip in RectMeshQuery.cpp.
#include "engine/render/terrain/mesh/RectMesh.h"

#include <algorithm>
#include <cstring>

#include "engine/render/terrain/mesh/GlbDevice.h"

GlbDevice* CRectMesh::m_Device = nullptr;

namespace {

constexpr int kClassTop = 0x1;
constexpr int kClassRight = 0x10;
constexpr int kClassBottom = 0x100;
constexpr int kClassLeft = 0x1000;

// The side bits of a vertex by its texture coordinates; 0 for interior.
int Classify(const GlbFullVertex& v) {
  int c = 0;
  if (v.v <= 0) c |= kClassTop;
  if (v.u >= 1) c |= kClassRight;
  if (v.v >= 1) c |= kClassBottom;
  if (v.u <= 0) c |= kClassLeft;
  return c;
}

bool OnSide(int cls, int side) { return ((cls >> (4 * side)) & 1) != 0; }

// The coordinate of a vertex along a side: u on top and bottom, v on the
// right and left.
float SideCoord(const GlbFullVertex& v, int side) { return (side & 1) ? v.v : v.u; }

// Scratch space shared by every SetData, grown to the largest mesh seen.
struct Scratch {
  std::vector<int> cls;
  std::vector<int> renumber;
  std::vector<unsigned char> apex;
  std::vector<unsigned char> interiorTriangle;  // per input triangle
  std::vector<unsigned short> inner;
  std::vector<CRectMesh::tSideEntry> side[4];
};

Scratch& TheScratch() {
  static Scratch s;
  return s;
}

int CompareCoord(const void* a, const void* b, bool ascending) {
  const float ca = static_cast<const CRectMesh::tSideEntry*>(a)->coord;
  const float cb = static_cast<const CRectMesh::tSideEntry*>(b)->coord;
  const int order = (ca < cb) ? -1 : (ca > cb ? 1 : 0);
  return ascending ? order : -order;
}

}  // namespace

// The steps of SetData, each on the shared scratch.
struct RectMeshBuild {
  // Classes of every target vertex into the scratch, no vertex an apex yet.
  // Returns the count of interior vertices.
  static int Classify(const GlbFullVertex* target, Scratch& sc, int count) {
    if (sc.cls.size() < static_cast<size_t>(count)) {
      sc.cls.resize(count);
      sc.renumber.resize(count);
      sc.apex.resize(count);
    }
    std::memset(sc.apex.data(), 0, static_cast<size_t>(count));
    for (auto& side : sc.side) side.clear();
    int interior = 0;
    for (int i = 0; i < count; ++i) {
      sc.cls[i] = ::Classify(target[i]);
      interior += sc.cls[i] == 0;
    }
    return interior;
  }

  // Adds the side entry of triangle (a, b, c) for side s, whose nibble of
  // the summed classes is at least 2. A triangle with all three vertices on
  // the side has no area and gets no entry.
  static void AddSideEntry(const GlbFullVertex* target, Scratch& sc, int side, const unsigned short* tri) {
    int on[3], n = 0, apex = -1;
    for (int i = 0; i < 3; ++i) {
      if (OnSide(sc.cls[tri[i]], side)) {
        on[n++] = tri[i];
      } else {
        apex = tri[i];
      }
    }
    if (n != 2) return;
    const float c0 = SideCoord(target[on[0]], side);
    const float c1 = SideCoord(target[on[1]], side);
    // Clockwise around the box: smaller coordinate first on top and right.
    const bool firstIs0 = (side < 2) ? (c0 < c1) : (c0 > c1);
    const int first = firstIs0 ? on[0] : on[1];
    sc.side[side].push_back({first, apex, SideCoord(target[first], side)});
    sc.apex[apex] = 1;
  }

  // Sorts each side clockwise and closes it with the first entry of the next
  // side clockwise, then turns the bottom and left lists around so that every
  // list runs in increasing coordinate.
  static void SortSides(const GlbFullVertex* target, Scratch& sc) {
    // The orderings of CompareE0 to CompareE3, inlined.
    for (int s = 0; s < 4; ++s) {
      std::vector<CRectMesh::tSideEntry>& e = sc.side[s];
      if (s < 2) {
        std::sort(e.begin(), e.end(), [](const auto& x, const auto& y) { return x.coord < y.coord; });
      } else {
        std::sort(e.begin(), e.end(), [](const auto& x, const auto& y) { return x.coord > y.coord; });
      }
    }
    CRectMesh::tSideEntry closing[4];
    bool closed[4];
    for (int s = 0; s < 4; ++s) {
      const std::vector<CRectMesh::tSideEntry>& next = sc.side[(s + 1) % 4];
      closed[s] = !next.empty();
      if (closed[s]) closing[s] = {next[0].vertex, next[0].apex, SideCoord(target[next[0].vertex], s)};
    }
    for (int s = 0; s < 4; ++s) {
      // A side without a closing corner cannot be walked: it is dropped.
      if (!closed[s]) sc.side[s].clear();
      if (!sc.side[s].empty()) sc.side[s].push_back(closing[s]);
    }
    Reverse(sc.side[kRectSideBottom]);
    Reverse(sc.side[kRectSideLeft]);
  }

  // Back to front; each entry takes the apex of the entry that follows it in
  // the new order, the last keeps its own.
  static void Reverse(std::vector<CRectMesh::tSideEntry>& e) {
    const size_t n = e.size();
    if (n < 2) return;
    const int32_t lastApex = e[0].apex;
    for (size_t i = 0; i < n / 2; ++i) std::swap(e[i], e[n - 1 - i]);
    for (size_t i = 0; i + 1 < n; ++i) e[i].apex = e[i + 1].apex;
    e[n - 1].apex = lastApex;
  }

  // Interior vertices that are no apex first in input order, then the apexes
  // counting down from the interior count, then the side vertices counting
  // down from the vertex count. Returns the first apex number.
  static int Renumber(Scratch& sc, int count, int interior) {
    int nextInner = 0, nextApex = interior - 1, nextSide = count - 1;
    for (int i = 0; i < count; ++i) {
      if (sc.cls[i] != 0) {
        sc.renumber[i] = nextSide--;
      } else if (sc.apex[i]) {
        sc.renumber[i] = nextApex--;
      } else {
        sc.renumber[i] = nextInner++;
      }
    }
    return nextApex + 1;
  }
};

CRectMesh::CRectMesh() = default;

CRectMesh::~CRectMesh() { Free(); }

void CRectMesh::Free() {
  Clear();
  for (auto& s : m_Side) std::vector<tSideEntry>().swap(s);
  std::vector<unsigned char>().swap(m_Vertices);
  std::vector<GlbSmallVertex>().swap(m_MorphSource);
  std::vector<GlbSmallVertex>().swap(m_MorphTarget);
  std::vector<unsigned short>().swap(m_Indices);
  std::vector<float>().swap(m_VideoCoords);
}

// Empties the mesh but keeps the buffers and their sizes, so that a rebuild
// of a box of the same grid allocates and clears nothing. The counts say how
// much of each buffer is in use.
void CRectMesh::Clear() {
  for (int s = 0; s < 4; ++s) {
    m_Side[s].clear();
    m_SideCount[s] = 0;
  }
  std::vector<float>().swap(m_VideoCoords);
  m_InnerTriangles = m_InnerVertices = m_FirstApex = m_SideTriangleCount = m_VertexCount = 0;
  m_SkirtTriangles = 0;
  m_VertexSize = m_UVOffset = 0;
}

int CRectMesh::SetData(GlbFullVertex* target, GlbFullVertex* source, int count, unsigned short* indices,
                       int triangles) {
  Clear();
  for (int32_t& state : m_SideState) state = -1;
  GlbDevice* device = m_Device;
  if (!device || count < 0 || count > 65536 || triangles < 0) return -1;
  Scratch& sc = TheScratch();
  const int interior = RectMeshBuild::Classify(target, sc, count);
  // Side triangles first: their apexes decide the numbering.
  const int* cls = sc.cls.data();
  if (sc.interiorTriangle.size() < static_cast<size_t>(triangles)) sc.interiorTriangle.resize(triangles);
  unsigned char* interiorTriangle = sc.interiorTriangle.data();
  for (int t = 0; t < triangles; ++t) {
    const unsigned short* tri = indices + 3 * t;
    interiorTriangle[t] = 0;
    if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
    const int sum = cls[tri[0]] + cls[tri[1]] + cls[tri[2]];
    // A side's nibble is at most 3, so it reaches 2 exactly when its bit 1 is set.
    interiorTriangle[t] = (sum & 0x2222) == 0;
    if (interiorTriangle[t]) continue;
    for (int s = 0; s < 4; ++s) {
      if ((sum >> (4 * s)) & 0x2) RectMeshBuild::AddSideEntry(target, sc, s, tri);
    }
  }
  RectMeshBuild::SortSides(target, sc);
  m_FirstApex = RectMeshBuild::Renumber(sc, count, interior);
  const int* renumber = sc.renumber.data();
  // Interior triangles reversed and renumbered; a triangle can be a side
  // triangle of two sides at most, so twice the input is room for all.
  const size_t room = 6 * static_cast<size_t>(triangles);
  if (m_Indices.size() < room) m_Indices.resize(room);
  unsigned short* out = m_Indices.data();
  int inner = 0;
  for (int t = 0; t < triangles; ++t) {
    if (!interiorTriangle[t]) continue;
    const unsigned short* tri = indices + 3 * t;
    unsigned short* o = out + 3 * inner++;
    o[0] = static_cast<unsigned short>(renumber[tri[2]]);
    o[1] = static_cast<unsigned short>(renumber[tri[1]]);
    o[2] = static_cast<unsigned short>(renumber[tri[0]]);
  }
  m_InnerTriangles = inner;
  unsigned short* side = out + 3 * inner;
  for (int s = 0; s < 4; ++s) side = FillSide(s, &sc, side);
  m_VertexSize = device->GetVertexSize();
  m_UVOffset = device->GetUVOffset();
  WriteVertices(device, target, source, count, renumber);
  m_InnerVertices = interior;
  m_VertexCount = count;
  return 0;
}

// Side s's list from the scratch, renumbered, and its triangles written at
// out. Returns the end of the written triangles.
unsigned short* CRectMesh::FillSide(int s, const void* scratch, unsigned short* out) {
  const Scratch& sc = *static_cast<const Scratch*>(scratch);
  const int* renumber = sc.renumber.data();
  std::vector<tSideEntry>& list = m_Side[s];
  list.assign(sc.side[s].begin(), sc.side[s].end());
  for (tSideEntry& e : list) {
    e.vertex = renumber[e.vertex];
    e.apex = renumber[e.apex];
  }
  m_SideCount[s] = list.empty() ? 0 : static_cast<int32_t>(list.size() - 1);
  for (int j = 0; j < m_SideCount[s]; ++j, out += 3) {
    const auto apex = static_cast<unsigned short>(list[j].apex);
    const auto v0 = static_cast<unsigned short>(list[j].vertex);
    const auto v1 = static_cast<unsigned short>(list[j + 1].vertex);
    if (s < 2) {
      out[0] = apex, out[1] = v1, out[2] = v0;
    } else {
      out[0] = v0, out[1] = v1, out[2] = apex;
    }
  }
  m_SideTriangleCount += m_SideCount[s];
  return out;
}

// Every vertex in its new place: the drawable one through the device, and
// the two morph ends.
void CRectMesh::WriteVertices(GlbDevice* device, const GlbFullVertex* target, const GlbFullVertex* source, int count,
                              const int* renumber) {
  const size_t bytes = static_cast<size_t>(m_VertexSize) * (count + m_ExtraVertices);
  if (m_Vertices.size() < bytes) m_Vertices.resize(bytes);
  if (m_MorphSource.size() < static_cast<size_t>(count)) {
    m_MorphSource.resize(count);
    m_MorphTarget.resize(count);
  }
  unsigned char* buffer = m_Vertices.data();
  GlbSmallVertex* from = m_MorphSource.data();
  GlbSmallVertex* to = m_MorphTarget.data();
  for (int i = 0; i < count; ++i) {
    const int at = renumber[i];
    device->SetData(buffer + static_cast<size_t>(at) * m_VertexSize, const_cast<GlbFullVertex*>(&target[i]));
    const GlbFullVertex& s = source[i];
    const GlbFullVertex& t = target[i];
    from[at] = {s.x, s.y, s.z, s.u, s.v};
    to[at] = {t.x, t.y, t.z, t.u, t.v};
  }
}

void CRectMesh::SetSkirt(const double down[3]) {
  m_SkirtTriangles = 0;
  for (int k = 0; k < 3; ++k) m_SkirtDown[k] = static_cast<float>(down[k]);
  size_t skirtVertices = 0, segments = 0;
  for (int s = 0; s < 4; ++s) {
    if (m_SideCount[s] <= 0) continue;
    skirtVertices += static_cast<size_t>(m_SideCount[s]) + 1;
    segments += static_cast<size_t>(m_SideCount[s]);
  }
  if (segments == 0 || m_VertexCount + skirtVertices > 65536) return;
  const size_t bytes = static_cast<size_t>(m_VertexSize) * (m_VertexCount + skirtVertices);
  if (m_Vertices.size() < bytes) m_Vertices.resize(bytes);
  const size_t first = 3 * static_cast<size_t>(m_InnerTriangles + m_SideTriangleCount);
  // Each segment is a quad drawn from both faces: the gap it fills may be
  // seen from either box's side.
  if (m_Indices.size() < first + 12 * segments) m_Indices.resize(first + 12 * segments);
  unsigned short* out = m_Indices.data() + first;
  int skirt = m_VertexCount;
  for (int s = 0; s < 4; ++s) {
    if (m_SideCount[s] <= 0) continue;
    for (int j = 0; j < m_SideCount[s]; ++j, out += 12) {
      const auto v0 = static_cast<unsigned short>(m_Side[s][j].vertex);
      const auto v1 = static_cast<unsigned short>(m_Side[s][j + 1].vertex);
      const auto k0 = static_cast<unsigned short>(skirt + j), k1 = static_cast<unsigned short>(skirt + j + 1);
      const unsigned short quad[12] = {v0, v1, k1, v0, k1, k0, k1, v1, v0, k0, k1, v0};
      std::copy(quad, quad + 12, out);
    }
    skirt += m_SideCount[s] + 1;
  }
  m_SkirtTriangles = static_cast<int32_t>(4 * segments);
  HangSkirt();
}

void CRectMesh::HangSkirt() {
  if (m_SkirtTriangles == 0) return;
  const size_t stride = static_cast<size_t>(m_VertexSize);
  int skirt = m_VertexCount;
  for (int s = 0; s < 4; ++s) {
    if (m_SideCount[s] <= 0) continue;
    for (int j = 0; j <= m_SideCount[s]; ++j, ++skirt) {
      unsigned char* to = &m_Vertices[stride * static_cast<size_t>(skirt)];
      std::memcpy(to, &m_Vertices[stride * static_cast<size_t>(m_Side[s][j].vertex)], stride);
      float* p = reinterpret_cast<float*>(to);
      for (int k = 0; k < 3; ++k) p[k] += m_SkirtDown[k];
    }
  }
}

// Stitching moves side vertices in the drawable buffer only. Were they kept
// until the morph value changes, the next frame's joins would start from the
// neighbours' joined positions, and a shared corner would end up depending
// on which of its boxes had been joined before (a box rebuilt later joins
// its fresh corner with its neighbour's already averaged one). Writing the
// side vertices again on every call makes each frame's stitching start from
// the boxes' own surfaces, so its result depends on the frame's boxes only.
int CRectMesh::Morph(float) {
  const bool changed = m_Morph != m_AppliedMorph;
  MorphVertices(changed ? 0 : m_InnerVertices, m_Morph);
  m_AppliedMorph = m_Morph;
  return 0;
}

// Vertices first to the end of the buffer get the blend at morph m.
void CRectMesh::MorphVertices(int first, float m) {
  // A mesh built through another device layout (the device changed since)
  // is morphed with its own stride, positions written directly.
  GlbDevice* device = m_Device;
  const bool viaDevice = device && device->GetVertexSize() == m_VertexSize;
  for (int i = first; i < m_VertexCount; ++i) {
    GlbSmallVertex* from = &m_MorphSource[i];
    GlbSmallVertex* to = &m_MorphTarget[i];
    if (viaDevice) {
      device->Morph(&m_Vertices[static_cast<size_t>(i) * m_VertexSize], from, to, m);
    } else {
      float* p = VertexPosition(i);
      p[0] = from->x + (to->x - from->x) * m;
      p[1] = from->y + (to->y - from->y) * m;
      p[2] = from->z + (to->z - from->z) * m;
    }
  }
}

void CRectMesh::DrawIn(void*) {
  for (int t = 0; t < m_InnerTriangles; ++t) DrawTriangle(nullptr, m_Indices[3 * t], m_Indices[3 * t + 1], m_Indices[3 * t + 2]);
}

void CRectMesh::DrawOut(void*) {
  for (int s = 0; s < 4; ++s) DrawRectEdge(nullptr, s);
}

void CRectMesh::DrawRectEdge(void*, int side) {
  if (side < 0 || side > 3) return;
  for (int j = 0; j < m_SideCount[side]; ++j) {
    DrawTriangle(nullptr, m_Side[side][j].apex, m_Side[side][j + 1].vertex, m_Side[side][j].vertex);
  }
}

void CRectMesh::DrawTriangle(void*, int, int, int) {}

bool CRectMesh::insidetri(float px, float py, float ax, float ay, float bx, float by, float cx, float cy, float& s,
                          float& t) {
  const float d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (d == 0) return false;
  t = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / d;
  s = ((cy - ay) * (px - ax) - (cx - ax) * (py - ay)) / d;
  return s >= 0 && t >= 0 && s + t <= 1.000001f;
}

int CRectMesh::CompareE0(const void* a, const void* b) { return CompareCoord(a, b, true); }
int CRectMesh::CompareE1(const void* a, const void* b) { return CompareCoord(a, b, true); }
int CRectMesh::CompareE2(const void* a, const void* b) { return CompareCoord(a, b, false); }
int CRectMesh::CompareE3(const void* a, const void* b) { return CompareCoord(a, b, false); }
