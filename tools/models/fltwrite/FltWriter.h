// Writes big-endian OpenFlight model files from a small scene description:
// a header, a texture palette, a vertex palette of vertex records (with
// colour; with colour and normal; with colour, normal and texture; with
// colour and texture), then the hierarchy in order: push and pop, matrices,
// level-of-detail nodes, faces with their vertex lists, and records a reader
// passes over (groups, objects, comments). Also writes the malformed
// variants a reader must refuse. Used by tests, the fuzz corpus, the
// benchmark and the fltwrite tool; proved by reading its files back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Record opcodes.
enum : int {
  kFltHeader = 1,
  kFltGroup = 2,
  kFltObject = 4,
  kFltFace = 5,
  kFltPush = 10,
  kFltPop = 11,
  kFltComment = 31,
  kFltMatrix = 49,
  kFltTexturePalette = 64,
  kFltVertexPalette = 67,
  kFltVertexColour = 68,
  kFltVertexColourNormal = 69,
  kFltVertexColourNormalUv = 70,
  kFltVertexColourUv = 71,
  kFltVertexList = 72,
  kFltLevelOfDetail = 73,
};

struct tFltVertex {
  int opcode = kFltVertexColourUv;  // 68 .. 71
  double x = 0, y = 0, z = 0;
  float u = 0, v = 0;  // written by 70 and 71
};

struct tFltTexture {
  std::string name;
  int32_t pattern = 0;
};

// One record of the hierarchy, written in order.
struct tFltItem {
  enum Kind { kPush, kPop, kMatrix, kLod, kFace, kGroup, kObject, kComment } kind = kPush;
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row by row
  double switchIn = 0, switchOut = 0;
  int16_t pattern = -1;         // face: texture pattern index, -1 none
  uint16_t transparency = 0;    // face: 0 opaque
  std::vector<uint32_t> corners;  // face: vertex numbers (its vertex list)
};

enum class tFltFault {
  kNone,
  kZeroLength,         // a record of length 0 after the header
  kShortLength,        // a record of length 2 after the header
  kOffsetOffPalette,   // the first vertex list offset points into a vertex record
  kRecordPastFile,     // the last vertex list announces more bytes than follow
  kDeepNesting,        // 25 pushes around the faces
  kPopAtLevelZero,     // a pop before the first push (a reader ignores it)
};

struct tFltScene {
  std::vector<tFltTexture> textures;
  std::vector<tFltVertex> vertices;
  std::vector<tFltItem> items;
  tFltFault fault = tFltFault::kNone;
};

// The file's bytes.
std::vector<unsigned char> BuildFltFile(const tFltScene& scene);
// Writes the file; false when it cannot be written.
bool WriteFltFile(const std::string& path, const tFltScene& scene);

// The byte offset of vertex number k from the start of the vertex palette.
uint32_t FltVertexOffset(const tFltScene& scene, size_t k);
// The size of a vertex record of the opcode (0 for other opcodes).
int FltVertexRecordSize(int opcode);

// Scene building helpers.
tFltItem FltFace(std::vector<uint32_t> corners, int16_t pattern = -1, uint16_t transparency = 0);
tFltItem FltLod(double switchIn, double switchOut);
tFltItem FltMatrix(const float rows[16]);
tFltItem FltSimple(tFltItem::Kind kind);
// Appends a vertex and returns its number.
uint32_t FltAddVertex(tFltScene* scene, double x, double y, double z, float u = 0, float v = 0,
                      int opcode = kFltVertexColourUv);

// An axis-aligned cube of side size centred on the origin: 24 vertices (4
// per side) and 6 untextured, opaque quad faces, corners counter-clockwise
// seen from outside.
tFltScene FltBoxScene(double size);

// Reads a scene description (see fltwrite's usage); false with a message
// when a line cannot be understood.
bool ParseFltScene(const std::string& text, tFltScene* scene, std::string* error);
