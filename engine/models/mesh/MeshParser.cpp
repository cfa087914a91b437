/*
 * Holds a model's geometry, tests it, attaches its texture images and passes it on to a CMesh.
 * Data enters through Initialize, goes through CheckData, gets its images in LoadTextures and is
 * regrouped by SortTextures; SetMesh then hands it to the mesh step by step. The order matters,
 * because SortTextures compares the texture pointers that LoadTextures stored. The names and
 * texture references gathered on the way belong to m_Materials until FreeMaterials gives them
 * back.
 */
#include "engine/models/mesh/MeshParser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FrameType.h"
#include "wximpl/sync/LomixList.h"

namespace {

// The copy comes from new char[] and is freed with delete[] in FreeMaterials. The n + 1 bytes take
// in the terminating zero, so an empty name still gets a buffer and stays distinct from null,
// which means no image.
char* CopyName(const char* name) {
  if (!name) return nullptr;
  const size_t n = std::strlen(name);
  char* copy = new char[n + 1];
  std::memcpy(copy, name, n + 1);
  return copy;
}

// Splits a path at its last '/' into folder (with the '/') and file.
void SplitPath(const char* path, std::string* folder, std::string* file) {
  const char* slash = std::strrchr(path, '/');
  *folder = slash ? std::string(path, slash + 1) : std::string();
  *file = slash ? std::string(slash + 1) : std::string(path);
}

}  // namespace

// The mesh is only remembered, not owned: the destructor and DestroyParser leave m_pMesh alone.
CMeshParser::CMeshParser(CMesh* mesh, CLomixTypesManager* registry)
    : CLomixLoadable(LOADABLE_MODEL), m_pMesh(mesh), m_pRegistry(registry) {}

CMeshParser::CMeshParser(const char* folder, const char* file, tLoadableType kind, CLomixTypesManager* registry)
    : CLomixLoadable(folder, file, kind), m_pRegistry(registry) {}

CMeshParser::~CMeshParser() { DestroyParser(); }

// An array passed as null is replaced by zeros, so the stored arrays have the sizes their counts
// call for. The inputs must not be this parser's own arrays, since DestroyParser empties those
// before anything is copied.
void CMeshParser::Initialize(int vertexCount, const double* vertices, int indexCount, const uint16_t* indices,
                             const double* uvs, int materialCount, const int* faceMaterials,
                             const _LomixMaterial* materials) {
  DestroyParser();
  m_nVertices = std::max(vertexCount, 0);
  m_nIndices = std::max(indexCount, 0);
  m_nMaterials = std::max(materialCount, 0);
  // The count is widened before the multiplication: as an int, 3 * count would overflow above
  // 715827882 vertices.
  if (vertices) m_Vertices.assign(vertices, vertices + 3 * size_t(m_nVertices));
  else m_Vertices.assign(3 * size_t(m_nVertices), 0.0);
  if (uvs) m_Uvs.assign(uvs, uvs + 2 * size_t(m_nVertices));
  else m_Uvs.assign(2 * size_t(m_nVertices), 0.0);
  if (indices) m_Indices.assign(indices, indices + m_nIndices);
  else m_Indices.assign(m_nIndices, 0);
  // Seven indices make two faces here; the stray index is left for CheckData, which refuses a
  // count that is not a multiple of 3.
  const size_t faces = size_t(m_nIndices) / 3;
  if (faceMaterials) m_FaceMaterials.assign(faceMaterials, faceMaterials + faces);
  else m_FaceMaterials.assign(faces, 0);
  m_Materials.resize(m_nMaterials);
  // Without a material array the resized entries keep their defaults: colour and alpha 0, no name,
  // no texture.
  for (int i = 0; i < m_nMaterials && materials; ++i) {
    _LomixMaterial& m = m_Materials[i];
    const _LomixMaterial& in = materials[i];
    m.red = in.red, m.green = in.green, m.blue = in.blue, m.alpha = in.alpha;
    m.textureName = CopyName(in.textureName);
    // A texture the caller loaded is taken over as it is; a named one is
    // left to LoadTextures.
    m.texture = in.textureName ? nullptr : in.texture;
  }
}

int CMeshParser::CheckData() const {
  // Initialize clamps the counts, but the fields are public and can be filled without it, so they
  // are tested here again.
  if (m_nVertices < 0 || m_nIndices < 0 || m_nMaterials < 0) return 0;
  if (m_nIndices % 3 != 0) return 0;
  if (m_Vertices.size() != 3 * size_t(m_nVertices) || m_Indices.size() != size_t(m_nIndices)) return 0;
  for (uint16_t i : m_Indices)
    if (i >= m_nVertices) return 0;
  // With two materials, 0 and 1 pass and 2 fails. With none, a face may only hold 0, the value
  // Initialize fills in.
  for (int32_t m : m_FaceMaterials)
    if (m < 0 || (m >= m_nMaterials && m_nMaterials > 0) || (m_nMaterials == 0 && m != 0)) return 0;
  return 1;
}

// Makes a frame type for the image and a composite around it, and returns only the composite,
// which FreeMaterials later releases. The answer is null without a registry or a name, or when
// either creation fails.
CLomixLoadable* CMeshParser::LoadBmp(CLomixTypesManager* registry, const char* name, bool inlineContent) {
  if (!registry || !name) return nullptr;
  std::string folder, file;
  if (inlineContent && name[0] == '<') file = name;  // inline content, whole
  else SplitPath(name, &folder, &file);
  CLomixLoadable* frame = registry->CreateType(folder.c_str(), file.c_str(), LOADABLE_FRAME, 1);
  if (!frame) return nullptr;
  CLomixList members;
  members.AddElement(frame);
  CLomixLoadable* composite = registry->CreateComplexType(&members, LOADABLE_COMPOSITE);
  if (composite) composite->SetScale(1.0, 1.0, 1.0);
  return composite;
}

// With the folder "models/house", the name "models/house/tex/../wall.png" passes: its steps take
// the depth to 1, 0 and 1. "models/house2/wall.png" fails, because a separator must follow the
// folder's 12 characters. The folder is compared character by character, so upper and lower case
// differ.
bool NameInsideFolder(const std::string& folder, const std::string& name) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  std::string base = folder;
  while (!base.empty() && separator(base.back())) base.pop_back();
  size_t at = 0;
  // A folder made only of separators, such as "/", leaves base empty but is still a folder: the
  // name must then start with a separator too.
  if (!base.empty() || (!folder.empty() && separator(folder[0]))) {
    // The folder itself, then a separator.
    if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0 || !separator(name[base.size()]))
      return false;
    at = base.size() + 1;
  } else if (name.empty() || separator(name[0]) || (name.size() >= 2 && name[1] == ':')) {
    return false;  // a root or a drive
  }
  int depth = 0;
  bool file = false;
  while (at <= name.size()) {
    size_t end = at;
    while (end < name.size() && !separator(name[end])) ++end;
    const std::string step = name.substr(at, end - at);
    // The depth is tested at each step, not at the end: "../a/b" would finish at depth 1 but has
    // already left the folder at its first step.
    if (step == "..") {
      if (--depth < 0) return false;
      file = false;
    } else if (!step.empty() && step != ".") {
      ++depth;
      file = true;
    }
    at = end + 1;
  }
  // A name that closes with "..", such as "a/b/..", names no file and fails although its depth is
  // 1.
  return file && depth > 0;
}

// Only materials with a name are touched, so a texture taken over in Initialize stays. Without a
// registry LoadBmp answers null and the named materials get no image.
void CMeshParser::LoadTextures() {
  const char* folder = GetFolder();
  m_TextureWarnings.clear();
  for (_LomixMaterial& m : m_Materials) {
    if (!m.textureName) continue;
    const bool outside = m_bTexturesInFolder && !NameInsideFolder(folder ? folder : "", m.textureName);
    CLomixLoadable* texture = outside ? nullptr : LoadBmp(m_pRegistry, m.textureName);
    if (!texture && folder && *folder) {
      // A name whose path is not valid where the model now lies: next to the
      // model. That name lies inside the model's folder, so it is looked for
      // also when the name given points outside.
      std::string dir, file;
      SplitPath(m.textureName, &dir, &file);
      std::string base(folder);
      if (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
      if (!file.empty() && file != "." && file != "..") texture = LoadBmp(m_pRegistry, (base + "/" + file).c_str());
    }
    // A refused name leaves a warning only when the search next to the model found nothing either.
    if (!texture && outside)
      m_TextureWarnings.push_back(std::string("texture \"") + m.textureName +
                                  "\" lies outside the model's folder: not loaded");
    m.texture = texture;
  }
}

// Example: materials 0 and 2 name "brick", 1 names "glass", and the faces hold 1, 2, 0, 1.
// Material 0 goes first, its sharer 2 next, then 1, so the faces become 0, 2, 1, 1 and the
// triangles move in the old order 2, 1, 0, 3. Triangles of one material keep their order.
void CMeshParser::SortTextures() {
  const int F = m_nIndices / 3, M = m_nMaterials;
  if (M == 0 || F == 0) return;
  // Step 1: the triangles by material number, each material's in order.
  std::vector<std::vector<int>> byMaterial(std::max(M, 1));
  for (int f = 0; f < F; ++f) {
    if (M <= 1) byMaterial[0].push_back(f);
    else if (m_FaceMaterials[f] >= 0 && m_FaceMaterials[f] < M) byMaterial[m_FaceMaterials[f]].push_back(f);
  }
  // Step 2: materials that share a texture follow the first of them, in
  // material order. Sharing: the same material, equal texture names, or the
  // same loaded texture.
  std::unordered_map<std::string, std::vector<int>> byName;
  std::unordered_map<const CLomixLoadable*, std::vector<int>> byTexture;
  for (int m = 0; m < M; ++m) {
    if (byMaterial[m].empty()) continue;
    if (m_Materials[m].textureName) byName[m_Materials[m].textureName].push_back(m);
    if (m_Materials[m].texture) byTexture[m_Materials[m].texture].push_back(m);
  }
  // The new order is built in copies, because take still reads from the members; writing in place
  // would overwrite triangles not yet moved.
  std::vector<uint16_t> indices(m_Indices);
  std::vector<int32_t> materials(m_FaceMaterials);
  std::vector<char> placed(M, 0);
  size_t out = 0;
  auto take = [&](int m) {
    placed[m] = 1;
    for (int f : byMaterial[m]) {
      std::memcpy(&indices[3 * out], &m_Indices[3 * size_t(f)], 3 * sizeof(uint16_t));
      materials[out++] = M <= 1 ? 0 : m;
    }
  };
  // Only materials that share directly with m are gathered. One that is linked merely through
  // another sharer waits for its own turn.
  std::vector<int> sharing;
  for (int m = 0; m < M; ++m) {
    if (placed[m] || byMaterial[m].empty()) continue;
    sharing.clear();
    if (m_Materials[m].textureName) {
      for (int k : byName[m_Materials[m].textureName])
        if (!placed[k] && k != m) sharing.push_back(k);
    }
    if (m_Materials[m].texture) {
      for (int k : byTexture[m_Materials[m].texture])
        if (!placed[k] && k != m) sharing.push_back(k);
    }
    // Sorting restores material order after the two lookups. A material that shares both name and
    // texture is listed twice, and taking it twice would copy its triangles again and could run
    // past the arrays.
    std::sort(sharing.begin(), sharing.end());
    sharing.erase(std::unique(sharing.begin(), sharing.end()), sharing.end());
    take(m);
    for (int k : sharing) take(k);
  }
  // Triangles whose material lies outside the list were not taken: the
  // arrays' tail keeps what it held.
  std::copy(indices.begin(), indices.begin() + 3 * out, m_Indices.begin());
  std::copy(materials.begin(), materials.begin() + out, m_FaceMaterials.begin());
}

// Remembers the mesh, then fills it in a fixed order: vertices, pivot, indices, faces, textures.
// The first step that fails records its error and ends the fill; the steps done before it are not
// undone.
int CMeshParser::SetMesh(CMesh* mesh) {
  m_pMesh = mesh;
  if (!mesh) return 0;
  // The working copy lives only during the fill, whatever step fails.
  std::vector<double> working(m_Vertices);
  // The count is passed by pointer and may come back changed, so each fill starts again from
  // m_nVertices.
  m_nOptimizedVertices = m_nVertices;
  if (!mesh->OptimizeVertices(working.data(), &m_nOptimizedVertices, m_Indices.data(), m_nIndices)) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshParserSource, kLineOptimize, " Vertices could not be optimized");
    return 0;
  }
  if (!mesh->SetVertices(working.data(), m_nOptimizedVertices)) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshParserSource, kLineSetVertices, " Vertices could not be set");
    return 0;
  }
  mesh->SetPivot(m_dPosition[0], m_dPosition[1], m_dPosition[2]);
  working = {};
  if (!mesh->SetIndices(m_Indices.data(), m_nIndices)) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshParserSource, kLineSetIndices, " Indices could not be set");
    return 0;
  }
  if (!mesh->BuildFaces(m_FaceMaterials.data(), m_nMaterials, 0)) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshParserSource, kLineBuildFaces, " Faces could not be built");
    return 0;
  }
  if (!mesh->SetTexture(m_Indices.data(), m_Uvs.data(), m_FaceMaterials.data(), m_nMaterials,
                        m_Materials.data(), nullptr, 0)) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshParserSource, kLineSetTexture, " Textures could not be set");
    return 0;
  }
  return 1;
}

int CMeshParser::LoadPath(int) { return 0; }

CMesh* CMeshParser::CreateNewMesh() { return new CMesh(this); }

// A texture is released only if the registry still finds it, and a parser without a registry
// releases none. Clearing m_Materials by other means would lose the names, which nothing else
// frees.
void CMeshParser::FreeMaterials() {
  for (_LomixMaterial& m : m_Materials) {
    if (m.texture && m_pRegistry && m_pRegistry->Find(m.texture)) m_pRegistry->Release(m.texture);
    delete[] m.textureName;
  }
  m_Materials.clear();
}

void CMeshParser::DestroyParser() {
  FreeMaterials();
  m_Vertices.clear();
  m_Uvs.clear();
  m_Indices.clear();
  m_FaceMaterials.clear();
  m_nVertices = m_nIndices = m_nMaterials = 0;
}

// Unlike DestroyParser this also resets the position and the reader number, but it drops names and
// textures without freeing them.
void CMeshParser::InitParser() {
  m_nReader = 1;
  m_dPosition[0] = m_dPosition[1] = m_dPosition[2] = 0;
  m_Vertices.clear();
  m_Uvs.clear();
  m_Indices.clear();
  m_FaceMaterials.clear();
  m_Materials.clear();
  m_nVertices = m_nIndices = m_nMaterials = 0;
}

// out must have room for the path and its terminating zero, as no size is passed. A buffer holding
// "a\b\c.x" gives "a\b\", and only backslashes count.
void CMeshParser::GetCurrPath(char* out) const {
  const size_t slash = m_FileBuffer.find_last_of('\\');
  const std::string path = slash == std::string::npos ? std::string() : m_FileBuffer.substr(0, slash + 1);
  std::memcpy(out, path.c_str(), path.size() + 1);
}

int CUserParser::LoadUserMesh(int vertexCount, const double* vertices, int indexCount, const uint16_t* indices,
                              const double* uvs, int materialCount, const int* faceMaterials,
                              const _LomixMaterial* materials) {
  // The caller's arrays must hold what the counts say.
  if (vertexCount < 0 || indexCount < 0 || materialCount < 0 || (vertexCount > 0 && !vertices) ||
      (indexCount > 0 && !indices) || (materialCount > 0 && !materials))
    return 0;
  Initialize(vertexCount, vertices, indexCount, indices, uvs, materialCount, faceMaterials, materials);
  // LoadTextures has not run yet, so a texture that is set at this point came from the caller. It
  // is cleared first, or DestroyParser would release it.
  if (!CheckData()) {
    // Textures the caller supplied stay the caller's.
    for (_LomixMaterial& m : m_Materials)
      if (!m.textureName) m.texture = nullptr;
    DestroyParser();
    return 0;
  }
  LoadTextures();
  SortTextures();
  return 1;
}

// The constructor leaves m_pMesh null, so it must be set before this call. Without it the answer
// is 0, although the data are loaded and kept.
int CUserParser::LoadUserMeshOld(int vertexCount, const double* vertices, int indexCount, const uint16_t* indices,
                                 const double* uvs, int materialCount, const int* faceMaterials,
                                 const _LomixMaterial* materials) {
  if (!LoadUserMesh(vertexCount, vertices, indexCount, indices, uvs, materialCount, faceMaterials, materials))
    return 0;
  return m_pMesh && SetMesh(m_pMesh) ? 1 : 0;
}

// LoadPath is virtual, so the derived reader does the reading. Without successClears a good read
// leaves an earlier error code standing.
int CMeshParser::RefreshModelFile(bool successClears) {
  const int result = LoadPath(1);
  if (result == 0 && successClears) g_LomixD3DErrorCode = 0;
  if (result != 0) {
    std::string text = std::string("Failed to load ") + (GetFolder() ? GetFolder() : "") + "\\" +
                       (GetFileName() ? GetFileName() : "");
    if (!m_LoadError.empty()) text += "\n" + m_LoadError;
    SetLomixD3DError(result, text.c_str());
  }
  // The state is set after a failure too, so a model that could not be read does not stay queued.
  SetLoadState(LOAD_STATE_READY);
  return 0;
}

// The qualified call bypasses the virtual dispatch, so an override of SetMesh can use this method
// without calling itself. The mesh is marked even when the fill failed.
int CMeshParser::SetModelMesh(CMesh* mesh) {
  const int result = CMeshParser::SetMesh(mesh);
  if (mesh) mesh->m_nKind = kPrimModelMesh;
  return result;
}

void CMeshParser::BuildSquare(const _LomixMaterial& material) {
  DestroyParser();
  // The material is copied with its pointers, so FreeMaterials will later delete its name: that
  // must be null or come from new char[].
  m_Materials = {material};
  m_nMaterials = 1;
  // Corners run round the square at height y = 0, from -10 to 10 in x and z; both triangles share
  // the diagonal from corner 0 to corner 2.
  m_Vertices = {-10, 0, -10, 10, 0, -10, 10, 0, 10, -10, 0, 10};
  m_Uvs = {0, 0, 1, 0, 1, 1, 0, 1};
  m_nVertices = 4;
  m_Indices = {0, 1, 2, 0, 2, 3};
  m_nIndices = 6;
  m_FaceMaterials = {0, 0};
}
