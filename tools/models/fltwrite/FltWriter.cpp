/*
 * Turns a scene description into the bytes of a big-endian model file made of records, each led by
 * an opcode and a length. A scene comes from the small helper functions, from the box builder or
 * from a line-based text that the parser reads into the same structures. The builder then lays out
 * the header, textures, vertex palette and items in that order, since faces refer to vertices by
 * byte offsets into the palette. A scene may also carry one fault, which makes the output break
 * the format at a chosen place.
 */
#include "tools/models/fltwrite/FltWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// The largest edge length of the test box: its corners stay well inside the
// range of the model's single-precision vertices.
constexpr double kMaxBoxSize = 1e6;

// A growing big-endian byte stream.
class Out {
 public:
  // The size of this vector is also the write position: record writers note it at their start and
  // pad up to the record's length from it.
  std::vector<unsigned char> b;
  void u8(unsigned v) { b.push_back(static_cast<unsigned char>(v)); }
  // High byte first; u8 keeps only the low eight bits, so 0x1234 goes out as 0x12, 0x34.
  void u16(unsigned v) {
    u8(v >> 8);
    u8(v);
  }
  void u32(uint32_t v) {
    u16(v >> 16);
    u16(v & 0xffff);
  }
  void f32(float f) {
    uint32_t v;
    // Copies the bit pattern; a cast would convert the number to an integer instead.
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void f64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    u32(uint32_t(v >> 32));
    u32(uint32_t(v));
  }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
  // Fills exactly n bytes: a shorter string is padded with zeros, a longer one is cut. A string of
  // n or more characters therefore has no closing zero.
  void text(const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
  }
  // The length counts these four bytes too, so a record without a body has length 4. Nothing
  // compares it with what follows: the caller must write length - 4 more bytes.
  void head(int opcode, unsigned length) {
    u16(unsigned(opcode));
    u16(length);
  }
};

// The opcode must be one that FltVertexRecordSize knows. For size 0 the padding count at the end
// would wrap round to a huge number.
void WriteVertex(Out& o, const tFltVertex& v) {
  const int size = FltVertexRecordSize(v.opcode);
  const size_t start = o.b.size();
  o.head(v.opcode, unsigned(size));
  o.u16(0);  // colour name index
  o.u16(0);  // flags
  o.f64(v.x);
  o.f64(v.y);
  o.f64(v.z);
  if (v.opcode == kFltVertexColourNormal || v.opcode == kFltVertexColourNormalUv) {
    o.f32(0);
    o.f32(0);
    o.f32(1);  // normal
  }
  if (v.opcode == kFltVertexColourNormalUv || v.opcode == kFltVertexColourUv) {
    o.f32(v.u);
    o.f32(v.v);
  }
  // Fills what the opcode's fields left over: a 40-byte record has 32 bytes written and gets 8, a
  // 64-byte one has 52 and gets 12.
  o.zeros(start + size_t(size) - o.b.size());  // packed colour, colour index, reserved
}

// The offsets hold one entry per vertex plus the palette's end. The fault flag is shared by all
// items of a file, so the first corner written uses it up.
void WriteItem(Out& o, const std::vector<uint32_t>& offsets, const tFltItem& it, bool* offsetFault) {
  switch (it.kind) {
    case tFltItem::kPush: o.head(kFltPush, 4); break;
    case tFltItem::kPop: o.head(kFltPop, 4); break;
    case tFltItem::kMatrix:
      o.head(kFltMatrix, 68);
      for (float f : it.matrix) o.f32(f);
      break;
    case tFltItem::kLod: {
      o.head(kFltLevelOfDetail, 80);
      o.text("l1", 8);
      o.u32(0);  // reserved
      o.f64(it.switchIn);
      o.f64(it.switchOut);
      // 32 bytes are already out: head 4, name 8, reserved 4 and two doubles of 8.
      o.zeros(80 - 32);
      break;
    }
    case tFltItem::kGroup:
      o.head(kFltGroup, 44);
      o.text("g1", 8);
      o.zeros(44 - 12);
      break;
    case tFltItem::kObject:
      o.head(kFltObject, 28);
      o.text("o1", 8);
      o.zeros(28 - 12);
      break;
    case tFltItem::kComment:
      o.head(kFltComment, 20);
      o.text("passed over", 16);
      break;
    case tFltItem::kFace: {
      const size_t start = o.b.size();
      o.head(kFltFace, 80);
      o.text("f1", 8);
      o.zeros(28 - 12);
      // A negative index keeps its 16-bit pattern, so -1 is written as 0xffff.
      o.u16(uint16_t(it.pattern));  // 28
      o.zeros(40 - 30);
      o.u16(it.transparency);       // 40
      o.zeros(start + 80 - o.b.size());
      // A face without corners is a bare face record with no vertex list after it.
      if (it.corners.empty()) break;
      // Four bytes of head and four per corner: a four-sided face gives 20.
      o.head(kFltVertexList, unsigned(4 + 4 * it.corners.size()));
      for (uint32_t c : it.corners) {
        // An index past the vertices yields the palette's end, an offset where no vertex starts.
        // The end entry exists even in a scene without vertices, so back() has something to
        // return.
        uint32_t off = c < offsets.size() ? offsets[c] : offsets.back();
        // Moves one offset four bytes into its record, for example 8 to 12, then clears the flag
        // so that the later corners stay right.
        if (*offsetFault) {
          off += 4;
          *offsetFault = false;
        }
        o.u32(off);
      }
      break;
    }
  }
}

}  // namespace

// Sizes include the 4-byte head. The 0 for an unknown opcode doubles as the parser's test for a
// valid vertex type.
int FltVertexRecordSize(int opcode) {
  switch (opcode) {
    case kFltVertexColour: return 40;
    case kFltVertexColourNormal: return 56;
    case kFltVertexColourNormalUv: return 64;
    case kFltVertexColourUv: return 48;
    default: return 0;
  }
}

// Adds up the records before vertex k, matching the offsets BuildFltFile writes: with 64-byte
// vertices, k = 2 gives 8 + 2 * 64 = 136. A k past the last vertex gives the palette's end.
uint32_t FltVertexOffset(const tFltScene& scene, size_t k) {
  uint32_t off = 8;  // the vertex palette record itself
  for (size_t i = 0; i < k && i < scene.vertices.size(); ++i) off += uint32_t(FltVertexRecordSize(scene.vertices[i].opcode));
  return off;
}

std::vector<unsigned char> BuildFltFile(const tFltScene& scene) {
  Out o;
  // Header: id, format revision 1610, then fields the reader passes over.
  o.head(kFltHeader, 324);
  o.text("db", 8);
  o.u32(1610);
  o.zeros(324 - 16);
  switch (scene.fault) {
    case tFltFault::kZeroLength: o.head(kFltComment, 0); break;
    case tFltFault::kShortLength:
      // A length of 2 is smaller than the head that holds it; the 16 bytes after it are not
      // covered.
      o.head(kFltComment, 2);
      o.zeros(16);
      break;
    // No push has been written yet at this point, so the pop has no level to close.
    case tFltFault::kPopAtLevelZero: o.head(kFltPop, 4); break;
    default: break;
  }
  for (const tFltTexture& t : scene.textures) {
    o.head(kFltTexturePalette, 216);
    o.text(t.name, 200);
    o.u32(uint32_t(t.pattern));
    o.zeros(8);  // x and y location in the palette
  }
  // Each vertex's offset from the palette's start, and the palette's end.
  std::vector<uint32_t> offsets;
  offsets.reserve(scene.vertices.size() + 1);
  // Offsets count from the start of the palette record, whose own 8 bytes come first. Two 40-byte
  // vertices get 8 and 48, and the end is 88.
  uint32_t palette = 8;
  for (const tFltVertex& v : scene.vertices) {
    offsets.push_back(palette);
    palette += uint32_t(FltVertexRecordSize(v.opcode));
  }
  offsets.push_back(palette);
  // The record's length covers only its own 8 bytes; the 32-bit value after it tells how far the
  // vertices reach.
  o.head(kFltVertexPalette, 8);
  o.u32(palette);
  for (const tFltVertex& v : scene.vertices) WriteVertex(o, v);
  // The extra pushes are closed by as many pops after the items, so only the depth is unusual, not
  // the balance.
  const int depth = scene.fault == tFltFault::kDeepNesting ? 25 : 0;
  for (int i = 0; i < depth; ++i) o.head(kFltPush, 4);
  bool offsetFault = scene.fault == tFltFault::kOffsetOffPalette;
  for (const tFltItem& it : scene.items) WriteItem(o, offsets, it, &offsetFault);
  for (int i = 0; i < depth; ++i) o.head(kFltPop, 4);
  // Announces 404 bytes, but the file ends after 8 of them. This must stay the last record
  // written.
  if (scene.fault == tFltFault::kRecordPastFile) {
    o.head(kFltVertexList, 4 + 4 * 100);
    o.u32(8);
  }
  return o.b;
}

bool WriteFltFile(const std::string& path, const tFltScene& scene) {
  const std::vector<unsigned char> bytes = BuildFltFile(scene);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, because fclose stands first in the condition. Its
  // result counts too, since buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

tFltItem FltSimple(tFltItem::Kind kind) {
  tFltItem it;
  it.kind = kind;
  return it;
}

tFltItem FltFace(std::vector<uint32_t> corners, int16_t pattern, uint16_t transparency) {
  tFltItem it = FltSimple(tFltItem::kFace);
  it.corners = std::move(corners);
  it.pattern = pattern;
  it.transparency = transparency;
  return it;
}

tFltItem FltLod(double switchIn, double switchOut) {
  tFltItem it = FltSimple(tFltItem::kLod);
  it.switchIn = switchIn;
  it.switchOut = switchOut;
  return it;
}

tFltItem FltMatrix(const float rows[16]) {
  tFltItem it = FltSimple(tFltItem::kMatrix);
  // The size is taken from the item's array, because rows is only a pointer here; the caller must
  // supply all 16 values.
  std::memcpy(it.matrix, rows, sizeof it.matrix);
  return it;
}

// Returns the new vertex's index, which is what a face lists as a corner. Vertices are only
// appended, so earlier indices stay valid.
uint32_t FltAddVertex(tFltScene* scene, double x, double y, double z, float u, float v, int opcode) {
  tFltVertex vx;
  vx.opcode = opcode;
  vx.x = x;
  vx.y = y;
  vx.z = z;
  vx.u = u;
  vx.v = v;
  scene->vertices.push_back(vx);
  return uint32_t(scene->vertices.size() - 1);
}

// Each side gets four vertices of its own, 24 in all, so that every side can carry the full set of
// texture corners. A size of 2 puts the corners at -1 and 1 on each axis.
tFltScene FltBoxScene(double size) {
  tFltScene s;
  const double h = size / 2;
  // Each side: its outward axis and sign, corners counter-clockwise from outside.
  static const int kSides[6][4][3] = {
      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      // +x
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},      // +y
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      // +z
      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},  // -x
      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // -y
      {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},  // -z
  };
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  s.items.push_back(FltSimple(tFltItem::kGroup));
  // The push and the pop after the loop enclose the six faces, making them children of the group.
  s.items.push_back(FltSimple(tFltItem::kPush));
  for (const auto& side : kSides) {
    std::vector<uint32_t> corners;
    for (int c = 0; c < 4; ++c)
      corners.push_back(FltAddVertex(&s, side[c][0] * h, side[c][1] * h, side[c][2] * h, kUv[c][0], kUv[c][1]));
    s.items.push_back(FltFace(corners));
  }
  s.items.push_back(FltSimple(tFltItem::kPop));
  return s;
}

// Adds to the given scene line by line, so after a failure it still holds what the earlier lines
// added. A box line replaces the whole scene, including textures and a fault set before it.
bool ParseFltScene(const std::string& text, tFltScene* scene, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Blank lines and comments are counted too, so that messages give the line's true number in
    // the text.
    ++number;
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    if (word == "box") {
      // The edge length: a box has a size above 0 that a model can hold.
      double size = 1;
      std::string given;
      if (in >> given) {
        char* end = nullptr;
        size = std::strtod(given.c_str(), &end);
        // Text left after the number, as in "2x", is refused, and so are infinity and
        // not-a-number. A box line without a length keeps size 1.
        if (*end != 0 || !std::isfinite(size) || size <= 0 || size > kMaxBoxSize)
          return fail("box takes an edge length above 0 and at most " + std::to_string(int(kMaxBoxSize)) +
                      ", not " + given);
      }
      *scene = FltBoxScene(size);
    } else if (word == "texture") {
      tFltTexture t;
      // The default is the number of textures so far, and it stands when the line ends after the
      // name.
      t.pattern = int32_t(scene->textures.size());
      if (!(in >> t.name)) return fail("texture needs a name");
      in >> t.pattern;
      scene->textures.push_back(t);
    } else if (word == "vertex") {
      tFltVertex v;
      if (!(in >> v.opcode >> v.x >> v.y >> v.z) || FltVertexRecordSize(v.opcode) == 0)
        return fail("vertex needs a type 68..71 and x y z");
      in >> v.u >> v.v;
      scene->vertices.push_back(v);
    } else if (word == "push" || word == "pop" || word == "group" || word == "object" || word == "comment") {
      const tFltItem::Kind kind = word == "push"    ? tFltItem::kPush
                                  : word == "pop"   ? tFltItem::kPop
                                  : word == "group" ? tFltItem::kGroup
                                  : word == "object" ? tFltItem::kObject
                                                     : tFltItem::kComment;
      scene->items.push_back(FltSimple(kind));
    } else if (word == "matrix") {
      float m[16];
      for (float& f : m)
        if (!(in >> f)) return fail("matrix needs 16 numbers");
      scene->items.push_back(FltMatrix(m));
    } else if (word == "lod") {
      double a, b;
      if (!(in >> a >> b)) return fail("lod needs switch-in and switch-out");
      scene->items.push_back(FltLod(a, b));
    } else if (word == "face") {
      int pattern = -1;
      unsigned transparency = 0;
      if (!(in >> pattern >> transparency)) return fail("face needs a pattern index and a transparency");
      std::vector<uint32_t> corners;
      uint32_t c;
      // Stops at the end of the line or at the first word that is not a number; a face may end up
      // with no corners.
      while (in >> c) {
        if (c >= scene->vertices.size())
          return fail("face names vertex " + std::to_string(c) + ", past the " + std::to_string(scene->vertices.size()) +
                      " vertices given before it (numbered from 0)");
        corners.push_back(c);
      }
      // Both values are cut to the 16 bits their fields have in the face record.
      scene->items.push_back(FltFace(corners, int16_t(pattern), uint16_t(transparency)));
    } else if (word == "fault") {
      std::string f;
      in >> f;
      // The scene holds a single fault, so a later fault line replaces an earlier one.
      if (f == "zero-length") scene->fault = tFltFault::kZeroLength;
      else if (f == "short-length") scene->fault = tFltFault::kShortLength;
      else if (f == "offset-off-palette") scene->fault = tFltFault::kOffsetOffPalette;
      else if (f == "record-past-file") scene->fault = tFltFault::kRecordPastFile;
      else if (f == "deep-nesting") scene->fault = tFltFault::kDeepNesting;
      else if (f == "pop-at-level-zero") scene->fault = tFltFault::kPopAtLevelZero;
      else return fail("unknown fault " + f);
    } else {
      return fail("unknown item " + word);
    }
  }
  return true;
}
