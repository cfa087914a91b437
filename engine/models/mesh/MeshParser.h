// CMeshParser: the base of every model reader. It holds one model's geometry
// in the neutral form a mesh is built from (vertices, texture coordinates,
// triangle indices, one material per triangle, the material list and the
// model's position), loads the texture images the materials name, orders
// the triangles so that those sharing a texture follow each other, and fills
// a CMesh when the mesh asks for its data. It is a loadable of kind 4, so a
// model read once is shared through the types registry by every mesh that
// shows it. CUserParser is the variant filled straight from the caller's
// arrays (a mesh the caller computed).
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/streaming/loadable/LomixLoadable.h"

class CMesh;
class CLomixTypesManager;

// The material of a face in every mesh reader.
struct _LomixMaterial {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  char* textureName = nullptr;          // owned by the parser; null: no image
  CLomixLoadable* texture = nullptr;    // the loaded texture type, or null
};

// The messages of the mesh fill, by the step that failed.
constexpr const char* kMeshParserSource = "MeshParser";
constexpr int kLineOptimize = 596;
constexpr int kLineSetVertices = 602;
constexpr int kLineSetIndices = 614;
constexpr int kLineBuildFaces = 620;
constexpr int kLineSetTexture = 626;

class CMeshParser : public CLomixLoadable {
 public:
  // A parser of kind 4 with no path; textures are created through registry
  // (may be null: no textures are loaded).
  explicit CMeshParser(CMesh* mesh, CLomixTypesManager* registry = nullptr);
  CMeshParser(const char* folder, const char* file, tLoadableType kind, CLomixTypesManager* registry);
  // Gives back the material textures and frees the arrays.
  ~CMeshParser() override;

  // Copies the caller's arrays (see _LomixMaterial for the texture rule).
  void Initialize(int vertexCount, const double* vertices, int indexCount, const uint16_t* indices,
                  const double* uvs, int materialCount, const int* faceMaterials,
                  const _LomixMaterial* materials);
  // 1 when the data keep the invariants: the index count a multiple of 3,
  // every index below the vertex count, every face material below the
  // material count, counts not negative.
  int CheckData() const;
  // Loads the texture of every material that names one: by the name, then
  // by the file name next to the model. For a model read from a file, a
  // name outside the model's folder (a root, or steps that climb above the
  // folder) is not opened: the material stays without its texture and a
  // warning is kept (TextureWarnings).
  void LoadTextures();
  // The texture names LoadTextures refused, each with its reason.
  const std::vector<std::string>& TextureWarnings() const { return m_TextureWarnings; }
  // One texture image as a composite of kind 5 around a frame type, or null.
  // A name beginning with '<' is inline content, passed whole, unless
  // inlineContent is false: then every name is split into folder and file.
  static CLomixLoadable* LoadBmp(CLomixTypesManager* registry, const char* name, bool inlineContent = true);
  // Orders the triangles so that triangles sharing a texture are consecutive.
  void SortTextures();

  // Fills the mesh; 1, or 0 with the reason in the engine's error text.
  virtual int SetMesh(CMesh* mesh);
  // Reads the model's file: 0, or an error. The base has nothing to read.
  virtual int LoadPath(int flag);
  // A new mesh on this parser.
  virtual CMesh* CreateNewMesh();
  int Refresh() override { return 0; }

  // Frees the arrays and gives back the material textures.
  void DestroyParser();
  // Empties the arrays and counts without giving anything back.
  void InitParser();
  // The path held in the file buffer up to its last backslash; "" when none.
  void GetCurrPath(char* out) const;

  CLomixTypesManager* Registry() const { return m_pRegistry; }
  // Why the last LoadPath failed (the reader's message); empty when it did not.
  const std::string& LoadError() const { return m_LoadError; }

  int32_t m_nReader = 1;
  std::vector<double> m_Vertices;  // 3 per vertex
  std::vector<double> m_Uvs;       // 2 per vertex
  std::vector<uint16_t> m_Indices;
  std::vector<int32_t> m_FaceMaterials;
  std::vector<_LomixMaterial> m_Materials;
  int32_t m_nMaterials = 0, m_nVertices = 0, m_nOptimizedVertices = 0, m_nIndices = 0;
  double m_dPosition[3] = {};
  CMesh* m_pMesh = nullptr;
  std::string m_FileBuffer;

 protected:
  // Frees the material list, giving back textures the registry still knows.
  void FreeMaterials();

  // What the model readers share. Reads the model's file again; a failure is
  // told through the engine's error text ("Failed to load" the file, then the
  // reader's reason), and the parser is ready either way. With
  // successClears a read that succeeds also sets the engine's error code to
  // 0 (the OpenFlight reader's rule). Answers 0.
  int RefreshModelFile(bool successClears = false);
  // SetMesh, the mesh then marked a model mesh.
  int SetModelMesh(CMesh* mesh);
  // The placeholder square shown while a model cannot be had: 20 m a side,
  // two triangles, one material.
  void BuildSquare(const _LomixMaterial& material);

  CLomixTypesManager* m_pRegistry = nullptr;
  std::string m_LoadError;
  // Set by the readers of model files: texture names must lie inside the
  // model's folder.
  bool m_bTexturesInFolder = false;
  std::vector<std::string> m_TextureWarnings;
};

// Whether name lies inside folder: it starts with the folder (when there is
// one; otherwise it must not start at a root or a drive) and its steps after
// it, "." and ".." resolved, never climb above the folder. Both separators
// count.
bool NameInsideFolder(const std::string& folder, const std::string& name);

class CUserParser : public CMeshParser {
 public:
  explicit CUserParser(CLomixTypesManager* registry = nullptr) : CMeshParser(nullptr, registry) {}
  // Initialize, LoadTextures and SortTextures; 0 when the data break the
  // invariants (nothing is kept then), else 1.
  int LoadUserMesh(int vertexCount, const double* vertices, int indexCount, const uint16_t* indices,
                   const double* uvs, int materialCount, const int* faceMaterials,
                   const _LomixMaterial* materials);
  // The same, then SetMesh with the parser's own mesh; 1 when that fills it.
  int LoadUserMeshOld(int vertexCount, const double* vertices, int indexCount, const uint16_t* indices,
                      const double* uvs, int materialCount, const int* faceMaterials,
                      const _LomixMaterial* materials);
};
