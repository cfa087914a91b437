// The vertex object on OpenGL: vertices are drawn straight from their arrays
// as client arrays (position at 0, colour bytes at 12, texture coordinates at
// 16, stride 24). Screen (TL) vertices are drawn under the pixel projection,
// 3D (L) vertices under the camera's, switched through the projection the
// render device hands in.
//
// L arrays of 500 vertices or fewer are one shared buffer: only one object
// fills and draws it at a time, between AllocateLVertices and its draw.
// Larger L arrays are the object's own.
// Threads: the browser's thread only; the shared L buffer relies on it.
#pragma once

#include <GL/gl.h>

#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/ScreenProjection.h"

class COpenGL3DObject : public C3DObject {
public:
  // Size of the shared L buffer, in vertices.
  static constexpr int kSharedLVertices = 500;

  // count screen vertices; projection may be null (no switch before drawing).
  COpenGL3DObject(int count, CScreenProjection* projection);
  ~COpenGL3DObject() override;
  COpenGL3DObject(const COpenGL3DObject&) = delete;
  COpenGL3DObject& operator=(const COpenGL3DObject&) = delete;

  void InitVertices(int count) override;
  void SetCoord(int i, float x, float y, float z) override;
  void SetXYCoord(int i, float x, float y) override;
  void SetTwoCoords(int i, int j, float x, float y, float z) override;
  void SetThreeCoords(int i, int j, int k, float x, float y, float z) override;
  void SetColor(int i, uint32_t colour) override;
  void SetColorAll(int count, uint32_t colour) override;
  void SetColor(int i, int r, int g, int b) override;
  void SetSpecular(int i, uint32_t colour) override;
  void SetSpecular(int i, int r, int g, int b) override;
  void SetUV(int i, float u, float v) override;
  void GetUV(int i, float* u, float* v) override;
  void SetZ(int i, float z) override;
  void SetRHW(int i) override;
  void SetRHW(int i, float rhw) override;
  int GetAlpha(int i) override;
  void SetLineWidth(int width) override;
  float GetX(int i) override;
  float GetY(int i) override;
  float GetZ(int i) override;
  uint32_t GetColor(int i) override;
  void SetLVertexType() override;
  void SetTLVertexType() override;
  void AllocateLVertices(int count) override;
  void FreeLVertices() override;
  void SetLVertexUV(int i, float u, float v) override;
  void GetLVertexUV(int i, float* u, float* v) override;
  void SetLVertexColor(int i, uint32_t colour) override;
  void SetLVertexCoord(int i, float x, float y, float z) override;
  void GetLVertexCoord(int i, float* x, float* y, float* z) override;
  void SetTwoLVertexCoords(int i, int j, float x, float y, float z) override;
  void SetThreeLVertexCoords(int i, int j, int k, float x, float y, float z) override;
  void CopyTLtoLVertex(int i) override;
  void CopyVertices(float* points, int count) override;
  void CopyVertices(C3DObject* object, int count) override;
  void CopyTLVertex(C3DObject* object, int from, int to) override;
  void CopyTLVertexXYZRHW(C3DObject* object, int from, int to) override;
  void CopyLVertex(C3DObject* object, int from, int to) override;
  void CopyLVertexXYZ(C3DObject* object, int from, int to) override;
  void FreeExBuffer() override;
  void SelectProjection() override;
  int DrawPrimitive(int type, int start, int count) override;
  int DrawIndexedPrimitive(int type, int start, int count, const uint16_t* indices, int indexCount,
                           int a, int b) override;
  int DrawPrimitiveTransformed(int type, int start, int count) override;
  int DrawIndexedPrimitiveTransformed(int type, int start, int count, const uint16_t* indices,
                                      int indexCount, int a, int b) override;
  int CreatePointBuffer(int count, tRenderPoint** buffer) override;
  int DeletePointBuffer(tRenderPoint* buffer) override;
  int FillPointBuffer(tRenderPoint* buffer, const tRenderPoint* points, int count) override;
  int DrawPointPrimitive(tRenderPoint* buffer, int count) override;
  int SetTranslation(const float* matrix, float* saved) override;
  int RestoreTranslation(const float* saved) override;
  int SetPointSize(float size) override;
  int SetMaxPointSize(float size) override;
  void SetCoords(int first, int count, const float* xyz) override;

  // Whether the L array is the shared buffer (for tests of the sharing).
  bool UsesSharedLBuffer() const;

private:
  static tRenderVertex s_sharedL[kSharedLVertices];

  void ReleaseLVertices();
  static void SetPosition(tRenderVertex& v, float x, float y, float z);
  static COpenGL3DObject& Other(C3DObject* object);
  static void SetPointers(const tRenderVertex* first);
  // Sets the polygon mode (and for lines the width) for a type; false when
  // the type draws nothing.
  bool PrepareMode(int type, GLenum* mode) const;

  tRenderVertex* m_tl = nullptr; // owned
  tRenderVertex* m_l = nullptr;  // null, s_sharedL or owned
  tRenderVertex* m_current = nullptr;
  int m_lineWidth = 0;
  CScreenProjection* m_projection = nullptr;
};
