/*
 * Draws the terrain boxes through the vertex device and holds the matrices and small vertex arrays
 * of an immediate drawing path. CreateModel must come before DrawPrimitive, which takes the
 * modelview matrix current at its call as the base for every box and puts it back at the end. On
 * the other path, SetViewMatrix and SetCameraLookAt store matrices that SetBeforeRenderParams
 * multiplies onto the stack; InitVert and DrawElements follow, and SetAfterRenderParams pops the
 * stack. The vertex arrays and Lightness are static, so all instances share them.
 */
#include "engine/render/terrain/globegl/OpenGLGlobe.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/math/Constants.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/render/terrain/mesh/GlbDevice.h"
#include "engine/render/terrain/globe/GlbModelState.h"

namespace {

// The height above which the terrain grows opaque again, and the metres a
// step of alpha.
constexpr double kRampStart = 4000000;
// 255 steps of this size span about 3012 km, so the ramp alone reaches full opacity at a height of
// about 7012 km.
constexpr double kRampStep = 11811.023622047243;

void Identity(float* m) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1;
}

}  // namespace

float COpenGLGlobe::m_fNewMatrix[16];
// glVertexPointer keeps only the address and the arrays are read at the draw call, so InitVert may
// fill them after SetBeforeRenderParams has registered them.
float COpenGLGlobe::VertexArray[9 * 3];
float COpenGLGlobe::TexCoordArray[12 * 2];
uint32_t COpenGLGlobe::ColorArray[16];
int COpenGLGlobe::Lightness = 255;

COpenGLGlobe::COpenGLGlobe(CGraphicsManager* manager, int depth, int type)
    : CGraphicManager(manager, type), m_ColourDepth(static_cast<uint16_t>(depth)) {
  Identity(m_ViewMatrix);
  Identity(m_LookAt);
  Identity(m_SavedModelView);
}

// Keeps the info pointer without copying, so the description must outlive the DrawPrimitive calls
// that use it. The offset is added to box centres, so it is the negated camera position; a null
// camera means no offset.
int COpenGLGlobe::CreateModel(double* camera, GlbInfo* info) {
  for (int i = 0; i < 3; ++i) m_CameraOffset[i] = camera ? camera[i] : 0;
  m_Info = info;
  return 0;
}

int COpenGLGlobe::GetViewportSize(int* width, int* height) {
  *width = 0;
  *height = 0;
  return 0;
}

// The pointer is never dereferenced: it carries the depth as an integer, of which the low 16 bits
// are kept.
void COpenGLGlobe::SetDevice(void* depth) {
  m_DeviceFlag = 1;
  m_ColourDepth = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(depth) & 0xFFFF);
}

void COpenGLGlobe::SetTriangleList(int on) {
  m_TriangleListFlag = on;
  m_TriangleList = on;
  m_PrimitiveMode = on ? GL_TRIANGLES : GL_LINES;
}

// The opacity percentage becomes alpha 255 p / 100; from 4000 km up the
// terrain grows opaque again with the height ramp.
unsigned char COpenGLGlobe::TranslucentAlpha() const {
  // With opacity 50, the opacity gives 127.5. At 5000 km the ramp gives about 84.7, so the result
  // is 128; at 6000 km it gives about 169.3 and wins with 169. Both terms stay within 0 to 255, so
  // the cast cannot wrap.
  const CGraphicsManager* gm = m_pManager;
  const int opacity = std::clamp(gm->m_Opacity, 1, 100);
  const double fromOpacity = opacity * 255.0 / 100;
  const double ramp = std::clamp((gm->m_CameraHeight - kRampStart) / kRampStep, 0.0, 255.0);
  return static_cast<unsigned char>(std::lround(std::max(fromOpacity, ramp)));
}

int COpenGLGlobe::DrawPrimitive() {
  glDisable(GL_CULL_FACE);
  glDisable(GL_FOG);
  glEnable(GL_TEXTURE_2D);
  // An enabled colour array would override glColor4f, which the morphing device uses to fade its
  // parent pass.
  glDisableClientState(GL_COLOR_ARRAY);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  GlbDevice* device = m_pManager->GetGlbVertexDevice();
  glGetFloatv(GL_MODELVIEW_MATRIX, m_SavedModelView);
  if (!device || !m_Info) {
    // Nothing to draw with or from: the state is left as after a drawing.
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_COLOR_ARRAY);
    return 0;
  }
  device->GetID();
  if (CRenderDevice* render = m_pManager->m_pRenderDevice) render->DisableCullMode();
  // GlbDrawBox writes only the translation, elements 12 to 14, so the rest must be an identity
  // before the first box.
  Identity(m_fNewMatrix);
  m_VertexSize = device->GetVertexSize();
  // Read once, so that the restoring call after the loop matches the state set here.
  const bool translucent = m_pManager->m_SeeThrough != 0;
  if (translucent) {
    device->SetRenderStateTransparent(nullptr, TranslucentAlpha());
  } else {
    device->SetRenderState(nullptr);
  }
  // Holes cut into a block are texels of alpha 0: nothing of the terrain is
  // drawn there, neither colour nor depth, so what lies beyond shows.
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  for (int level = 0; level < kGlbLevels; ++level)
    for (GlbBox* box = m_Info->renderLists[level]; box; box = box->next) GlbDrawBox(box, 1, device);
  glDisable(GL_ALPHA_TEST);
  if (translucent) {
    device->SetRestoreRenderStateTransparent(nullptr);
  } else {
    device->SetRestoreRenderState(nullptr);
  }
  // The last box's translation is still on the matrix and must not reach later drawing.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(m_SavedModelView);
  glDisable(GL_TEXTURE_2D);
  glEnableClientState(GL_COLOR_ARRAY);
  return 0;
}

void COpenGLGlobe::GlbDrawBox(GlbBox* box, int bind, GlbDevice* device) {
  glMatrixMode(GL_MODELVIEW);
  // Starting again from the saved matrix keeps the boxes' translations from adding up.
  glLoadMatrixf(m_SavedModelView);
  // The sum is formed in double and narrowed afterwards. A centre of 6378137.25 with an offset of
  // -6378000 gives exactly 137.25, whereas floats near 6.4 million are 0.5 apart and would lose
  // the quarter.
  for (int i = 0; i < 3; ++i)
    m_fNewMatrix[12 + i] = static_cast<float>(m_CameraOffset[i] + box->mesh.m_Centre[i]);
  glMultMatrixf(m_fNewMatrix);
  // No context: the boxes are always drawn as triangles; the primitive mode
  // is DrawElements'.
  device->DrawPrim(nullptr, bind, GetTextureManager(), box);
}

// Pushes the matrix whatever the value of full, so each call needs one SetAfterRenderParams.
// Without full only the matrix is prepared, and texture is ignored.
void COpenGLGlobe::SetBeforeRenderParams(int texture, int full) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Mirroring x reverses the winding of triangles on the screen; the full setup below culls front
  // faces.
  glScalef(-1, 1, 1);
  glMultMatrixf(m_LookAt);
  glMultMatrixf(m_ViewMatrix);
  if (!full) return;
  glScalef(static_cast<float>(m_Scale), static_cast<float>(m_Scale), static_cast<float>(m_Scale));
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glVertexPointer(3, GL_FLOAT, 0, VertexArray);
  glTexCoordPointer(2, GL_FLOAT, 0, TexCoordArray);
  glColor4f(1, 1, 1, 1);
  glPolygonMode(GL_BACK, GL_FILL);
  const uint32_t fog = m_pManager->m_FogColor;
  // The brightest fog channel becomes the grey level of the vertices: fog 0x204080 gives 128, and
  // InitVert then writes 0xFF808080. It must be set before InitVert is called.
  const int largest = std::max({fog & 0xFF, (fog >> 8) & 0xFF, (fog >> 16) & 0xFF});
  Lightness = largest;
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, ColorArray);
  if (texture) glEnable(GL_TEXTURE_2D);
}

void COpenGLGlobe::SetAfterRenderParams(int texture) {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  if (texture) glDisable(GL_TEXTURE_2D);
}

// Positions are stored relative to the viewer. An index outside 0 to 8 is ignored, since
// VertexArray holds nine vertices.
void COpenGLGlobe::InitVert(int i, float x, float y, float z, float u, float v) {
  if (i < 0 || i >= 9) return;
  VertexArray[3 * i] = x - m_ViewerLocation[0];
  VertexArray[3 * i + 1] = y - m_ViewerLocation[1];
  VertexArray[3 * i + 2] = z - m_ViewerLocation[2];
  TexCoordArray[2 * i] = u;
  TexCoordArray[2 * i + 1] = v;
  ColorArray[i] = 0xFF000000u + 0x010101u * static_cast<uint32_t>(Lightness);
}

// count is the number of indices, not of triangles or lines.
void COpenGLGlobe::DrawElements(int count, unsigned short* indices) {
  glDrawElements(static_cast<GLenum>(m_PrimitiveMode), count, GL_UNSIGNED_SHORT, indices);
}

// Yields the unit direction from origin to the surface seen at the pixel, not the point itself.
// The depth buffer and both matrices must still be those of the drawn scene, and pixel y counts
// from the bottom, as OpenGL does. A point equal to origin gives a zero vector.
void COpenGLGlobe::UnprojectPixels(double* pixel, double* origin, double* out) {
  GLint viewport[4];
  GLdouble modelView[16], projection[16];
  glGetIntegerv(GL_VIEWPORT, viewport);
  float depth = 0;
  glReadPixels(static_cast<GLint>(pixel[0]), static_cast<GLint>(pixel[1]), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  double p[3] = {0, 0, 0};
  gluUnProject(pixel[0], pixel[1], depth, modelView, projection, viewport, &p[0], &p[1], &p[2]);
  double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i) out[i] = len > 0 ? d[i] / len : 0;
}

// Each row fills four consecutive floats, which OpenGL reads as a column, so row 3 becomes the
// translation. The fourth elements keep the identity's 0, 0, 0, 1.
void COpenGLGlobe::SetViewMatrix(const matrix& m) {
  Identity(m_ViewMatrix);
  for (int r = 0; r < 4; ++r) {
    m_ViewMatrix[4 * r] = m.row[r].x;
    m_ViewMatrix[4 * r + 1] = m.row[r].y;
    m_ViewMatrix[4 * r + 2] = m.row[r].z;
  }
}

// The wrap and filter settings belong to the texture bound at the time, so bind it first.
void COpenGLGlobe::SetRenderParams() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
}

// Stores the reciprocal: s = 4 scales the drawing by 0.25. s must not be 0.
void COpenGLGlobe::SetMatScale(double s) { m_Scale = 1 / s; }

// Angles are in degrees. With all three 0 the view runs along -z with +y up; a = 90 turns it to
// +x, a positive b tilts it down and c rolls it. The modelview stack serves only as a calculator,
// and the current matrix comes back unchanged.
void COpenGLGlobe::SetCameraLookAt(float ex, float ey, float ez, float a, float b, float c) {
  const double ra = a * kDegToRad, rb = b * kDegToRad, rc = c * kDegToRad;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  gluLookAt(ex, ey, ez, ex + std::cos(rb) * std::sin(ra), ey - std::sin(rb), ez - std::cos(ra) * std::cos(rb),
            -std::sin(rc), std::cos(rc), 0);
  glGetFloatv(GL_MODELVIEW_MATRIX, m_LookAt);
  glPopMatrix();
}

// Combines look-at and view without the mirroring and scale of SetBeforeRenderParams, so both must
// be set first. Rows come out in the layout SetViewMatrix takes.
void COpenGLGlobe::SetFrustumMat(matrix& out) {
  float m[16];
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMultMatrixf(m_LookAt);
  glMultMatrixf(m_ViewMatrix);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glPopMatrix();
  for (int r = 0; r < 4; ++r) out.row[r] = vector(m[4 * r], m[4 * r + 1], m[4 * r + 2]);
}
