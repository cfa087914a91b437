// Vertex memory of the OpenGL vertex object; drawing is in OpenGL3DObjectDraw.cpp.
#include "engine/render/gfx/OpenGL3DObject.h"

#include <algorithm>

// Stores an object's screen vertices in m_tl and its 3D vertices in m_l, and keeps in m_current
// which of the two is chosen. The screen array lives as long as the object, while
// AllocateLVertices must come before any access to an L vertex, as m_l is null until then. Setters
// and copies write straight into the arrays without checking the index, so callers must stay
// within the counts they asked for. Releasing the L array and choosing a type both touch
// m_current, which must never be left on freed memory.
tRenderVertex COpenGL3DObject::s_sharedL[COpenGL3DObject::kSharedLVertices];

// A negative count gives an empty array instead of a huge size. m_current can copy m_tl because
// m_tl is declared, and so initialised, before it.
COpenGL3DObject::COpenGL3DObject(int count, CScreenProjection* projection)
    : m_tl(new tRenderVertex[static_cast<size_t>(std::max(count, 0))]()),
      m_current(m_tl),
      m_projection(projection) {}

COpenGL3DObject::~COpenGL3DObject() {
  FreeLVertices();
  delete[] m_tl;
}

void COpenGL3DObject::SetPosition(tRenderVertex& v, float x, float y, float z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

// Every vertex object here is an OpenGL one: the device makes no other kind.
COpenGL3DObject& COpenGL3DObject::Other(C3DObject* object) {
  return *static_cast<COpenGL3DObject*>(object);
}

// Sets opaque white and zero texture coordinates; positions are left as they were.
void COpenGL3DObject::InitVertices(int count) {
  for (int i = 0; i < count; ++i) {
    ColourToBytes(0xFFFFFFFFu, m_tl[i].colour);
    m_tl[i].u = 0;
    m_tl[i].v = 0;
  }
}

void COpenGL3DObject::SetCoord(int i, float x, float y, float z) {
  SetPosition(m_tl[i], x, y, z);
}

// Reads packed triples: first 4 and count 2 fill vertices 4 and 5 from six floats.
void COpenGL3DObject::SetCoords(int first, int count, const float* xyz) {
  tRenderVertex* v = m_tl + first;
  for (int k = 0; k < count; ++k) SetPosition(v[k], xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
}

void COpenGL3DObject::SetXYCoord(int i, float x, float y) {
  m_tl[i].x = x;
  m_tl[i].y = y;
}

void COpenGL3DObject::SetTwoCoords(int i, int j, float x, float y, float z) {
  SetPosition(m_tl[i], x, y, z);
  SetPosition(m_tl[j], x, y, z);
}

void COpenGL3DObject::SetThreeCoords(int i, int j, int k, float x, float y, float z) {
  SetTwoCoords(i, j, x, y, z);
  SetPosition(m_tl[k], x, y, z);
}

void COpenGL3DObject::SetColor(int i, uint32_t colour) {
  ColourToBytes(colour, m_tl[i].colour);
}

void COpenGL3DObject::SetColorAll(int count, uint32_t colour) {
  for (int i = 0; i < count; ++i) {
    ColourToBytes(colour, m_tl[i].colour);
  }
}

// The component forms of colour and specular have no effect; colour enters only in packed form.
void COpenGL3DObject::SetColor(int, int, int, int) {}
void COpenGL3DObject::SetSpecular(int, uint32_t) {}
void COpenGL3DObject::SetSpecular(int, int, int, int) {}

void COpenGL3DObject::SetUV(int i, float u, float v) {
  m_tl[i].u = u;
  m_tl[i].v = v;
}

void COpenGL3DObject::GetUV(int i, float* u, float* v) {
  *u = m_tl[i].u;
  *v = m_tl[i].v;
}

void COpenGL3DObject::SetZ(int i, float z) {
  m_tl[i].z = z;
}

void COpenGL3DObject::SetRHW(int) {}
void COpenGL3DObject::SetRHW(int, float) {}

// Alpha is the fourth colour byte.
int COpenGL3DObject::GetAlpha(int i) {
  return m_tl[i].colour[3];
}

void COpenGL3DObject::SetLineWidth(int) {}

float COpenGL3DObject::GetX(int i) {
  return m_tl[i].x;
}

float COpenGL3DObject::GetY(int i) {
  return m_tl[i].y;
}

float COpenGL3DObject::GetZ(int i) {
  return m_tl[i].z;
}

uint32_t COpenGL3DObject::GetColor(int i) {
  return BytesToColour(m_tl[i].colour);
}

// May come before AllocateLVertices: m_current and m_l are then both null, which AllocateLVertices
// reads as the L type being chosen, and it selects the new array.
void COpenGL3DObject::SetLVertexType() {
  m_current = m_l;
}

void COpenGL3DObject::SetTLVertexType() {
  m_current = m_tl;
}

void COpenGL3DObject::AllocateLVertices(int count) {
  // Must be read before the release, which sets m_l to null.
  const bool current = m_current == m_l; // the L type was chosen
  ReleaseLVertices(); // an owned array from an earlier call is not lost
  // 500 vertices still use the shared buffer, 501 get their own array. The shared one keeps
  // whatever was last written to it, while an own array starts zeroed, so callers must fill every
  // vertex they draw.
  m_l = count <= kSharedLVertices ? s_sharedL : new tRenderVertex[static_cast<size_t>(count)]();
  if (current) {
    m_current = m_l;
  }
}

void COpenGL3DObject::FreeLVertices() {
  // The comparison has to come before the release, while m_l still holds the old address.
  if (m_current == m_l) {
    m_current = nullptr; // the L type stays chosen, with nothing to draw
  }
  ReleaseLVertices();
}

// Does not touch m_current, so each caller has to put it right. The shared buffer is static and
// must not be deleted; deleting null does nothing.
void COpenGL3DObject::ReleaseLVertices() {
  if (m_l != s_sharedL) {
    delete[] m_l;
  }
  m_l = nullptr;
}

bool COpenGL3DObject::UsesSharedLBuffer() const {
  return m_l == s_sharedL;
}

void COpenGL3DObject::SetLVertexUV(int i, float u, float v) {
  m_l[i].u = u;
  m_l[i].v = v;
}

void COpenGL3DObject::GetLVertexUV(int, float*, float*) {}

void COpenGL3DObject::SetLVertexColor(int i, uint32_t colour) {
  ColourToBytes(colour, m_l[i].colour);
}

void COpenGL3DObject::SetLVertexCoord(int i, float x, float y, float z) {
  SetPosition(m_l[i], x, y, z);
}

void COpenGL3DObject::GetLVertexCoord(int i, float* x, float* y, float* z) {
  *x = m_l[i].x;
  *y = m_l[i].y;
  *z = m_l[i].z;
}

void COpenGL3DObject::SetTwoLVertexCoords(int i, int j, float x, float y, float z) {
  SetPosition(m_l[i], x, y, z);
  SetPosition(m_l[j], x, y, z);
}

void COpenGL3DObject::SetThreeLVertexCoords(int i, int j, int k, float x, float y, float z) {
  SetTwoLVertexCoords(i, j, x, y, z);
  SetPosition(m_l[k], x, y, z);
}

// Copies colour and texture coordinates between equal indices. The position stays, as screen and
// 3D coordinates are not interchangeable.
void COpenGL3DObject::CopyTLtoLVertex(int i) {
  std::copy_n(m_tl[i].colour, 4, m_l[i].colour);
  m_l[i].u = m_tl[i].u;
  m_l[i].v = m_tl[i].v;
}

// The target needs room for 3 * count floats.
void COpenGL3DObject::CopyVertices(float* points, int count) {
  for (int i = 0; i < count; ++i) {
    points[3 * i] = m_tl[i].x;
    points[3 * i + 1] = m_tl[i].y;
    points[3 * i + 2] = m_tl[i].z;
  }
}

// Only screen vertices are copied, and count must fit both objects' arrays.
void COpenGL3DObject::CopyVertices(C3DObject* object, int count) {
  std::copy_n(Other(object).m_tl, count, m_tl);
}

void COpenGL3DObject::CopyTLVertex(C3DObject* object, int from, int to) {
  m_tl[to] = Other(object).m_tl[from];
}

// Colour and texture coordinates of the target vertex are kept.
void COpenGL3DObject::CopyTLVertexXYZRHW(C3DObject* object, int from, int to) {
  const tRenderVertex& v = Other(object).m_tl[from];
  SetPosition(m_tl[to], v.x, v.y, v.z);
}

// When both objects use the shared buffer, this copies within one array: from 3 to 7 overwrites
// vertex 7 for both.
void COpenGL3DObject::CopyLVertex(C3DObject* object, int from, int to) {
  m_l[to] = Other(object).m_l[from];
}

void COpenGL3DObject::CopyLVertexXYZ(C3DObject* object, int from, int to) {
  const tRenderVertex& v = Other(object).m_l[from];
  SetPosition(m_l[to], v.x, v.y, v.z);
}

void COpenGL3DObject::FreeExBuffer() {}
