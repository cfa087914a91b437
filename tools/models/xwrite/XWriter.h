// Writes binary DirectX model files (".x", "bin " encoding, "0032" or
// "0064" floats) from a small scene description, in the token layout the
// model reader reads: a mesh with vertices, n-gon faces, a material list of
// inline materials and references to named top-level materials, texture
// coordinates, and optionally objects and templates the reader skips. Also
// writes the malformed variants the reader must refuse. Used by tests, the
// fuzz corpus, the benchmark and the xwrite tool; proved by reading its files
// back through the reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct tXMaterial {
  std::string name;     // top-level materials: the name they are referenced by
  float rgba[4] = {1, 1, 1, 1};
  std::string texture;  // "TextureFilename", empty for none
};

// One entry of the mesh's material list: an inline material or a reference
// to a named top-level material.
struct tXListEntry {
  bool reference = false;
  tXMaterial material;  // inline
  std::string ref;      // reference: the top-level material's name
};

enum class tXFault {
  kNone,
  kCountPastEnd,       // the vertex float list announces more floats than follow
  kIndexPastVertices,  // a face names a vertex number past the vertex count
  kMaterialPastList,   // a face-material entry names a material past the list
  kTextHeader,         // "txt " encoding
  kBadFloatSize,       // "0016"
  kBadMagic,           // not "xof "
  kTruncated,          // the file stops inside the mesh
};

struct tXScene {
  int floatBits = 32;  // 32 or 64
  std::string meshName = "single_mesh_object";
  bool meshNamed = true;
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::vector<uint32_t>> faces;
  std::vector<tXMaterial> topMaterials;  // named top-level materials, before the mesh
  std::vector<tXListEntry> materialList;
  std::vector<uint32_t> faceMaterials;   // one per face
  bool materialListCount = true;         // write the material list at all
  std::vector<std::array<double, 2>> uvs;
  bool uvsBeforeList = false;            // texture coordinates written before the material list
  bool unknownObjects = false;           // a template and an unknown object, top level and in the mesh
  tXFault fault = tXFault::kNone;
};

// The file's bytes.
std::vector<unsigned char> BuildXFile(const tXScene& scene);
// Writes the file; false when it cannot be written.
bool WriteXFile(const std::string& path, const tXScene& scene);

// A unit cube of 24 vertices (4 per side, so that each side has its own
// texture coordinates), 6 quad faces and two materials: sides 0 to 2 use
// material 0, sides 3 to 5 material 1. Texture coordinates run 0.25 .. 0.75.
tXScene CubeScene(int floatBits);

// Reads a scene description (see xwrite's usage); false with a message when
// a line cannot be understood.
bool ParseXScene(const std::string& text, tXScene* scene, std::string* error);
