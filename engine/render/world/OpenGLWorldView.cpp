// The OpenGL world's view: viewport, perspective and pixel projections, near
// and far planes, depth bias, fog, the frame, poster tiles and buffer reads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/world/OpenGLWorld.h"
#include "platform/carbon/PluginWindowInfo.h"

namespace {

constexpr int kMinViewport = 128;
constexpr double kHighCamera = 20000;
constexpr double kDepthSpan = 65536;

void LoadProjection(const float* matrix) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(matrix);
  glMatrixMode(GL_MODELVIEW);
}

void LoadModelView(const float* matrix) {
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(matrix);
}

float Channel(uint32_t colour, int shift) { return ((colour >> shift) & 0xFF) / 255.0f; }

void SetPlane(float* plane, double nx, double ny, double nz) {
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  plane[0] = static_cast<float>(nx / length);
  plane[1] = static_cast<float>(ny / length);
  plane[2] = static_cast<float>(nz / length);
  plane[3] = 0;
}

}  // namespace

// The viewport's top-left corner sits at the viewport offsets from the
// window's top left, so that GL pixels and TransformVertex agree whatever the
// render size, the window size and the poster tile.
void COpenGLWorld::ApplyViewport() {
  const int windowHeight = m_pWindow ? m_pWindow->height : m_ViewportHeight;
  glViewport(m_ViewportX, windowHeight - m_ViewportHeight - m_ViewportY, m_ViewportWidth,
             m_ViewportHeight);
}

void COpenGLWorld::SetBufferRect() {
  if (!m_pWindow || m_pWindow->width <= 0 || m_pWindow->height <= 0) return;
  const GLint rect[4] = {m_pWindow->x, m_pWindow->y, m_pWindow->width, m_pWindow->height};
  aglSetInteger(m_Context, AGL_BUFFER_RECT, rect);
  aglSetInteger(m_Context, AGL_CLIP_REGION, reinterpret_cast<const GLint*>(m_pWindow->visibleRegion));
}

// A render size of 0 takes the window's. The projection width is the larger
// side, which is the side the perspective spreads the field over.
int COpenGLWorld::SetViewPort(void* initRecord) {
  const _LomixInit* init = static_cast<const _LomixInit*>(initRecord);
  if (!init) return LOMIX_INSTANCE_IS_NULL;
  MakeCurrent();
  SetBufferRect();
  aglUpdateContext(m_Context);
  int width = init->renderWidth, height = init->renderHeight;
  if (width == 0 && m_pWindow) width = m_pWindow->width;
  if (height == 0 && m_pWindow) height = m_pWindow->height;
  m_ViewportWidth = std::max(width, kMinViewport);
  m_ViewportHeight = std::max(height, kMinViewport);
  m_ViewportX = init->viewportX;
  m_ViewportY = init->viewportY;
  m_ProjectionWidth = std::max(m_ViewportWidth, m_ViewportHeight);
  m_WorkSurface[0] = m_ViewportWidth;
  m_WorkSurface[1] = m_ViewportHeight;
  ApplyViewport();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, m_ViewportWidth, m_ViewportHeight, 0, 1, -1);
  glGetFloatv(GL_PROJECTION_MATRIX, m_Ortho);
  glMatrixMode(GL_MODELVIEW);
  SetProjection();
  SetFrustum();
  return 0;
}

// The field spreads over the larger side: a wide view scales y by the aspect,
// a tall one x by its inverse. The view depth is w; depth runs from 0 at the
// near plane to 1 at the far plane. The camera's model-view comes back with
// it when the pixel projection was loaded.
void COpenGLWorld::SetProjection() {
  ApplyViewport();
  const double aspect = static_cast<double>(m_ViewportWidth) / m_ViewportHeight;
  m_ScaleX = 1;
  m_ScaleY = static_cast<float>(aspect);
  if (aspect < 1) {
    m_ScaleX = static_cast<float>(1 / aspect);
    m_ScaleY = 1;
  }
  const double q = m_FarPlane / (m_FarPlane - m_NearPlane);
  std::memset(m_Perspective, 0, sizeof(m_Perspective));
  m_Perspective[0] = static_cast<float>(2 * m_ScaleX * m_InvField);
  m_Perspective[5] = static_cast<float>(2 * m_ScaleY * m_InvField);
  m_Perspective[10] = static_cast<float>(q);
  m_Perspective[11] = 1;
  m_Perspective[14] = static_cast<float>(-q * m_NearPlane);
  if (!m_PerspectiveActive) LoadModelView(m_ModelView);
  m_PerspectiveActive = 1;
  LoadActiveProjection();
}

void COpenGLWorld::SetOrthoProjection() {
  if (!m_PerspectiveActive) return;
  m_PerspectiveActive = 0;
  LoadActiveProjection();
  LoadModelView(m_Identity);
}

void COpenGLWorld::RestoreMatrices() {
  if (m_PerspectiveActive) return;
  m_PerspectiveActive = 1;
  LoadActiveProjection();
  LoadModelView(m_ModelView);
}

int COpenGLWorld::SetField(double field) {
  m_Field = field;
  m_InvField = 1 / field;
  SetFrustum();
  return 0;
}

int COpenGLWorld::SetMptZbufferScale(double far, double, double) {
  m_FarPlane = far * 1.1;
  SetProjection();
  return 0;
}

int COpenGLWorld::SetFrustumAsymmetry(double x, double y) {
  m_FrustumAsymX = x;
  m_FrustumAsymY = y;
  SetProjection();
  return 0;
}

// The positions handed to OpenGL are relative to the camera: the model-view
// matrix is the camera's rotation alone (rows right, up, forward).
int COpenGLWorld::MoveInWorld(const _MPTVIEWPOINT* viewpoint, const double* matrix3x3) {
  MakeCurrent();
  CGraphicsManager::MoveInWorld(viewpoint, matrix3x3);
  std::memset(m_ModelView, 0, sizeof(m_ModelView));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m_ModelView[4 * c + r] = static_cast<float>(m_Rot[r][c]);
  m_ModelView[15] = 1;
  LoadModelView(m_ModelView);
  MoveFrustum();
  return 0;
}

// Near and far planes from the visual objects' nearest and farthest
// distances: the near plane at half the nearest, never below the floor (from
// a high camera, a share of its height or of the far distance), and the far
// plane within 65536 near planes while the near plane is below 2.
int COpenGLWorld::SetFrontBackClip() {
  const double nearest = m_NearestDist, farthest = m_FarthestDist;
  if (nearest == m_NearPlane && farthest == m_FarPlane) {
    SetProjection();
    return 0;
  }
  double nearPlane = nearest / 2, farPlane = farthest;
  double floor = m_MinNear;
  const double height = m_LastViewpoint.height;
  if (height > kHighCamera) floor = std::min(height / 8, farthest / kDepthSpan);
  nearPlane = std::max(nearPlane, floor);
  if (nearPlane < 2) farPlane = std::min(farPlane, nearPlane * kDepthSpan);
  m_NearPlane = nearPlane;
  m_FarPlane = farPlane;
  if (!Posting()) SetFrustum();
  SetProjection();
  return 0;
}

// The bias holds while it is set, across switches between the perspective
// and the pixel projection: both pull depths towards the viewer alike. With
// r = near / far and k = (1 - r b) / (1 - r), the perspective's depth row is
// scaled by k and its offset by b k; a screen vertex's depth z (the value the
// perspective gives, GetZBufferVal) becomes k (b z + q (1 - b)), q = far /
// (far - near), which is the biased perspective's depth at the same point.
void COpenGLWorld::LoadActiveProjection() {
  float projection[16];
  std::memcpy(projection, m_PerspectiveActive ? m_Perspective : m_Ortho, sizeof projection);
  const double b = m_DepthBias;
  if (b != 1) {
    const double r = m_NearPlane / m_FarPlane;
    const double k = (1 - r * b) / (1 - r);
    if (m_PerspectiveActive) {
      projection[10] = static_cast<float>(projection[10] * k);
      projection[14] = static_cast<float>(projection[14] * b * k);
    } else {
      const double q = m_FarPlane / (m_FarPlane - m_NearPlane);
      projection[14] = static_cast<float>(projection[14] + projection[10] * k * q * (1 - b));
      projection[10] = static_cast<float>(projection[10] * k * b);
    }
  }
  LoadProjection(projection);
}

void COpenGLWorld::SetDepthBias(double bias) {
  m_DepthBias = bias;
  LoadActiveProjection();
}

void COpenGLWorld::RemoveDepthBias(double) {
  m_DepthBias = 1;
  LoadActiveProjection();
}

// The fog runs from the SkyFront parameter to the HorizonDist one; the sky
// colour is the FogColor parameter (0xAARRGGBB in a double), and the fog
// colour takes its bytes from the lowest up as red, green, blue and alpha.
int COpenGLWorld::SetSceneFog(_MPTPARAMSTRUCT* parameters) {
  if (!parameters) return LOMIX_INSTANCE_IS_NULL;
  m_BaseFogStart = parameters->param[kMptParamSkyFront];
  m_BaseFogEnd = parameters->param[kMptParamHorizonDist];
  if (m_FogStart > m_FogEnd) m_BaseFogStart = m_BaseFogEnd;
  const double sky = parameters->param[kMptParamFogColor];
  const uint32_t colour = sky > 0 ? static_cast<uint32_t>(std::min(sky, 4294967295.0)) : 0;
  m_FogColor = colour;
  SetSkyColor(colour);
  if (!m_FogEnabled) {
    m_FogStart = m_FogEnd;
    return 0;
  }
  if (m_Context) MakeCurrent();
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  UpdateFog();
  if (!IsGlobe()) {
    glFogf(GL_FOG_START, static_cast<float>(m_FogStart));
    glFogf(GL_FOG_END, static_cast<float>(m_FogEnd));
  }
  const float fog[4] = {Channel(colour, 0), Channel(colour, 8), Channel(colour, 16), Channel(colour, 24)};
  glFogfv(GL_FOG_COLOR, fog);
  return 0;
}

int COpenGLWorld::BeforeRender(void*, int) {
  BeforeRenderBase();
  aglUpdateContext(m_Context);
  MakeCurrent();
  SetBufferRect();
  const uint32_t sky = m_SkyColor;
  glClearColor(Channel(sky, 16), Channel(sky, 8), Channel(sky, 0), Channel(sky, 24));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return 0;
}

int COpenGLWorld::ViewRender() {
  aglSwapBuffers(m_Context);
  return 0;
}

// Pixel (x, y) counts from the window's top left; OpenGL's rows from its
// bottom.
int COpenGLWorld::GetFloatZbufferValue(int x, int y, float* out) {
  if (!out) return LOMIX_INSTANCE_IS_NULL;
  const int windowHeight = m_pWindow ? m_pWindow->height : m_ViewportHeight;
  glReadPixels(x, windowHeight - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, out);
  return 0;
}

// Row by row, so that each row lands at its pitch and nothing is written past
// height x pitch whatever the pack settings.
int COpenGLWorld::GetRenderBuffer(int, int width, int height, void* buffer, int pitch) {
  if (!buffer || width <= 0 || height <= 0) return -1;
  const long row = 3L * width;
  const long stride = pitch == 0 ? row : pitch;
  if (stride < row) return -1;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  for (int y = 0; y < height; ++y)
    glReadPixels(0, y, width, 1, GL_BGR, GL_UNSIGNED_BYTE, out + stride * y);
  return 0;
}

// Poster mode draws a picture of w by h pixels as tiles; a size with a zero
// side ends it and brings the window's viewport back.
void COpenGLWorld::SetPosterRenderSize(int width, int height) {
  const bool wasPosting = Posting();
  if (width == 0 || height == 0) {
    m_PosterWidth = m_PosterHeight = 0;
    m_PosterTileWidth = m_PosterTileHeight = m_PosterX = m_PosterY = 0;
    m_ViewportX = m_ViewportY = 0;
    if (wasPosting) {
      m_ViewportWidth = m_WindowViewport[0];
      m_ViewportHeight = m_WindowViewport[1];
      m_ProjectionWidth = m_WindowProjectionWidth;
    }
    SetFrustum();
    return;
  }
  if (!wasPosting) {
    m_WindowViewport[0] = m_ViewportWidth;
    m_WindowViewport[1] = m_ViewportHeight;
    m_WindowProjectionWidth = m_ProjectionWidth;
  }
  m_PosterWidth = width;
  m_PosterHeight = height;
  m_ViewportWidth = width;
  m_ViewportHeight = height;
  m_ProjectionWidth = std::max(width, height);
}

void COpenGLWorld::SetPosterRenderMatrix(int tileWidth, int tileHeight, int x, int y) {
  m_PosterTileWidth = tileWidth;
  m_PosterTileHeight = tileHeight;
  m_PosterX = x;
  m_PosterY = y;
  m_ViewportX = -x;
  m_ViewportY = -y;
  SetFrustumPoster();
}

// The four side planes pass through the tile's edges; with l the projection
// width spread over the field, o and a the distances of the tile's left and
// top edges from the poster's centre line.
void COpenGLWorld::SetFrustumPoster() {
  SetFrustum();
  const double l = m_ProjectionWidth * m_InvField;
  const double o = m_PosterWidth / 2.0 - m_PosterX;
  const double a = m_PosterHeight / 2.0 - m_PosterY;
  const double tw = m_PosterTileWidth, th = m_PosterTileHeight;
  SetPlane(m_ViewPlanes[kPlaneLeft], -l, 0, -(o - tw));
  SetPlane(m_ViewPlanes[kPlaneRight], l, 0, o);
  SetPlane(m_ViewPlanes[kPlaneBottom], 0, -l, a);
  SetPlane(m_ViewPlanes[kPlaneTop], 0, l, -(a - th));
}

double COpenGLWorld::GetPosterRenderRatio() {
  if (!Posting() || m_PosterTileWidth <= 0 || m_PosterTileHeight <= 0) return 1.0;
  return std::max(static_cast<double>(m_PosterWidth) / m_PosterTileWidth,
                  static_cast<double>(m_PosterHeight) / m_PosterTileHeight);
}
