/*
 * Turns the bytes of an OpenFlight file into the vertex, index and material arrays of the mesh
 * parser base. LoadPath reads the file and ParseBytes runs one Parse over it, which walks the
 * record list twice. The first walk checks limits and collects vertex offsets and textures; the
 * second applies matrices, triangulates and fills the arrays. Both walks track levels and
 * visibility in the same way, so the second can rely on what the first refused. Materials are kept
 * in a fixed order: palette textures, then shaded colours, then one grey default if a face needs
 * it.
 */
#include "engine/models/readers/flt/FLTParser.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/geometry/EarClip.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/flt/FLTRecords.h"

namespace {

using flt::F32;
using flt::F64;
using flt::U16;
using flt::U32;

// Faces naming no texture of the palette take the default material; its
// place at the end of the list is fixed once the colour materials are made.
constexpr int32_t kDefaultMaterial = -2;
// Stands for a face without a texture. Its colour depends on the normal of its first triangle, so
// the choice waits until the outline is triangulated.
constexpr int32_t kNeedsColour = -1;

using tMatrix = std::array<double, 16>;

tMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// a × b, row by row.
tMatrix Multiply(const tMatrix& a, const tMatrix& b) {
  // Must start at zero, because the loops below add into it.
  tMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
  return r;
}

// Corners 0 1 2 3 give (0, 1, 2) and (3, 0, 2), both with the winding of the outline. The first
// triangle is made of the first three corners.
void Fan(const std::vector<uint32_t>& c, std::vector<std::array<uint32_t, 3>>* out) {
  if (c.size() < 3) return;
  out->push_back({c[0], c[1], c[2]});
  for (size_t i = 3; i < c.size(); ++i) out->push_back({c[i], c[0], c[i - 1]});
}

// Triangulates a polygon given by vertex numbers and their positions (file
// axes, after the matrix): fans for 3 or 4 corners and convex polygons, ear
// clipping in the polygon's main plane otherwise.
void Triangulate(const std::vector<uint32_t>& corners, const std::vector<std::array<double, 3>>& pos,
                 std::vector<std::array<uint32_t, 3>>* out) {
  const size_t n = corners.size();
  if (n < 3) return;
  if (n <= 4) return Fan(corners, out);
  const std::vector<dPoint2D> p =
      FlattenToPlane(int(n), [&pos](int i) { return pos[size_t(i)].data(); }, eFlattenRule::kByExtent);
  if (p.empty()) return;
  // The sign of the turn at corner i; adding n - 1 instead of subtracting 1 keeps the unsigned
  // index from wrapping at i = 0.
  auto turnAt = [&](size_t i) { return direction_of_triangle2D(p[(i + n - 1) % n], p[i], p[(i + 1) % n]); };
  size_t extreme[4] = {0, 0, 0, 0};  // smallest x, smallest y, largest y, largest x
  for (size_t i = 1; i < n; ++i) {
    if (p[i].x < p[extreme[0]].x) extreme[0] = i;
    if (p[i].y < p[extreme[1]].y) extreme[1] = i;
    if (p[i].y > p[extreme[2]].y) extreme[2] = i;
    if (p[i].x > p[extreme[3]].x) extreme[3] = i;
  }
  // A corner at an extreme of x or y lies on the convex hull, so it turns the way the whole
  // outline runs even when other corners are reflex. Four votes are taken because an extreme
  // corner may lie on a straight edge and give 0; a tie yields no triangles.
  int plus = 0, minus = 0;
  for (size_t e : extreme) {
    const int t = turnAt(e);
    plus += t > 0;
    minus += t < 0;
  }
  const int orientation = minus > plus ? -1 : (minus == plus ? 0 : 1);
  if (orientation == 0) return;
  bool convex = true;
  for (size_t i = 0; i < n && convex; ++i) {
    const int t = direction_of_triangle2D(p[i], p[(i + 1) % n], p[(i + 2) % n]);
    convex = t == 0 || t == orientation;
  }
  if (convex) return Fan(corners, out);

  // Ear clipping without repeated corners nor a closing one; the start
  // follows its corner after a cut; on giving up the triangles cut so far
  // stay.
  tEarClipOptions options;
  options.step = orientation;
  options.duplicates = eEarDuplicates::kRepeatsAndClosing;
  options.giveUp = eEarGiveUp::kWrongTurnsInARow;
  options.onWrongTurns = eEarOnGiveUp::kKeepPartial;
  options.onRejections = eEarOnGiveUp::kKeepPartial;
  options.afterCut = eEarAfterCut::kFollowCorner;
  std::vector<int> tris;
  ClipEars(p.data(), int(n), orientation, options, &tris);
  // The clipper answers positions within the outline; they are mapped back to vertex numbers here.
  for (size_t t = 0; t + 2 < tris.size(); t += 3)
    out->push_back({corners[size_t(tris[t])], corners[size_t(tris[t + 1])], corners[size_t(tris[t + 2])]});
}

// The copy is made with new[] and includes the closing zero; it goes into a material's
// textureName.
char* CopyName(const std::string& s) {
  char* copy = new char[s.size() + 1];
  std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

// The texture name a material gets: unchanged with a root; else the folder,
// "/", the directory part only when it begins with ".", then the file name.
std::string MaterialTextureName(const std::string& folder, const std::string& name) {
  // With folder "m", "tex/a.rgb" becomes "m/a.rgb" and "../tex/a.rgb" becomes "m/../tex/a.rgb".
  // The folder comes without a closing separator, which Build strips.
  if (!name.empty() && name[0] == '/') return name;
  const size_t sep = name.find_last_of("/\\");
  const std::string dir = sep == std::string::npos ? "" : name.substr(0, sep + 1);
  const std::string file = sep == std::string::npos ? name : name.substr(sep + 1);
  return folder + "/" + (!dir.empty() && dir[0] == '.' ? dir : "") + file;
}

}  // namespace

// One parse of one file held in memory.
class CFLTParser::Parse {
 public:
  // The bytes are borrowed, not copied: records and vertices are kept as offsets into them, so
  // they must outlive the parse.
  Parse(CFLTParser& p, const unsigned char* b, size_t size)
      : m_p(p), m_b(b), m_size(size), m_world(AskParserServices(p.m_services)) {}

  // The order matters: Count fills the vertex offsets that MakeVertexTable indexes, and Build
  // resolves its vertex lists through that table.
  bool Run() {
    std::string why;
    if (!flt::SplitRecords(m_b, m_size, &m_records, &why)) return Fail(why);
    if (!Count()) return false;
    if (m_vertexAt.empty()) return Fail("no vertex records");
    // Build stores vertex numbers in 16 bits, so numbers 0 to 65535 are the most that fit.
    if (m_vertexAt.size() > size_t(kFltMaxVertices))
      return Fail("more than " + std::to_string(kFltMaxVertices) + " vertex records");
    if (m_triangles == 0) return Fail("no visible polygon of 3 or more corners");
    MakeVertexTable();
    return Build();
  }

 private:
  bool Fail(const std::string& why) {
    m_p.Fail(why);
    return false;
  }

  // First walk: levels, vertex records, textures and the visible polygons.
  bool Count() {
    flt::Levels levels;
    for (const flt::tRecord& r : m_records) {
      const unsigned char* q = m_b + r.at;
      switch (r.opcode) {
        case flt::kPush:
          if (!levels.Push()) return Fail("nesting deeper than " + std::to_string(kFltMaxLevels) + " levels");
          break;
        case flt::kPop: levels.Pop(); break;
        case flt::kLevelOfDetail: levels.Set(LodVisible(q)); break;
        case flt::kVertexPalette:
          // Vertex lists give their offsets from the first palette record; later ones are passed
          // over.
          if (m_paletteAt == SIZE_MAX) m_paletteAt = r.at;
          break;
        case flt::kTexturePalette: {
          const int32_t pattern = int32_t(U32(q + 204));
          // While patterns arrive as 0, 1, 2 and so on, a face's pattern is directly its material
          // number. A palette of 0, 2 sets the flag at its second entry, and FaceMaterial then
          // searches.
          if (pattern != int32_t(m_patterns.size())) m_outOfOrder = true;
          m_patterns.push_back(pattern);
          // The name field is 200 bytes and may be full, without a closing zero, hence the bounded
          // length.
          m_textureNames.emplace_back(reinterpret_cast<const char*>(q + 4), strnlen(reinterpret_cast<const char*>(q + 4), 200));
          break;
        }
        case flt::kVertexList: {
          // A 4-byte head is followed by one 4-byte offset per corner: a length of 20 means 4
          // corners, and so 2 triangles.
          const size_t n = (r.length - 4) / 4;
          if (!levels.Visible() || n < 3) break;
          // Triangulating a face costs the square of its corners; longer
          // outlines than any modeller writes are refused.
          if (n > size_t(kFltMaxFaceCorners))
            return Fail("a face of " + std::to_string(n) + " corners (at most " +
                        std::to_string(kFltMaxFaceCorners) + ")");
          m_triangles += n - 2;
          break;
        }
        default:
          // A record's place in this list becomes its vertex number. The offsets must stay
          // ascending, since the table's size and the binary search depend on it.
          if (flt::IsVertex(r.opcode)) m_vertexAt.push_back(r.at);
      }
    }
    return true;
  }

  // Judges the node as seen from distance 0: switch-in 500 with switch-out 0 is visible, switch-in
  // 1000 with switch-out 500 is not.
  static bool LodVisible(const unsigned char* q) {
    const double d = 0.0;
    const double in = F64(q + 16), out = F64(q + 24);
    return out <= d && d < in;
  }

  // A direct table from offset / 4 to vertex number when every vertex
  // record lies on a 4-byte step from the palette (as records are written);
  // the sorted offsets are searched otherwise.
  void MakeVertexTable() {
    if (m_paletteAt == SIZE_MAX || m_vertexAt.empty() || m_vertexAt.front() < m_paletteAt) return;
    for (size_t at : m_vertexAt)
      if ((at - m_paletteAt) % 4 != 0) return;
    // With the palette at 1000 and vertices at 1008 and 1048, slots 2 and 12 of 13 are filled and
    // the rest stay -1; a list offset of 8 then finds slot 2.
    m_table.assign((m_vertexAt.back() - m_paletteAt) / 4 + 1, -1);
    for (size_t k = 0; k < m_vertexAt.size(); ++k) m_table[(m_vertexAt[k] - m_paletteAt) / 4] = int32_t(k);
  }

  // The vertex number of the record at the offset from the vertex palette,
  // -1 when no vertex record starts there.
  int VertexAt(uint32_t offset) const {
    if (m_paletteAt == SIZE_MAX) return -1;
    if (!m_table.empty()) return offset % 4 == 0 && offset / 4 < m_table.size() ? m_table[offset / 4] : -1;
    const size_t at = m_paletteAt + offset;
    auto it = std::lower_bound(m_vertexAt.begin(), m_vertexAt.end(), at);
    if (it == m_vertexAt.end() || *it != at) return -1;
    return int(it - m_vertexAt.begin());
  }

  // The result indexes m_Materials directly, because Build adds one material per palette entry, in
  // palette order, before any face is read.
  int32_t FaceMaterial(const unsigned char* face) const {
    const int16_t pattern = int16_t(U16(face + 28));
    if (pattern == -1) return kNeedsColour;
    // Patterns out of sequence need a search; if two entries carry the same pattern, the first
    // wins.
    if (m_outOfOrder) {
      for (size_t k = 0; k < m_patterns.size(); ++k)
        if (m_patterns[k] == pattern) return int32_t(k);
      return kDefaultMaterial;
    }
    return pattern >= 0 && size_t(pattern) < m_patterns.size() ? pattern : kDefaultMaterial;
  }

  // A colour material for a face whose first triangle is (a, b, c): white
  // shaded by the light, with the face's opacity; an earlier colour material
  // within 7 in every byte is shared.
  int32_t ColourMaterial(const unsigned char* face, const double* a, const double* b, const double* c) {
    // Stored as 0 for opaque and 65535 for fully transparent: 0 gives alpha 255, 32768 gives 127,
    // 65535 gives 0.
    const uint16_t transparency = U16(face + 40);
    const double u[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    const double v[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Used as it stands for a triangle without area, which has no normal to divide by, and reached
    // as well when the world gives no light. The grey is then 178.
    double f = 0.7;
    if (len > 0) {
      const double* L = m_world.hasLight ? m_world.lightDir : nullptr;
      const double dot = L ? n[0] * L[0] + n[1] * L[1] + n[2] * L[2] : 0.0;
      // For a unit light direction the factor runs from 0.4, where the normal points along the
      // light, to 1.0, where it points against it.
      f = 0.7 - 0.3 * dot / len;
    }
    _LomixMaterial m;
    m.red = m.green = m.blue = uint8_t(std::clamp(255 * f, 0.0, 255.0));
    m.alpha = uint8_t((65535 - transparency) >> 8);
    // Starts after the texture materials, so an untextured face can't pick up a texture. A grey of
    // 171 shares an existing 178, while 170 gets its own material.
    for (size_t k = m_patterns.size(); k < m_p.m_Materials.size(); ++k) {
      const _LomixMaterial& o = m_p.m_Materials[k];
      if (std::abs(o.red - m.red) <= 7 && std::abs(o.green - m.green) <= 7 && std::abs(o.blue - m.blue) <= 7 &&
          std::abs(o.alpha - m.alpha) <= 7)
        return int32_t(k);
    }
    m_p.m_Materials.push_back(m);
    return int32_t(m_p.m_Materials.size() - 1);
  }

  bool Build() {
    CFLTParser& p = m_p;
    const size_t vertexCount = m_vertexAt.size();
    std::string folder = p.GetFolder() ? p.GetFolder() : "";
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // One material per palette entry, even for textures no face uses: skipping one would shift the
    // numbers FaceMaterial returns.
    for (const std::string& name : m_textureNames) {
      _LomixMaterial m;
      m.red = m.green = m.blue = m.alpha = 255;
      m.textureName = CopyName(MaterialTextureName(folder, name));
      p.m_Materials.push_back(m);
    }
    // Sized by vertex number, so vertices that no visible face uses stay at zero and indices need
    // no renumbering.
    p.m_Vertices.assign(3 * vertexCount, 0.0);
    p.m_Uvs.assign(2 * vertexCount, 0.0);
    p.m_Indices.reserve(3 * m_triangles);
    p.m_FaceMaterials.reserve(m_triangles);

    // For each level, inherited holds the matrix it started with and current the one in force.
    // Keeping both lets a second matrix on the same level replace the first instead of adding to
    // it.
    tMatrix current[kFltMaxLevels], inherited[kFltMaxLevels];
    current[0] = inherited[0] = Identity();
    flt::Levels levels;
    int32_t material = kNeedsColour;
    const unsigned char* face = nullptr;
    std::vector<uint32_t> corners;
    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<uint32_t, 3>> triangles;
    bool usesDefault = false;
    for (const flt::tRecord& r : m_records) {
      const unsigned char* q = m_b + r.at;
      // Read before the record is handled, so on a push L is still the parent's level and L + 1
      // the new one.
      const int L = levels.Level();
      switch (r.opcode) {
        case flt::kPush:
          levels.Push();  // the count walk refused deeper nesting
          current[L + 1] = inherited[L + 1] = current[L];
          break;
        case flt::kPop: levels.Pop(); break;
        case flt::kLevelOfDetail: levels.Set(LodVisible(q)); break;
        case flt::kMatrix: {
          tMatrix m;
          for (int k = 0; k < 16; ++k) m[k] = F32(q + 4 + 4 * k);
          // Points are row vectors here, so the record's own matrix applies first and the parent's
          // after it.
          current[L] = Multiply(m, inherited[L]);
          break;
        }
        case flt::kFace:
          if (!levels.Visible()) break;
          face = q;
          material = FaceMaterial(q);
          break;
        case flt::kVertexList: {
          if (!levels.Visible()) break;
          const size_t n = (r.length - 4) / 4;
          if (n < 3) break;
          corners.clear();
          positions.clear();
          const tMatrix& M = current[L];
          for (size_t i = 0; i < n; ++i) {
            const int k = VertexAt(U32(q + 4 + 4 * i));
            // An unknown offset fails the whole file; ParseBytes then drops what was built so far.
            if (k < 0) return Fail("vertex list offset " + std::to_string(U32(q + 4 + 4 * i)) + " is not a vertex record");
            const unsigned char* v = m_b + m_vertexAt[size_t(k)];
            const double x = F64(v + 8), y = F64(v + 16), z = F64(v + 24);
            const double X = x * M[0] + y * M[4] + z * M[8] + M[12];
            const double Y = x * M[1] + y * M[5] + z * M[9] + M[13];
            const double Z = x * M[2] + y * M[6] + z * M[10] + M[14];
            double* out = &p.m_Vertices[3 * size_t(k)];
            out[0] = X;
            // Y and Z change places: the file's vertical axis becomes the engine's second. The
            // positions list keeps file axes for the triangulation.
            out[1] = Z;
            out[2] = Y;
            const int op = U16(v);
            // Where the texture coordinates start in the record; 0 marks a vertex kind without
            // them, as byte 0 holds the opcode.
            const size_t uvAt = op == flt::kVertexColourNormalUv ? 44 : (op == flt::kVertexColourUv ? 32 : 0);
            if (uvAt) {
              p.m_Uvs[2 * size_t(k)] = F32(v + uvAt);
              // The vertical coordinate is flipped: 0.25 in the file becomes 0.75.
              p.m_Uvs[2 * size_t(k) + 1] = 1.0 - F32(v + uvAt + 4);
            }
            corners.push_back(uint32_t(k));
            positions.push_back({X, Y, Z});
          }
          triangles.clear();
          Triangulate(corners, positions, &triangles);
          if (triangles.empty()) break;
          // A copy, so that material keeps its marker and a further outline of the same face gets
          // a colour from its own normal.
          int32_t use = material;
          if (use == kNeedsColour) {
            const auto& t = triangles[0];
            use = face ? ColourMaterial(face, &p.m_Vertices[3 * t[0]], &p.m_Vertices[3 * t[1]], &p.m_Vertices[3 * t[2]])
                       : kDefaultMaterial;
          }
          usesDefault = usesDefault || use == kDefaultMaterial;
          for (const auto& t : triangles) {
            // Each three indices go with one entry in m_FaceMaterials; the two lists must grow
            // together.
            p.m_Indices.insert(p.m_Indices.end(), {uint16_t(t[0]), uint16_t(t[1]), uint16_t(t[2])});
            p.m_FaceMaterials.push_back(use);
          }
          break;
        }
        default: break;
      }
    }
    // Added only now, because ColourMaterial may append until the last face. The placeholders are
    // then rewritten to the number of this last material.
    if (usesDefault) {
      _LomixMaterial grey;
      grey.red = grey.green = grey.blue = 200;
      grey.alpha = 255;
      p.m_Materials.push_back(grey);
      const int32_t last = int32_t(p.m_Materials.size() - 1);
      for (int32_t& m : p.m_FaceMaterials)
        if (m == kDefaultMaterial) m = last;
    }
    p.m_nVertices = int32_t(vertexCount);
    p.m_nIndices = int32_t(p.m_Indices.size());
    p.m_nMaterials = int32_t(p.m_Materials.size());
    return true;
  }

  CFLTParser& m_p;
  const unsigned char* m_b;
  size_t m_size;
  const tParserServices m_world;  // asked once, as the parse starts
  std::vector<flt::tRecord> m_records;
  std::vector<size_t> m_vertexAt;  // file offsets of the vertex records, in order
  std::vector<int32_t> m_table;     // offset / 4 from the palette -> vertex number, -1 none
  size_t m_paletteAt = SIZE_MAX;
  // Runs parallel to m_textureNames; its size is also where colour materials begin.
  std::vector<int32_t> m_patterns;
  std::vector<std::string> m_textureNames;
  bool m_outOfOrder = false;
  // Sum of corners minus 2 over visible outlines: it reserves space, and zero refuses the file.
  // Fewer triangles may result, as an outline can fail to triangulate.
  size_t m_triangles = 0;
};

CFLTParser::CFLTParser(const char* folder, const char* file, CLomixTypesManager* registry,
                       tParserServicesSource services)
    : CMeshParser(folder, file, LOADABLE_MODEL, registry), m_services(std::move(services)) {
  m_nReader = 2;
  m_bTexturesInFolder = true;
}

CFLTParser::CFLTParser(CMesh* mesh, CLomixTypesManager* registry, tParserServicesSource services)
    : CMeshParser(mesh, registry), m_services(std::move(services)) {
  m_nReader = 2;
}

CFLTParser::~CFLTParser() = default;

// The length test also keeps the pointer to the last four characters inside the string.
int CFLTParser::IsFltFileName(const char* name) {
  if (!name) return 0;
  const size_t n = std::strlen(name);
  if (n < 5) return 0;
  return strcasecmp(name + n - 4, ".flt") == 0 || strcasecmp(name + n - 4, ".fpc") == 0 ? 1 : 0;
}

// Keeps the first reason reported since ParseBytes cleared it, and returns 0 to match a failed
// parse.
int CFLTParser::Fail(const std::string& why) {
  if (m_LoadError.empty()) m_LoadError = why;
  return 0;
}

// Clears earlier results first, since the material numbering needs an empty list, and clears again
// on failure so no partial mesh remains.
int CFLTParser::ParseBytes(const void* bytes, size_t size) {
  DestroyParser();
  m_LoadError.clear();
  std::srand(0);
  Parse parse(*this, static_cast<const unsigned char*>(bytes), size);
  if (!parse.Run()) {
    DestroyParser();
    return 0;
  }
  return 1;
}

// Answers 0 for success, the reverse of ParseBytes.
int CFLTParser::LoadPath(int flag) {
  if (flag == 0) {
    BuildDefaultMesh();
    return 0;
  }
  std::string folder = GetFolder() ? GetFolder() : "";
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  m_FileBuffer = folder + "/" + (GetFileName() ? GetFileName() : "");
  const std::vector<unsigned char> bytes = flt::ReadWholeFile(m_FileBuffer.c_str());
  // An empty file is reported the same way as one that cannot be read.
  if (bytes.empty()) {
    DestroyParser();
    m_LoadError = "Could not read " + m_FileBuffer;
    return 1;
  }
  if (!ParseBytes(bytes.data(), bytes.size())) return 1;
  // Textures are loaded only after a successful parse, which has put their names into the
  // materials.
  LoadTextures();
  SortTextures();
  return 0;
}

// The read's result becomes the engine's error code, 0 when it succeeds.
int CFLTParser::Refresh() { return RefreshModelFile(true); }

int CFLTParser::SetMesh(CMesh* mesh) { return SetModelMesh(mesh); }

void CFLTParser::BuildDefaultMesh() {
  _LomixMaterial grey;
  grey.red = grey.green = grey.blue = 200;
  grey.alpha = 255;
  BuildSquare(grey);
}

// Size 4 and count 2 turn bytes 0 1 2 3 4 5 6 7 into 3 2 1 0 7 6 5 4.
void myfix2(unsigned char* data, int size, int count) {
  if (!data || size <= 1) return;
  for (int i = 0; i < count; ++i) std::reverse(data + size_t(i) * size_t(size), data + size_t(i + 1) * size_t(size));
}

// Sizes 2, -4, 8 with limit 10 reverse bytes 0 to 1, pass over 2 to 5, and reverse 6 to 9, the
// four bytes left for the last field.
void myfix(unsigned char* data, const int* sizes, int count, int /*recordSize*/, int limit) {
  if (!data || !sizes) return;
  int at = 0;
  for (int i = 0; i < count && at < limit; ++i) {
    const int size = sizes[i];
    if (size < 0) {
      at += -size;
      continue;
    }
    const int n = std::min(size, limit - at);
    std::reverse(data + at, data + at + n);
    at += size;
  }
}
