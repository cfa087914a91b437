/*
 * Serialises a mesh scene into the binary token form of a DirectX .x file, and fills such scenes
 * from a text description or with a ready-made cube. The parser or the cube supplies the scene;
 * the builder then walks it once, front to back, appending tokens to a single byte buffer that the
 * file writer saves. Faults asked for in the scene are put in during that walk, by altering a
 * header field, a count or an index, or by stopping early.
 */
#include "tools/models/xwrite/XWriter.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Token numbers of the binary encoding.
enum : uint16_t {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOpenBrace = 10,
  kCloseBrace = 11,
  kSemicolon = 20,
  kTemplate = 31,
};

// Collects the growing file. Numbers are split into bytes by shifting, so the output is
// little-endian on any host. Braces are not balanced here: callers must pair Open with Close.
class Out {
 public:
  explicit Out(int floatBits) : m_floatBits(floatBits) {}
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
  }
  void Word(uint16_t v) {
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Bytes(b, 2);
  }
  void Dword(uint32_t v) {
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Bytes(b, 4);
  }
  // Writes at the width chosen for the whole file, which must agree with the size named in the
  // header. 1.0 becomes the dword 0x3F800000 at 32 bits; at 64 bits it becomes 0 followed by
  // 0x3FF00000, low half first.
  void Float(double v) {
    if (m_floatBits == 64) {
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      Dword(uint32_t(bits));
      Dword(uint32_t(bits >> 32));
    } else {
      const float f = float(v);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      Dword(bits);
    }
  }
  void Name(const std::string& s) {
    Word(kName);
    Dword(uint32_t(s.size()));
    Bytes(s.data(), s.size());
  }
  void String(const std::string& s) {
    Word(kString);
    Dword(uint32_t(s.size()));
    Bytes(s.data(), s.size());
    // As a dword, 20 gives the bytes 14 00 00 00, which a reader of 16-bit tokens sees as 20 and
    // then 0.
    Dword(kSemicolon);  // the terminator: read back as two tokens
  }
  void Open() { Word(kOpenBrace); }
  void Close() { Word(kCloseBrace); }
  // The announced count is separate from the values so that it can be made to disagree with them;
  // the one-argument form keeps the two equal.
  void Ints(const std::vector<uint32_t>& v, uint32_t announced) {
    Word(kIntegerList);
    Dword(announced);
    for (uint32_t x : v) Dword(x);
  }
  void Ints(const std::vector<uint32_t>& v) { Ints(v, uint32_t(v.size())); }
  void Floats(const std::vector<double>& v, uint32_t announced) {
    Word(kFloatList);
    Dword(announced);
    for (double x : v) Float(x);
  }
  void Floats(const std::vector<double>& v) { Floats(v, uint32_t(v.size())); }

  std::vector<unsigned char> m_bytes;

 private:
  int m_floatBits;
};

// Writes a material's contents without its name and braces, since named top-level and inline
// materials differ there. The eleven floats are the face colour, the power, then specular and
// emissive colour, three each. An empty texture name leaves the texture object out.
void Material(Out& o, const tXMaterial& m) {
  o.Floats({m.rgba[0], m.rgba[1], m.rgba[2], m.rgba[3], 10.0, 0, 0, 0, 0, 0, 0});
  if (!m.texture.empty()) {
    o.Name("TextureFilename");
    o.Open();
    o.String(m.texture);
    o.Close();
  }
}

// An object the reader does not know, with nesting and lists. (No string:
// assimp, the cross-check, reads a string's terminator inside an unknown
// object as the end of the file.)
void Unknown(Out& o) {
  o.Name("Header");
  o.Open();
  o.Ints({1, 0, 1});
  o.Floats({0.5, 1.5});
  o.Name("Inner");
  o.Open();
  o.Ints({7});
  o.Close();
  o.Close();
}

void Template(Out& o) {
  o.Word(kTemplate);
  o.Name("VertexDuplicationIndices");
  o.Open();
  o.Word(kGuid);
  // The GUID token is followed by exactly 16 raw bytes, with no length before them.
  o.Bytes("fedcba9876543210", 16);
  o.Name("DWORD");
  o.Close();
}

// One integer list holds the material count, the face count and a material index per face; the
// cube gives 2, 6, 0, 0, 0, 1, 1, 1. The materials follow in list order, which is the order the
// indices refer to. A reference is just a name in braces.
void MaterialList(Out& o, const tXScene& s) {
  o.Name("MeshMaterialList");
  o.Open();
  std::vector<uint32_t> ints = {uint32_t(s.materialList.size()), uint32_t(s.faceMaterials.size())};
  ints.insert(ints.end(), s.faceMaterials.begin(), s.faceMaterials.end());
  // The last face gets an index beyond the list, 5 for the cube's two materials. Without face
  // entries there is no index to alter, and overwriting the last value would hit the face count.
  if (s.fault == tXFault::kMaterialPastList && ints.size() > 2) ints.back() = uint32_t(s.materialList.size() + 3);
  o.Ints(ints);
  for (const tXListEntry& e : s.materialList) {
    if (e.reference) {
      o.Open();
      o.Name(e.ref);
      o.Close();
    } else {
      o.Name("Material");
      o.Open();
      Material(o, e.material);
      o.Close();
    }
  }
  o.Close();
}

void Coords(Out& o, const tXScene& s) {
  o.Name("MeshTextureCoords");
  o.Open();
  // Counts coordinate pairs, while the float list after it announces twice as many values.
  o.Ints({uint32_t(s.uvs.size())});
  std::vector<double> f;
  for (const auto& uv : s.uvs) f.insert(f.end(), {uv[0], uv[1]});
  o.Floats(f);
  o.Close();
}

}  // namespace

// Emits the 16-byte header, optional extras, the top-level materials and then the mesh. Within the
// mesh, vertices and faces come first; the material list and texture coordinates may swap places.
// Indices are written as the scene has them, without a check.
std::vector<unsigned char> BuildXFile(const tXScene& s) {
  Out o(s.floatBits);
  o.Bytes(s.fault == tXFault::kBadMagic ? "xog " : "xof ", 4);
  o.Bytes("0303", 4);
  o.Bytes(s.fault == tXFault::kTextHeader ? "txt " : "bin ", 4);
  // Changes the header text alone; the floats keep the width in floatBits.
  if (s.fault == tXFault::kBadFloatSize) o.Bytes("0016", 4);
  else o.Bytes(s.floatBits == 64 ? "0064" : "0032", 4);
  if (s.unknownObjects) {
    Template(o);
    Unknown(o);
  }
  for (const tXMaterial& m : s.topMaterials) {
    o.Name("Material");
    o.Name(m.name);
    o.Open();
    Material(o, m);
    o.Close();
  }
  o.Name("Mesh");
  if (s.meshNamed) o.Name(s.meshName);
  o.Open();
  // Vertices.
  o.Ints({uint32_t(s.vertices.size())});
  std::vector<double> xyz;
  for (const auto& v : s.vertices) xyz.insert(xyz.end(), {v[0], v[1], v[2]});
  if (s.fault == tXFault::kCountPastEnd) {
    // Announces 268435456 floats too many, and the file ends right after the real ones: the cube
    // claims 268435528 but holds 72.
    o.Floats(xyz, uint32_t(xyz.size()) + 0x10000000u);
    return o.m_bytes;
  }
  o.Floats(xyz);
  // Faces: the face count, then per face its corner count and corners.
  std::vector<uint32_t> ints = {uint32_t(s.faces.size())};
  for (const auto& f : s.faces) {
    ints.push_back(uint32_t(f.size()));
    ints.insert(ints.end(), f.begin(), f.end());
  }
  // ints[0] is the face count and ints[1] the first face's corner count, so ints[2] is its first
  // corner. A triangle over 3 vertices turns from 1, 3, 0, 1, 2 into 1, 3, 3, 1, 2. The size test
  // skips scenes without a corner there.
  if (s.fault == tXFault::kIndexPastVertices && ints.size() > 2) ints[2] = uint32_t(s.vertices.size());
  o.Ints(ints);
  // Returns before Close, so the mesh brace stays open.
  if (s.fault == tXFault::kTruncated) return o.m_bytes;
  if (s.unknownObjects) Unknown(o);
  if (s.uvsBeforeList && !s.uvs.empty()) Coords(o, s);
  if (s.materialListCount && !s.materialList.empty()) MaterialList(o, s);
  if (!s.uvsBeforeList && !s.uvs.empty()) Coords(o, s);
  o.Close();
  return o.m_bytes;
}

bool WriteXFile(const std::string& path, const tXScene& scene) {
  const std::vector<unsigned char> bytes = BuildXFile(scene);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

tXScene CubeScene(int floatBits) {
  tXScene s;
  s.floatBits = floatBits;
  // Per side: the axis it faces and its sign; four corners counter-clockwise
  // seen from outside.
  static const int kSides[6][4][3] = {
      {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // +x
      {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // +y
      {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},  // +z
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},  // -x
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},  // -y
      {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},  // -z
  };
  static const double kUv[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
  for (int side = 0; side < 6; ++side) {
    std::vector<uint32_t> face;
    for (int c = 0; c < 4; ++c) {
      // Taken before the vertex is added, so it is that vertex's own number: side 2, corner 1 is
      // vertex 9.
      face.push_back(uint32_t(s.vertices.size()));
      s.vertices.push_back({double(kSides[side][c][0]), double(kSides[side][c][1]), double(kSides[side][c][2])});
      s.uvs.push_back({kUv[c][0], kUv[c][1]});
    }
    s.faces.push_back(face);
    s.faceMaterials.push_back(side < 3 ? 0 : 1);
  }
  tXListEntry red, blue;
  // Alpha is left at its default of 1 in both materials.
  red.material.rgba[0] = 1, red.material.rgba[1] = 0, red.material.rgba[2] = 0;
  blue.material.rgba[0] = 0, blue.material.rgba[1] = 0, blue.material.rgba[2] = 1;
  s.materialList = {red, blue};
  return s;
}

// Handles one item a line, appending to what the scene already holds. The first bad line stops it
// with its number in the message, and the items before it stay in the scene.
bool ParseXScene(const std::string& text, tXScene* s, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  auto material = [](std::istringstream& in, tXMaterial* m) {
    // The four colour values are required, the texture is optional: if reading it fails, the name
    // stays empty and the line still counts as good.
    if (!(in >> m->rgba[0] >> m->rgba[1] >> m->rgba[2] >> m->rgba[3])) return false;
    in >> m->texture;
    return true;
  };
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so messages match the text's own
    // numbering.
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    if (word == "float") {
      if (!(in >> s->floatBits) || (s->floatBits != 32 && s->floatBits != 64)) return fail("float takes 32 or 64");
    } else if (word == "mesh") {
      // A failed read at the end of the line leaves the old name in place, so it is cleared by
      // hand. The mesh then still gets a name token, of length 0.
      if (!(in >> s->meshName)) s->meshName.clear();
      s->meshNamed = true;
    } else if (word == "unnamed-mesh") {
      s->meshNamed = false;
    } else if (word == "vertex") {
      std::array<double, 3> v;
      if (!(in >> v[0] >> v[1] >> v[2])) return fail("vertex takes x y z");
      s->vertices.push_back(v);
    } else if (word == "face") {
      std::vector<uint32_t> f;
      uint32_t i;
      while (in >> i) {
        // Checked against the vertices read so far, so a face must come after the vertices it
        // uses.
        if (i >= s->vertices.size())
          return fail("face names vertex " + std::to_string(i) + ", past the " + std::to_string(s->vertices.size()) +
                      " vertices given before it (numbered from 0)");
        f.push_back(i);
      }
      // The loop ends on any failed read; one that stopped short of the line's end met something
      // that is not a number.
      if (!in.eof()) return fail("face takes vertex numbers from 0");
      if (f.size() < 3) return fail("face takes at least three vertex numbers");
      s->faces.push_back(f);
      // Each face gets material 0 at once, which keeps faceMaterials as long as faces; a later
      // face-material line replaces the newest entry.
      uint32_t m = 0;
      s->faceMaterials.push_back(m);
    } else if (word == "face-material") {
      if (s->faceMaterials.empty() || !(in >> s->faceMaterials.back())) return fail("face-material takes a number after a face");
    } else if (word == "uv") {
      std::array<double, 2> uv;
      if (!(in >> uv[0] >> uv[1])) return fail("uv takes u v");
      s->uvs.push_back(uv);
    } else if (word == "material") {
      tXMaterial m;
      if (!(in >> m.name) || !material(in, &m)) return fail("material takes NAME r g b a [texture]");
      s->topMaterials.push_back(m);
    } else if (word == "inline") {
      tXListEntry e;
      if (!material(in, &e.material)) return fail("inline takes r g b a [texture]");
      s->materialList.push_back(e);
    } else if (word == "use") {
      tXListEntry e;
      e.reference = true;
      if (!(in >> e.ref)) return fail("use takes a material name");
      s->materialList.push_back(e);
    } else if (word == "uvs-first") {
      s->uvsBeforeList = true;
    } else if (word == "unknown") {
      s->unknownObjects = true;
    } else if (word == "fault") {
      std::string f;
      in >> f;
      static const std::pair<const char*, tXFault> kFaults[] = {
          {"count-past-end", tXFault::kCountPastEnd}, {"index-past-vertices", tXFault::kIndexPastVertices},
          {"material-past-list", tXFault::kMaterialPastList}, {"text-header", tXFault::kTextHeader},
          {"bad-float-size", tXFault::kBadFloatSize}, {"bad-magic", tXFault::kBadMagic},
          {"truncated", tXFault::kTruncated}};
      bool known = false;
      for (const auto& k : kFaults)
        if (f == k.first) s->fault = k.second, known = true;
      if (!known) return fail("unknown fault " + f);
    } else if (word == "cube") {
      // The cube replaces the whole scene and only the float size is carried over, so faults,
      // materials and flags must be given after this line.
      const int bits = s->floatBits;
      *s = CubeScene(bits);
    } else {
      return fail("unknown word " + word);
    }
  }
  return true;
}
