/*
 * Turns the bytes of a binary DirectX model into the vertices, triangles, texture coordinates and
 * materials of the mesh parser base. StartParsing clears the parser, lets a Parse object check the
 * header and consume top-level objects, then cuts the faces into triangles. Parse collects the
 * geometry in its own fields, and these move into the members only after the parse has succeeded.
 * Named materials must stand before the mesh that refers to them, because references are resolved
 * as they are read. LoadPath adds the file path and the textures around the same parse.
 */
#include "engine/models/readers/x/XParser.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/io/BinInputBuffer.h"
#include "engine/models/mesh/Mesh.h"

namespace {

// Token numbers of the binary encoding.
enum : int {
  kEnd = -1,  // the bytes ended where a token was due
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOpenBrace = 10,
  kCloseBrace = 11,
  kTemplate = 31,
};

// The lines that identify the reader's messages.
constexpr int kLineNoFile = 160;
constexpr int kLineWrongFormat = 177;
constexpr int kLineWrongInformation = 191;
constexpr int kLineEndsEarly = 220;
constexpr int kLineUnexpected = 230;
constexpr int kLineTooMany = 240;
constexpr int kLineBadVertex = 250;
constexpr int kLineBadMaterial = 260;
constexpr int kLineNoMesh = 270;

char* CopyName(const std::string& s) {
  char* copy = new char[s.size() + 1];
  std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

uint8_t ColourByte(double v) {
  const double x = v * 255;
  if (!(x > 0)) return 0;  // also NaN
  return x >= 255 ? 255 : uint8_t(x);
}

}  // namespace

// One parse of one file: the byte reader, the float size and the first
// failure. Every read is bounded by the bytes left; after a failure every
// step returns at once.
class CXParser::Parse {
 public:
  Parse(CXParser& p, BinInputBuffer& in) : m_p(p), m_in(in) {}

  bool failed = false;
  uint32_t vertexCount = 0;
  std::vector<double> vertices;
  std::vector<uint32_t> faces;  // per face: its corner count, then its corners
  std::vector<double> uvs;
  std::vector<_LomixMaterial> materials;
  std::vector<int32_t> entries;

  // Frees the names of a refused parse; after a successful one StartParsing has moved the records
  // away and emptied this list.
  ~Parse() {
    for (_LomixMaterial& m : materials) delete[] m.textureName;
  }

  bool Header() {
    if (!m_in.ok()) return Fail(kLineNoFile, "Could not Load file to parse");
    char b[4];
    m_in.block(b, 4);
    if (std::memcmp(b, "xof ", 4) != 0) {
      failed = true;
      return false;
    }
    m_in.block(b, 4);  // version
    m_in.block(b, 4);
    if (std::memcmp(b, "bin ", 4) != 0) return Fail(kLineWrongFormat, "Parsed file is in the wrong fomat");
    // The float size fixes how many bytes an element of a later float list takes, so the header
    // has to be read before any object.
    m_in.block(b, 4);
    if (std::memcmp(b, "0032", 4) == 0) m_p.m_nFloatBits = 32;
    else if (std::memcmp(b, "0064", 4) == 0) m_p.m_nFloatBits = 64;
    else return Fail(kLineWrongInformation, "Parsed file has wrong information");
    return true;
  }

  void TopLevel() {
    const int t = Token();
    if (t == kName) {
      const std::string name = Name();
      if (name == "Mesh") Mesh();
      else if (name == "Material") TopMaterial();
      else Unknown();
    } else if (t == kTemplate) {
      if (Token() == kName) {
        Name();
        Unknown();
      }
    }
  }

  // After the top level: a file from which no mesh with faces was read is
  // refused here, with the reason, rather than loading with nothing to draw.
  bool HasMesh() {
    if (failed) return false;
    if (vertexCount > 0 && !faces.empty()) return true;
    return Fail(kLineNoMesh,
                "The file holds no mesh the reader takes (only a top-level mesh is read, not one inside frames)");
  }

 private:
  uint64_t Left() const { return m_in.size() > uint32_t(m_in.tell()) ? m_in.size() - uint32_t(m_in.tell()) : 0; }

  bool Fail(int line, const char* why) {
    // Only the first failure writes the error text, so a later one cannot hide the cause. The
    // false result lets callers fail and return in one statement.
    if (!failed) {
      SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kXParserSource, line, " %s", why);
      m_p.m_LoadError = GetLomixD3DError();
    }
    failed = true;
    return false;
  }

  int Token() {
    if (failed) return kEnd;
    if (Left() < 2) {
      Fail(kLineEndsEarly, "The file ends inside an object");
      return kEnd;
    }
    // The mask keeps the result in 0 to 65535, so a word of 0xFFFF cannot be taken for kEnd.
    return m_in.word() & 0xFFFF;
  }

  // A length-prefixed run of bytes (names and strings).
  std::string Bytes() {
    if (Left() < 4) return Fail(kLineEndsEarly, "The file ends inside a name"), std::string();
    const uint32_t n = uint32_t(m_in.dword());
    if (n > Left()) return Fail(kLineEndsEarly, "A name runs past the end of the file"), std::string();
    std::string s(n, '\0');
    m_in.block(s.data(), int(n));
    return s;
  }
  std::string Name() { return Bytes(); }

  // The count of a list whose elements take size bytes each.
  uint32_t Count(uint32_t size) {
    if (Left() < 4) return Fail(kLineEndsEarly, "The file ends inside a list"), 0;
    const uint32_t n = uint32_t(m_in.dword());
    // The product is taken in 64 bits: 0x40000001 elements of 4 bytes would wrap to 4 in 32 bits
    // and pass. Ints and Floats size their vectors by the result, so this also bounds their
    // memory.
    if (uint64_t(n) * size > Left()) return Fail(kLineEndsEarly, "A list runs past the end of the file"), 0;
    return n;
  }
  bool Expect(int token) {
    if (Token() == token || failed) return !failed;
    return Fail(kLineUnexpected, "The mesh data are not in the expected order");
  }
  std::vector<uint32_t> Ints() {
    std::vector<uint32_t> v;
    if (!Expect(kIntegerList)) return v;
    v.resize(Count(4));
    for (uint32_t& x : v) x = uint32_t(m_in.dword());
    return v;
  }
  std::vector<double> Floats() {
    std::vector<double> v;
    if (!Expect(kFloatList)) return v;
    v.resize(Count(FloatSize()));
    for (double& x : v) x = m_p.m_nFloatBits == 64 ? m_in.Double() : double(m_in.Float());
    return v;
  }
  uint32_t FloatSize() const { return m_p.m_nFloatBits == 64 ? 8 : 4; }

  // Skips an object from right after its name, by brace counting.
  void Unknown() { SkipTo(0); }

  // Skips tokens until the brace that closes the object depth braces deep
  // (0: the object's opening brace is still to come).
  void SkipTo(int depth) {
    // Each payload has to be stepped over exactly, or its raw bytes could read as braces. For an
    // object { a { b } c } entered at depth 0 the count runs 1, 2, 1, 0, and the reader stops just
    // past the last brace.
    while (!failed) {
      switch (Token()) {
        case kName:
        case kString: Bytes(); break;
        case kInteger: Skip(4); break;
        case kGuid: Skip(16); break;
        case kIntegerList: Skip(uint64_t(Count(4)) * 4); break;
        case kFloatList: Skip(uint64_t(Count(FloatSize())) * FloatSize()); break;
        case kOpenBrace: ++depth; break;
        case kCloseBrace:
          if (--depth == 0) return;
          break;
        default: break;
      }
    }
  }
  void Skip(uint64_t n) {
    if (failed) return;
    if (n > Left()) {
      Fail(kLineEndsEarly, "An object runs past the end of the file");
      return;
    }
    m_in.skip(uint32_t(n));
  }

  // Called after the word Mesh has been read. The mesh's own geometry comes first through
  // MeshName, and the loop then hands child objects to the same method. Children consume their own
  // braces, so n starts at 1 for the mesh's opening brace and counts only braces met here.
  void Mesh() {
    int t = Token();
    bool named = false;
    std::string name;
    if (t == kName) {
      named = true;
      name = Name();
      Token();  // the opening brace
    }
    MeshName(named, name);
    int n = 1;
    while (!failed) {
      t = Token();
      if (t == kOpenBrace) ++n;
      else if (t == kCloseBrace) {
        if (--n == 0) return;
      } else if (t == kName) {
        MeshName(true, Name());
      }
    }
  }

  void MeshName(bool named, const std::string& name) {
    if (failed) return;
    if (!named || name.empty() || name == "single_mesh_object") {
      // Vertices go before indices because the corners are checked against vertexCount.
      MeshVertices();
      MeshIndices();
    } else if (name == "MeshMaterialList") {
      MaterialList();
    } else if (name == "MeshTextureCoords") {
      TextureCoords();
    } else {
      Unknown();
    }
  }

  void MeshVertices() {
    const std::vector<uint32_t> count = Ints();
    if (failed) return;
    const uint32_t n = count.empty() ? 0 : count[0];
    if (n > uint32_t(kMaxModelVertices)) {
      Fail(kLineTooMany, "The mesh has more vertices than a mesh can hold");
      return;
    }
    std::vector<double> xyz = Floats();
    if (failed) return;
    if (xyz.size() < 3 * size_t(n)) {
      Fail(kLineEndsEarly, "The mesh has fewer coordinates than vertices");
      return;
    }
    xyz.resize(3 * size_t(n));
    vertexCount = n;
    vertices = std::move(xyz);
  }

  void MeshIndices() {
    std::vector<uint32_t> list = Ints();
    if (failed) return;
    // The face count is dropped; the faces are read to the list's end.
    faces.clear();
    // The list {2, 3,0,1,2, 4,0,1,2,3} is entered at 1 with k = 3, goes on at 5 with k = 4 and
    // ends at 10, its size.
    for (size_t at = 1; at < list.size();) {
      const uint32_t k = list[at];
      if (k > list.size() - at - 1) {
        Fail(kLineEndsEarly, "A face runs past the end of the face list");
        return;
      }
      for (uint32_t c = 1; c <= k; ++c) {
        // StartParsing narrows these numbers to 16 bits without a further test. This check and the
        // limit of 65536 vertices keep them at 65535 or below.
        if (list[at + c] >= vertexCount) {
          Fail(kLineBadVertex, "A face names a vertex the mesh does not have");
          return;
        }
      }
      faces.insert(faces.end(), list.begin() + at, list.begin() + at + 1 + k);
      at += 1 + k;
    }
  }

  void TextureCoords() {
    if (!Expect(kOpenBrace)) return;
    Ints();
    const std::vector<double> f = Floats();
    if (failed) return;
    uvs.clear();
    for (size_t i = 0; i + 1 < f.size(); i += 2) {
      uvs.push_back(f[i]);
      // The second coordinate is flipped, so 0.25 becomes 0.75; an odd value at the end of the
      // list is dropped.
      uvs.push_back(1.0 - f[i + 1]);
    }
    // The coordinates end at their own closing brace, so whatever follows
    // them (the material list in the common exporters' order) is still
    // read as part of the mesh.
    SkipTo(1);
  }

  // The next record of the material table, or null past its end.
  _LomixMaterial* NextMaterial() {
    // The number starts at -1, so the first material gets record 0. It goes up even past the end,
    // where the null result makes callers read a material and drop it.
    ++m_p.m_nLastMaterial;
    return size_t(m_p.m_nLastMaterial) < materials.size() ? &materials[m_p.m_nLastMaterial] : nullptr;
  }

  void MaterialList() {
    int depth = 0;
    while (!failed) {
      const int t = Token();
      if (t == kOpenBrace) {
        ++depth;
      } else if (t == kCloseBrace) {
        if (--depth == 0) return;
      } else if (t == kIntegerList) {
        const uint32_t c = Count(4);
        std::vector<uint32_t> v(c);
        for (uint32_t& x : v) x = uint32_t(m_in.dword());
        if (failed) return;
        // The list holds the material count, the entry count and then one material number per
        // entry: {2, 3, 0, 1, 1} means two materials and three faces using 0, 1 and 1.
        const uint32_t count = v.size() > 0 ? v[0] : 0;
        const uint32_t e = v.size() > 1 ? v[1] : 0;
        // This count is not backed by bytes in the list, so it needs its own limit before it sizes
        // the table.
        if (count > uint32_t(kMaxModelVertices)) {
          Fail(kLineTooMany, "The material list is longer than a mesh can use");
          return;
        }
        // The two leading counts are taken off the size; the min keeps a list of one or no element
        // from wrapping below zero.
        if (e > v.size() - std::min<size_t>(v.size(), 2)) {
          Fail(kLineEndsEarly, "The face materials run past the end of the material list");
          return;
        }
        // A second list replaces the table, and assign would overwrite the only pointers to the
        // old names.
        for (_LomixMaterial& m : materials) delete[] m.textureName;
        materials.assign(count, _LomixMaterial{});
        entries.clear();
        for (uint32_t i = 0; i < e; ++i) {
          if (v[2 + i] >= count) {
            Fail(kLineBadMaterial, "A face names a material the list does not have");
            return;
          }
          entries.push_back(int32_t(v[2 + i]));
        }
        m_p.m_nFaceMaterialEntries = int32_t(e);
      } else if (t == kName) {
        const std::string name = Name();
        const int next = Token();
        if (next == kOpenBrace) {
          InlineMaterial();
        } else if (next == kCloseBrace) {
          // The loop counted the opening brace of this reference, and its closing one has just
          // been consumed, so it is taken off here.
          --depth;
          // The record is used up even when no named material matches, which keeps later materials
          // on their own numbers.
          _LomixMaterial* m = NextMaterial();
          for (const tNamedMaterial& node : m_p.m_Named) {
            if (!node.named || node.name != name) continue;
            if (m) {
              m->red = node.material.red, m->green = node.material.green;
              m->blue = node.material.blue, m->alpha = node.material.alpha;
              delete[] m->textureName;
              // The copy is needed because ClearNamedMaterials frees the node's name before the
              // mesh is finished.
              m->textureName = node.material.textureName ? CopyName(node.material.textureName) : nullptr;
              m->texture = node.material.texture;
            }
            break;
          }
        }
      }
    }
  }

  // A material's body after its opening brace, into m (may be null: read
  // and dropped).
  void MaterialBody(_LomixMaterial* m) {
    // The floats are read even when m is null, so the reader stays in step. The first four give
    // the colour, missing ones count as 0 and later ones are ignored.
    const std::vector<double> f = Floats();
    if (failed) return;
    if (m) {
      m->red = ColourByte(f.size() > 0 ? f[0] : 0);
      m->green = ColourByte(f.size() > 1 ? f[1] : 0);
      m->blue = ColourByte(f.size() > 2 ? f[2] : 0);
      m->alpha = ColourByte(f.size() > 3 ? f[3] : 0);
      delete[] m->textureName;
      m->textureName = nullptr;
      m->texture = nullptr;
    }
    // Without a nested object this token is the material's closing brace. MaterialList does not
    // count the opening brace of an inline material, so the closing one must be consumed here.
    if (Token() != kName) return;
    const std::string name = Name();
    if (name == "TextureFilename") TextureFilename(m);
    else Unknown();
    Token();  // the closing brace of that object
  }

  void InlineMaterial() { MaterialBody(NextMaterial()); }

  void TopMaterial() {
    tNamedMaterial node;
    if (Token() == kName) {
      node.named = true;
      node.name = Name();
      Token();  // the opening brace
    }
    // The node is stored first and filled in place, so m_Named owns its texture name even if the
    // body fails halfway. A nameless material is kept, but no reference matches it.
    m_p.m_Named.push_back(node);
    MaterialBody(&m_p.m_Named.back().material);
  }

  void TextureFilename(_LomixMaterial* m) {
    if (!Expect(kOpenBrace) || !Expect(kString)) return;
    const std::string file = Bytes();
    Token();
    Token();  // the string's terminator
    if (failed || !m) return;
    std::string folder = m_p.GetFolder() ? m_p.GetFolder() : "";
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    std::string path = folder.empty() ? file : folder + "/" + file;
    if (path.size() > 2047) path.resize(2047);
    delete[] m->textureName;
    m->textureName = CopyName(path);
  }

  CXParser& m_p;
  BinInputBuffer& m_in;
};

CXParser::CXParser(const char* folder, const char* name, CLomixTypesManager* registry)
    : CMeshParser(folder, name, LOADABLE_MODEL, registry) {
  m_bTexturesInFolder = true;
}

CXParser::~CXParser() { ClearNamedMaterials(); }

void CXParser::ClearNamedMaterials() {
  for (tNamedMaterial& node : m_Named) delete[] node.material.textureName;
  m_Named.clear();
}

int CXParser::IsXFileName(const char* name) {
  if (!name) return 0;
  const size_t n = std::strlen(name);
  if (n > 2 && strcasecmp(name + n - 2, ".x") == 0) return 1;
  if (n > 4 && strcasecmp(name + n - 4, ".xpc") == 0) return 1;
  return 0;
}

int CXParser::StartParsing(BinInputBuffer& in) {
  DestroyParser();
  m_LoadError.clear();
  m_nLastMaterial = -1;
  m_nFaceMaterialEntries = 0;
  ClearNamedMaterials();
  Parse parse(*this, in);
  if (!parse.Header()) return 0;
  while (!in.error() && !parse.failed) parse.TopLevel();
  ClearNamedMaterials();
  if (!parse.HasMesh()) return 0;
  // A mesh without a material list is drawn in one white group.
  if (parse.materials.empty()) {
    _LomixMaterial white;
    white.red = white.green = white.blue = white.alpha = 255;
    parse.materials.push_back(white);
  }

  // The faces become triangles: a fan over each face of 3 or more corners,
  // with the material of its face-material entry (the last one for faces
  // past the entries; 0 without entries).
  std::vector<uint16_t> indices;
  std::vector<int32_t> materials;
  const std::vector<int32_t>& entries = parse.entries;
  int face = 0;
  // Each pass takes one face: its corner count k, then k corners. The quad 4,0,1,2,3 gives the
  // triangles 0,1,2 and 0,2,3. A face of fewer than three corners gives none but still advances
  // face, so the entries stay matched.
  for (size_t at = 0; at < parse.faces.size(); ++face) {
    const uint32_t k = parse.faces[at];
    const uint32_t* c = &parse.faces[at + 1];
    const int32_t material = entries.empty() ? 0 : entries[std::min<size_t>(face, entries.size() - 1)];
    for (uint32_t i = 2; i < k; ++i) {
      indices.insert(indices.end(), {uint16_t(c[0]), uint16_t(c[i - 1]), uint16_t(c[i])});
      materials.push_back(material);
    }
    at += 1 + k;
  }
  m_nVertices = int32_t(parse.vertexCount);
  m_Vertices = std::move(parse.vertices);
  m_Uvs = std::move(parse.uvs);
  // Pads or cuts to two values per vertex: a mesh of 4 vertices without coordinates gets 8 zeros.
  m_Uvs.resize(2 * size_t(m_nVertices), 0.0);
  m_Indices = std::move(indices);
  m_nIndices = int32_t(m_Indices.size());
  m_FaceMaterials = std::move(materials);
  m_Materials = std::move(parse.materials);
  // The records and their name pointers now belong to m_Materials. Emptying the list keeps the
  // destructor of Parse from freeing them.
  parse.materials.clear();
  m_nMaterials = int32_t(m_Materials.size());
  return 1;
}

int CXParser::ParseBytes(const void* bytes, size_t size) {
  BinInputBuffer in(bytes, size);
  return StartParsing(in);
}

int CXParser::LoadPath(int flag) {
  if (flag == 0) {
    BuildDefaultMesh();
    return 0;
  }
  std::string folder = GetFolder() ? GetFolder() : "";
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  m_FileBuffer = folder + "/" + (GetFileName() ? GetFileName() : "");
  if (m_FileBuffer.size() > 1280) m_FileBuffer.resize(1280);
  BinInputBuffer in(m_FileBuffer.c_str());
  // StartParsing answers 1 for success and LoadPath 0, so the sense turns here. Textures are
  // loaded only for a file that parsed.
  if (!StartParsing(in)) return 1;
  LoadTextures();
  SortTextures();
  return 0;
}

int CXParser::Refresh() { return RefreshModelFile(); }

int CXParser::SetMesh(CMesh* mesh) { return SetModelMesh(mesh); }

void CXParser::BuildDefaultMesh() {
  _LomixMaterial grey;
  grey.red = grey.green = grey.blue = 128;
  grey.alpha = 0;
  BuildSquare(grey);
}
