// The OpenGL world's shadow meshes: planar shadows of triangle meshes cast
// along the light direction onto the level ground under each mesh.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/math/Constants.h"
#include "engine/render/world/OpenGLWorld.h"

namespace {

constexpr double kShadowDepthBias = 1.005;
// A light this close to the horizon casts shadows too long to draw.
constexpr double kLowestLight = 0.01;

struct tVec3 {
  double x, y, z;
};

// roll about z, then pitch about x, then yaw about the vertical.
tVec3 Rotate(tVec3 v, const double* degrees) {
  const double p = degrees[0] * kDegToRad, y = degrees[1] * kDegToRad, r = degrees[2] * kDegToRad;
  tVec3 a = {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r), v.z};
  tVec3 b = {a.x, a.y * std::cos(p) - a.z * std::sin(p), a.y * std::sin(p) + a.z * std::cos(p)};
  return {b.x * std::cos(y) + b.z * std::sin(y), b.y, -b.x * std::sin(y) + b.z * std::cos(y)};
}

}  // namespace

COpenGLWorld::tShadowMesh* COpenGLWorld::ShadowMesh(void* handle) {
  const auto found = m_ShadowMeshes.find(reinterpret_cast<uintptr_t>(handle));
  return found == m_ShadowMeshes.end() ? nullptr : found->second.get();
}

void* COpenGLWorld::CreateShadowFromBuildingMesh(void* vertices, int n, void* triangles, int nTriangles,
                                                 void* position) {
  if (!vertices || !triangles || n <= 0 || nTriangles <= 0 || n > 65536) return nullptr;
  auto mesh = std::make_unique<tShadowMesh>();
  const double* v = static_cast<const double*>(vertices);  // x, y, z doubles a vertex
  mesh->vertices.assign(v, v + 3 * static_cast<size_t>(n));
  const uint16_t* t = static_cast<const uint16_t*>(triangles);
  mesh->triangles.assign(t, t + 3 * static_cast<size_t>(nTriangles));
  for (uint16_t index : mesh->triangles)
    if (index >= n) return nullptr;
  if (position) std::memcpy(mesh->position, position, sizeof mesh->position);
  const uintptr_t handle = m_NextShadowMesh++;
  m_ShadowMeshes[handle] = std::move(mesh);
  return reinterpret_cast<void*>(handle);
}

void COpenGLWorld::DeleteShadowBuildingMesh(void* handle) {
  m_ShadowMeshes.erase(reinterpret_cast<uintptr_t>(handle));
}

void COpenGLWorld::ShowShadowMesh(void* handle, int show) {
  if (tShadowMesh* mesh = ShadowMesh(handle)) mesh->shown = show != 0;
}

void COpenGLWorld::SetShadowMeshPosition(void* handle, double x, double y, double z) {
  if (tShadowMesh* mesh = ShadowMesh(handle)) mesh->position[0] = x, mesh->position[1] = y, mesh->position[2] = z;
}

void COpenGLWorld::SetShadowMeshRotation(void* handle, double pitch, double yaw, double roll) {
  if (tShadowMesh* mesh = ShadowMesh(handle)) mesh->rotation[0] = pitch, mesh->rotation[1] = yaw, mesh->rotation[2] = roll;
}

void COpenGLWorld::SetShadowMeshScale(void* handle, double sx, double sy, double sz) {
  if (tShadowMesh* mesh = ShadowMesh(handle)) mesh->scale[0] = sx, mesh->scale[1] = sy, mesh->scale[2] = sz;
}

// Every shadow pixel is blended once: the depth test passes a shadow over
// the ground (pulled towards the viewer) but not over a shadow already drawn
// there at the same depth.
int COpenGLWorld::PreRenderShadow() {
  if (m_Context) MakeCurrent();
  m_ShadowLit = m_LightDir[1] > kLowestLight;
  RestoreMatrices();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4ub(0, 0, 0, kShadowAlpha);
  SetDepthBias(kShadowDepthBias);
  return 0;
}

int COpenGLWorld::RenderMeshShadow(void* handle, void* matrix) {
  tShadowMesh* mesh = ShadowMesh(handle);
  // The globe has no level ground to cast on: no shadows there.
  if (!mesh || !mesh->shown || !m_ShadowLit || m_LatLongEngine) return 0;
  const double* m = static_cast<const double*>(matrix);
  const double zSign = m_LeftHanded ? 1 : -1;
  const double ground = mesh->position[1];
  const size_t n = mesh->vertices.size() / 3;
  m_ShadowPoints.resize(3 * n);
  for (size_t i = 0; i < n; ++i) {
    const double* v = &mesh->vertices[3 * i];
    tVec3 p = Rotate({v[0] * mesh->scale[0], v[1] * mesh->scale[1], v[2] * mesh->scale[2]}, mesh->rotation);
    p = {p.x + mesh->position[0], p.y + mesh->position[1], p.z + mesh->position[2]};
    if (m)
      p = {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
           m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    // Along the light down to the ground; a point below it stays.
    const double t = std::max(0.0, (p.y - ground) / m_LightDir[1]);
    const double x = p.x - t * m_LightDir[0], z = zSign * p.z - t * m_LightDir[2];
    m_ShadowPoints[3 * i] = static_cast<float>(x - m_CamPos[0]);
    m_ShadowPoints[3 * i + 1] = static_cast<float>(ground - m_CamPos[1]);
    m_ShadowPoints[3 * i + 2] = static_cast<float>(z - m_CamPos[2]);
  }
  glVertexPointer(3, GL_FLOAT, 0, m_ShadowPoints.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->triangles.size()), GL_UNSIGNED_SHORT,
                 mesh->triangles.data());
  return 0;
}

int COpenGLWorld::PostRenderShadow() {
  RemoveDepthBias(kShadowDepthBias);
  glDepthFunc(GL_LEQUAL);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4ub(255, 255, 255, 255);
  return 0;
}
