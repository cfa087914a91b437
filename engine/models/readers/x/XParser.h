// CXParser: reads DirectX models (".x", binary encoding, 32- or 64-bit
// floats) into the mesh parser base: one mesh object with its material list
// and texture coordinates, plus named top-level materials; every other object
// and template is skipped by brace counting. Text-encoded and compressed
// files are refused. While its file downloads it supplies a placeholder
// square, and it rereads the file when the download arrives.
//
// Files come from URLs: every count is bounded by the bytes left, every
// vertex number is checked against the vertex count and every face material
// against the material count, and at most 65,536 vertices are taken. A bad
// file fails like a bad header: LoadPath(1) answers 1 with the reason in the
// engine's error text.
//
// Threads: the browser's thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/models/mesh/MeshParser.h"

class BinInputBuffer;

constexpr const char* kXParserSource = "MeshXParser";
constexpr int kMaxModelVertices = 65536;

class CXParser : public CMeshParser {
 public:
  CXParser(const char* folder, const char* name, CLomixTypesManager* registry);
  ~CXParser() override;

  // 0 builds the placeholder square; 1 reads the file: 0, or 1 when it
  // cannot be parsed.
  int LoadPath(int flag) override;
  // The file arrived: reads it; a failure is stored as the engine's error
  // "Failed to load <folder>\<name>". Load state 2; 0.
  int Refresh() override;
  // The base's fill, then the mesh becomes a model mesh.
  int SetMesh(CMesh* mesh) override;

  // Reads the bytes of a model file directly (tests, fuzzing): the parse of
  // LoadPath(1) without the textures. 1 when parsed.
  int ParseBytes(const void* bytes, size_t size);

  // 1 for names ending in ".x" (longer than 2) or ".xpc" (longer than 4), any case.
  static int IsXFileName(const char* name);

 private:
  struct tNamedMaterial {
    bool named = false;
    std::string name;
    _LomixMaterial material;
  };

  int StartParsing(BinInputBuffer& in);
  void BuildDefaultMesh();
  void ClearNamedMaterials();

  // The parse's own state; the byte reader lives only during a parse.
  class Parse;
  friend class Parse;

  int32_t m_nLastMaterial = -1;
  int32_t m_nFaceMaterialEntries = 0;
  int32_t m_nFloatBits = 32;
  std::vector<tNamedMaterial> m_Named;
};
