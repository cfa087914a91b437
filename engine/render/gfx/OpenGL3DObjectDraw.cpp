// Drawing of the OpenGL vertex object: primitives from the current array,
// point buffers and local transforms. Vertex memory is in OpenGL3DObject.cpp.
#include "engine/render/gfx/OpenGL3DObject.h"

#include <algorithm>

namespace {

// A point's size is 15 pixels per unit of the size handed in.
constexpr float kPointScale = 15.0f;

// A polygon mode set on every draw makes the driver check its whole state
// again before the next one: the mode is only set when it differs. It is
// read back rather than remembered, since other drawing sets it too.
void SetPolygonMode(GLenum mode) {
  GLint current[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, current);
  if (current[0] != GLint(mode) || current[1] != GLint(mode)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

} // namespace

void COpenGL3DObject::SetPointers(const tRenderVertex* first) {
  glVertexPointer(3, GL_FLOAT, sizeof(tRenderVertex), &first->x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(tRenderVertex), first->colour);
  glTexCoordPointer(2, GL_FLOAT, sizeof(tRenderVertex), &first->u);
}

bool COpenGL3DObject::PrepareMode(int type, GLenum* mode) const {
  static const GLenum kModes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                  GL_TRIANGLE_FAN};
  if (type < kPointList || type > kTriangleFan) {
    return false;
  }
  *mode = kModes[type - kPointList];
  if (type == kPointList) {
    SetPolygonMode(GL_POINT);
  } else if (type == kLineList || type == kLineStrip) {
    SetPolygonMode(GL_LINE);
    // OpenGL refuses widths of 0 or less and would keep GL_INVALID_VALUE
    // pending; lines then keep the width last set.
    if (m_lineWidth > 0) {
      glLineWidth(static_cast<GLfloat>(m_lineWidth));
    }
  } else {
    SetPolygonMode(GL_FILL);
  }
  return true;
}

void COpenGL3DObject::SelectProjection() {
  if (m_projection) {
    if (m_current == m_tl) {
      m_projection->SetOrthoProjection();
    } else {
      m_projection->RestoreMatrices();
    }
  }
}

int COpenGL3DObject::DrawPrimitive(int type, int start, int count) {
  SelectProjection();
  GLenum mode = GL_POINTS;
  if (!m_current || count <= 0 || !PrepareMode(type, &mode)) {
    return 0;
  }
  SetPointers(m_current + start);
  glDrawArrays(mode, 0, count);
  return 0;
}

int COpenGL3DObject::DrawIndexedPrimitive(int type, int, int count, const uint16_t* indices,
                                          int indexCount, int, int) {
  GLenum mode = GL_POINTS;
  if (!m_current || !PrepareMode(type, &mode)) {
    return 0;
  }
  SetPointers(m_current);
  if (type == kPointList) {
    if (count > 0) {
      glDrawArrays(GL_POINTS, 0, count); // points ignore the index list
    }
  } else if (indices && indexCount > 0) {
    glDrawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);
  }
  return 0;
}

int COpenGL3DObject::DrawPrimitiveTransformed(int, int, int) {
  return 0;
}

int COpenGL3DObject::DrawIndexedPrimitiveTransformed(int, int, int, const uint16_t*, int, int, int) {
  return 0;
}

int COpenGL3DObject::CreatePointBuffer(int count, tRenderPoint** buffer) {
  *buffer = new tRenderPoint[static_cast<size_t>(std::max(count, 0))]();
  return 0;
}

int COpenGL3DObject::DeletePointBuffer(tRenderPoint* buffer) {
  delete[] buffer;
  return 0;
}

int COpenGL3DObject::FillPointBuffer(tRenderPoint* buffer, const tRenderPoint* points, int count) {
  for (int i = 0; i < count; ++i) {
    buffer[i] = points[i];
    buffer[i].colour = SwapRedBlue(points[i].colour);
  }
  return 0;
}

int COpenGL3DObject::DrawPointPrimitive(tRenderPoint* buffer, int count) {
  if (!buffer || count <= 0) {
    return 0;
  }
  // Points carry no texture coordinates: with the array left on, OpenGL
  // would read count of them from whatever pointer was set last.
  const GLboolean texCoords = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(tRenderPoint), &buffer->x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(tRenderPoint), &buffer->colour);
  glDrawArrays(GL_POINTS, 0, count);
  if (texCoords) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  return 0;
}

int COpenGL3DObject::SetTranslation(const float* matrix, float* saved) {
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glMatrixMode(GL_MODELVIEW);
  glGetFloatv(GL_MODELVIEW_MATRIX, saved);
  glMultMatrixf(matrix);
  return 0;
}

int COpenGL3DObject::RestoreTranslation(const float* saved) {
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(saved);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  return 0;
}

int COpenGL3DObject::SetPointSize(float size) {
  // OpenGL refuses sizes of 0 or less; points then keep the size last set.
  if (size * kPointScale > 0) {
    glPointSize(size * kPointScale);
  }
  return 0;
}

int COpenGL3DObject::SetMaxPointSize(float) {
  return 0;
}
