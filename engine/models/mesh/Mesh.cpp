#include "engine/models/mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Colour.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/objects/primitive/WorldObject.h"
#include "engine/objects/raster/PixelFillers.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/visual/FrameContext.h"

namespace {

constexpr int kLineRenderState = 181;
constexpr int kLineDraw = 260;

CRenderDevice* Device() {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->m_pRenderDevice : nullptr;
}

// Exact equality of three doubles as a hash key: 0 and -0 are equal, so both
// hash alike; a vertex holding a NaN is never looked up.
struct tVertexKey {
  double x, y, z;
  bool operator==(const tVertexKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct tVertexHash {
  size_t operator()(const tVertexKey& k) const {
    auto bits = [](double d) {
      if (d == 0) d = 0;  // -0 hashes as 0
      uint64_t b;
      std::memcpy(&b, &d, 8);
      return b;
    };
    uint64_t h = bits(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= bits(k.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= bits(k.z) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    return size_t(h ^ (h >> 29));
  }
};

}  // namespace

CMesh::CMesh(CMeshParser* reader) : m_pReader(reader) {
  m_nObjectKind = kObjectMesh;
  m_nFillMode = kFillSolid;
}

CMesh::~CMesh() {
  DestroyMesh();
  if (m_bHoldsReader && m_pReader) m_pReader->Release();
}

void CMesh::HoldReader() {
  if (m_bHoldsReader || !m_pReader) return;
  m_pReader->AddRef();
  m_bHoldsReader = true;
}

int CMesh::InitMesh() {
  // A rebuild gives back the previous build's groups and geometry first.
  DestroyMesh();
  DestroyPrimitive();
  Init();
  // The reset makes a primitive of the record; a mesh stays a mesh.
  m_nObjectKind = kObjectMesh;
  m_Groups.clear();
  m_nIndexCount = 0;
  m_Remapped.clear();
  m_nFillMode = kFillSolid;
  if (!m_pReader || !m_pReader->SetMesh(this)) return LOMIX_ERR_MODEL_NOT_LOADED;
  return 0;
}

int CMesh::OptimizeVertices(double* vertices, int* count, const uint16_t* indices, int indexCount) {
  if (!count) return 0;
  const int n = *count;
  std::vector<uint16_t> map(size_t(std::max(n, 0)));
  std::unordered_map<tVertexKey, int, tVertexHash> seen;
  seen.reserve(size_t(std::max(n, 0)));
  int distinct = 0;
  for (int i = 0; i < n; ++i) {
    const tVertexKey k{vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]};
    int to = distinct;
    if (std::isnan(k.x) || std::isnan(k.y) || std::isnan(k.z)) {
      // Never equal to anything: a vertex of its own.
    } else {
      auto [it, added] = seen.emplace(k, distinct);
      to = it->second;
      if (!added) {
        map[i] = uint16_t(to);
        continue;
      }
    }
    std::memmove(vertices + 3 * distinct, vertices + 3 * i, 3 * sizeof(double));
    map[i] = uint16_t(distinct++);
  }
  m_Remapped.resize(size_t(std::max(indexCount, 0)));
  for (int k = 0; k < indexCount; ++k) m_Remapped[k] = indices[k] < n ? map[indices[k]] : indices[k];
  *count = distinct;
  return 1;
}

int SetMeshVertices(CPrimitive* mesh, const double* vertices, int count) {
  if (count <= 0 || !vertices) return 0;
  double ox = 0, oz = 0;
  PrimitiveWorldOffset(&ox, &oz);
  std::vector<double> stored(3 * size_t(count));
  for (int i = 0; i < count; ++i) {
    stored[3 * i] = double(float(vertices[3 * i] + ox));
    stored[3 * i + 1] = double(float(vertices[3 * i + 1]));
    stored[3 * i + 2] = double(float(vertices[3 * i + 2] + oz));
  }
  if (mesh->InitVertices(count, stored.data(), 0) != 0) return 0;
  mesh->m_nKind = kPrimVector;
  mesh->m_nAlpha = 255;
  if (mesh->m_p3DObject) mesh->m_p3DObject->InitVertices(count);
  mesh->SetPivotMode(1);
  mesh->GetBoundingBox();
  return 1;
}

int CMesh::SetVertices(const double* vertices, int count) { return SetMeshVertices(this, vertices, count); }

int CMesh::SetIndices(const uint16_t* indices, int count) {
  m_nIndexCount = count;
  if (count <= 0) return 0;
  const uint16_t* from = m_Remapped.size() == size_t(count) ? m_Remapped.data() : indices;
  delete[] m_pTriangles;
  m_pTriangles = new uint16_t[size_t(count)];
  std::memcpy(m_pTriangles, from, size_t(count) * sizeof(uint16_t));
  m_nTriangles = count / 3;
  m_nMaxIndex = 0;
  for (int i = 0; i < count; ++i) m_nMaxIndex = std::max<int>(m_nMaxIndex, m_pTriangles[i]);
  m_Remapped.clear();
  return 1;
}

int CMesh::BuildFaces(const int32_t* faceMaterials, int materialCount, int) {
  m_Groups.clear();
  if (materialCount <= 0) return 1;
  const int triangles = m_nIndexCount / 3;
  CRenderDevice* device = Device();
  for (int t = 0; t < triangles; ++t) {
    if (t == 0 || faceMaterials[t] != faceMaterials[t - 1]) {
      tMeshGroup g;
      g.firstIndex = 3 * t;
      g.indexCount = 3;
      g.material = faceMaterials[t];
      m_Groups.push_back(g);
    } else {
      m_Groups.back().indexCount += 3;
    }
    if (t == triangles - 1 || faceMaterials[t + 1] != faceMaterials[t]) {
      tMeshGroup& g = m_Groups.back();
      if (device) {
        g.object = device->Create3DObject(g.indexCount);
        if (g.object) g.object->InitVertices(g.indexCount);
      }
      if (int(m_Groups.size()) == materialCount) break;  // later triangles are not drawn
    }
  }
  return 1;
}

int CMesh::SetTexture(const uint16_t* indices, const double* uvs, const int32_t*, int materialCount,
                      const _LomixMaterial* materials, void*, int) {
  std::vector<int> corner;  // by model vertex: its corner in the current group, or -1
  for (tMeshGroup& g : m_Groups) {
    // The group's corners: the distinct model vertices its triangles name.
    g.cornerVertex.clear();
    g.cornerIndices.resize(size_t(g.indexCount));
    std::vector<uint16_t> cornerModel;
    for (int k = 0; k < g.indexCount; ++k) {
      const uint16_t model = indices[g.firstIndex + k];
      if (model >= corner.size()) corner.resize(size_t(model) + 1, -1);
      if (corner[model] < 0) {
        corner[model] = int(g.cornerVertex.size());
        g.cornerVertex.push_back(m_pTriangles[g.firstIndex + k]);
        cornerModel.push_back(model);
      }
      g.cornerIndices[size_t(k)] = uint16_t(corner[model]);
    }
    for (uint16_t model : cornerModel) corner[model] = -1;
    if (g.material < 0 || g.material >= materialCount) continue;
    const _LomixMaterial& m = materials[g.material];
    if (m.texture && m.texture->GetKind() == LOADABLE_COMPOSITE) {
      auto* composite = static_cast<Anim3DType*>(m.texture);
      g.materialType = composite;
      g.texture = composite->Texture(0);
      // While the image is still on its way the composite holds only its
      // placeholder: the group is drawn untextured until it is refreshed.
      const int state = composite->GetLoadState();
      g.textureCurrent = state == LOAD_STATE_QUEUED || state == LOAD_STATE_DOWNLOADING ? 0 : 1;
      composite->CreateMipMap();
      double u0 = 0, su = 1, v0 = 0, sv = 1, w = 0, h = 0;
      if (g.texture) g.texture->GetUV(0, 0, &u0, &su, &v0, &sv, &w, &h);
      g.uScale = su, g.vScale = sv;
      if (g.object && uvs) {
        for (size_t c = 0; c < cornerModel.size(); ++c) {
          const int v = cornerModel[c];
          g.object->SetUV(int(c), float(uvs[2 * v] * su), float(uvs[2 * v + 1] * sv));
        }
      }
    }
    g.colour = uint32_t(m.alpha) << 24 | uint32_t(m.red) << 16 | uint32_t(m.green) << 8 | m.blue;
    if (g.object) g.object->SetColorAll(g.indexCount, g.colour);
  }
  return 1;
}

int CMesh::GetObjectType(CLomixLoadable** out) {
  if (out) *out = m_pReader;
  return 0;
}

int CMesh::SetFillColor(double r, double g, double b, double a) {
  m_dwFillColor = PackColour(r, g, b, a);
  for (tMeshGroup& group : m_Groups)
    if (group.object) group.object->SetColorAll(group.indexCount, m_dwFillColor);
  return int(m_Groups.size());
}

int CMesh::SetFillMode(int) {
  m_nFillMode = kFillSolid;
  return 0;
}

int CMesh::SetPosition(double x, double y, double z) {
  m_dPositionCopy[0] = x, m_dPositionCopy[1] = y, m_dPositionCopy[2] = z;
  m_bPositionSet = true;
  return CPrimitive::SetPosition(x, y, z);
}

int CMesh::Scale(double x, double y, double z) {
  return CPrimitive::Scale(x > 0 ? x : 1.0, y > 0 ? y : 1.0, z > 0 ? z : 1.0);
}

CLomixLoadable* CMesh::GetLoadable() {
  for (const tMeshGroup& g : m_Groups)
    if (g.materialType && g.materialType->GetLoadState() == LOAD_STATE_QUEUED) return g.materialType;
  return nullptr;
}

void CMesh::FreeExBuffer() {
  CPrimitive::FreeExBuffer();
  for (tMeshGroup& g : m_Groups)
    if (g.object) g.object->FreeExBuffer();
}

int CMesh::Refresh(CLomixLoadable* loadable) {
  if (!loadable) return 0;
  if (loadable->GetKind() == LOADABLE_COMPOSITE) {
    auto* composite = static_cast<Anim3DType*>(loadable);
    for (tMeshGroup& g : m_Groups) {
      if (g.materialType != loadable) continue;
      g.texture = composite->Texture(0);
      g.textureCurrent = 1;
      RescaleTextureCoordinates(g);
    }
    return 0;
  }
  if (loadable != m_pReader) return 0;
  // The reader's file arrived: rebuild, keeping the placement.
  const double scale[3] = {m_dScale[0], m_dScale[1], m_dScale[2]};
  const double pitch = m_dPitch, yaw = m_dYaw, roll = m_dRoll;
  const float fadeMin = m_fMinVisibleDist, fadeMax = m_fMaxVisibleDist;
  UvisObj* manager = m_pObjManager;
  DestroyMesh();
  DestroyPrimitive();
  const int result = InitMesh();
  Scale(scale[0], scale[1], scale[2]);
  // A mesh never placed keeps the pivot its reader gave: the zeroed copy
  // would move it to the origin.
  if (m_bPositionSet) CPrimitive::SetPosition(m_dPositionCopy[0], m_dPositionCopy[1], m_dPositionCopy[2]);
  SetOrientation(pitch, yaw, roll);
  m_fMinVisibleDist = fadeMin, m_fMaxVisibleDist = fadeMax;
  m_pObjManager = manager;
  return result;
}

// The arrived image may fill less of its texture than the placeholder did
// (an image padded to the texture's size): the group's texture coordinates
// follow the new texture's right and bottom coordinates.
void CMesh::RescaleTextureCoordinates(tMeshGroup& g) {
  if (!g.texture || !g.object) return;
  double u0 = 0, su = 1, v0 = 0, sv = 1, w = 0, h = 0;
  g.texture->GetUV(0, 0, &u0, &su, &v0, &sv, &w, &h);
  if (su == g.uScale && sv == g.vScale) return;
  if (g.uScale > 0 && g.vScale > 0)
    for (int c = 0; c < int(g.cornerVertex.size()); ++c) {
      float u = 0, v = 0;
      g.object->GetUV(c, &u, &v);
      g.object->SetUV(c, float(u / g.uScale * su), float(v / g.vScale * sv));
    }
  g.uScale = su, g.vScale = sv;
}

int CMesh::DrawPrimitive(const tFrameContext& frame) {
  CGraphicsManager* gm = frame.graphics;
  CRenderDevice* device = frame.device;
  if (!m_bShow || !device || !gm || !m_p3DObject || !m_pTriangles) return 1;
  // Over see-through terrain the mesh is drawn white and untextured.
  const bool blackAndWhite = IsBlackAndWhiteObject(gm) != 0;
  // Culling by visibility and fade; maps the screen depths for the depth
  // buffer when the screen-box pass projected the vertices.
  if (!SetVerticesColorAndZ(gm)) return 1;
  if (device->DisableColorKey() != 0 || device->SetTexBlendModulate() != 0 || device->SetTexAddressUVWrap() != 0) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshSource, kLineRenderState, " Could not SetRenderState");
    return 0;
  }
  m_BlendState = -1;
  const double zSign = gm->m_LeftHanded ? 1 : -1;
  const bool offset = m_nPivotMode == 1 && !IsLatLongWorld(gm);
  const CLomixTexture* bound = nullptr;
  for (tMeshGroup& g : m_Groups) {
    C3DObject* o = g.object;
    const int corners = int(g.cornerVertex.size());
    if (!o || g.indexCount <= 0 || corners == 0) continue;
    const uint32_t ownColour = o->GetColor(0);
    if (blackAndWhite) o->SetColorAll(g.indexCount, FixColor(ownColour | 0xFF000000u));
    if (m_bCameraRelative) {
      // Untransformed vertices relative to the camera; colour and texture
      // coordinates from the group's own vertices.
      o->AllocateLVertices(corners);
      o->SetLVertexType();
      for (int k = 0; k < corners; ++k) {
        const double* v = m_pVertices + 3 * g.cornerVertex[size_t(k)];
        const double x = v[0] + (offset ? m_dPosition[0] : 0), y = v[1] + (offset ? m_dPosition[1] : 0),
                     z = v[2] + (offset ? m_dPosition[2] : 0);
        o->CopyTLtoLVertex(k);
        // The camera's z is held in the device's frame, already flipped by
        // the z-flip flag: only the vertex's z is flipped before the camera's
        // is taken off. Flipping the difference instead would, on a flat
        // world without the flag, put the mesh twice the camera's z away
        // from where it stands (the primitives' rule for the same frame).
        o->SetLVertexCoord(k, float(x - gm->m_CamPos[0]), float(y - gm->m_CamPos[1]),
                           float(zSign * z - gm->m_CamPos[2]));
      }
    } else {
      o->SetTLVertexType();
      for (int k = 0; k < corners; ++k) o->CopyTLVertexXYZRHW(m_p3DObject, g.cornerVertex[size_t(k)], k);
    }
    // A group binds its texture unless the device already holds it: compared
    // with the texture last bound, not with the previous group's. Two
    // materials may share one image; were the first of their groups skipped
    // (no vertex object) or drawn untextured, the second would otherwise
    // draw with whatever texture an earlier group left bound, or none.
    const bool textured = g.texture && g.textureCurrent && !blackAndWhite;
    if (!textured) {
      if (m_TextureWasSet) device->SetNoTexture();
      m_TextureWasSet = 0;
      bound = nullptr;
    } else if (g.texture != bound || !m_TextureWasSet) {
      g.texture->SetTexture(0);
      m_TextureWasSet = 1;
      bound = g.texture;
    }
    const int code =
        o->DrawIndexedPrimitive(kTriangleList, 0, corners, g.cornerIndices.data(), g.indexCount, 0, corners - 1);
    if (blackAndWhite) o->SetColorAll(g.indexCount, ownColour);
    if (m_bCameraRelative) {
      o->FreeLVertices();
      o->SetTLVertexType();
    }
    if (code != 0) {
      SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshSource, kLineDraw, " Could not DrawPrimitive");
      return 0;
    }
  }
  device->EnableColorKey();
  device->SetTexBlendDecal();
  device->SetNoTexture();
  m_TextureWasSet = 0;
  return 1;
}

void CMesh::DestroyMesh() {
  CRenderDevice* device = Device();
  for (tMeshGroup& g : m_Groups) {
    g.texture = nullptr;
    if (g.object && device) device->Remove3DObject(g.object);
    else delete g.object;
    g.object = nullptr;
  }
  m_Groups.clear();
  m_Remapped.clear();
}
