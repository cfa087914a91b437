// The query functions are OpenGL 1.5 prototypes, declared on request.
#define GL_GLEXT_PROTOTYPES
#include "tests/support/sky/SkyTestWorld.h"
#include "engine/core/math/Constants.h"

#include <GL/glext.h>

#include <cmath>

namespace orvtest {

namespace {


}  // namespace

CSkyTestWorld::CSkyTestWorld(int width, int height, double field) {
  // m_projection is a member, so it is already constructed when the device receives its address.
  m_pRenderDevice = new COpenGLRenderDevice(&m_projection);
  SetView(width, height, field);
}

CSkyTestWorld::~CSkyTestWorld() {
  // Needs the OpenGL context still current if a query was ever started; otherwise m_query is 0 and
  // OpenGL is not called.
  if (m_query) glDeleteQueries(1, &m_query);
}

void CSkyTestWorld::CPixelProjection::SetOrthoProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Puts (0, 0) at the top left with y downwards. Near 1 and far -1 leave z unflipped, so z = -1
  // lands at window depth 0 and z = 1 at depth 1.
  glOrtho(0, m_manager->m_ViewportWidth, m_manager->m_ViewportHeight, 0, 1, -1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void CSkyTestWorld::BeginFrame() {
  const uint32_t c = m_SkyColor;
  glViewport(0, 0, m_ViewportWidth, m_ViewportHeight);
  glClearColor((c >> 16 & 0xFF) / 255.0f, (c >> 8 & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
               (c >> 24) / 255.0f);
  glClearDepth(1.0);
  // glClear leaves the depth buffer alone while depth writes are masked, so they are switched on
  // first.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CSkyTestWorld::FlatCamera(double x, double height, double y, const double axes[3][3]) {
  // The angles stay 0 because the matrix carries the whole rotation, one axis per row.
  const _MPTVIEWPOINT vp = {x, height, y, 0, 0, 0};
  double matrix[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) matrix[3 * r + c] = axes[r][c];
  MoveInWorld(&vp, matrix);
  m_CameraHeight = height;
}

void CSkyTestWorld::FlatCameraLooking(double height, double yawDegrees, double pitchDegrees) {
  const double yaw = yawDegrees * kDegToRad, pitch = pitchDegrees * kDegToRad;
  const double forward[3] = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  // Right stays horizontal and perpendicular to forward at any pitch, so the cross product below
  // is already a unit vector. Yaw 0 and pitch 0 give right +x, up +y and forward +z.
  const double right[3] = {std::cos(yaw), 0, -std::sin(yaw)};
  // up = forward x right keeps screen y growing downwards with +y up.
  const double up[3] = {forward[1] * right[2] - forward[2] * right[1],
                        forward[2] * right[0] - forward[0] * right[2],
                        forward[0] * right[1] - forward[1] * right[0]};
  const double axes[3][3] = {{right[0], right[1], right[2]},
                             {up[0], up[1], up[2]},
                             {forward[0], forward[1], forward[2]}};
  FlatCamera(0, height, 0, axes);
}

void CSkyTestWorld::GlobeCamera(double longitude, double latitude, double height, double pitch, double yaw) {
  // The globe modes are set before the move and stay set; FlatCamera does not switch them back.
  m_PolygonalEngine = 1;
  SetLatLongEngine(1);
  const _MPTVIEWPOINT vp = {longitude, height, latitude, pitch, yaw, 0};
  MoveInWorld(&vp, nullptr);
  m_CameraHeight = height;
}

int CSkyTestWorld::StartOcclusionQuery() {
  // The flag must not change between start and end, or the begin and end calls no longer pair up.
  if (!queries) return -1;
  if (!m_query) glGenQueries(1, &m_query);
  glBeginQuery(GL_SAMPLES_PASSED, m_query);
  ++queriesStarted;
  return 0;
}

int CSkyTestWorld::EndOcclusionQuery(int* count) {
  if (!queries) return CNullGraphicsManager::EndOcclusionQuery(count);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint samples = 0;
  // Asking for GL_QUERY_RESULT waits until the drawing has been counted.
  glGetQueryObjectuiv(m_query, GL_QUERY_RESULT, &samples);
  if (count) *count = static_cast<int>(samples);
  return 0;
}

}  // namespace orvtest
