// A vertex object: an array of screen vertices (the TL array, sized when the
// object is made), an optional array of 3D vertices (the L array) and the
// drawing of the current one as points, lines or triangles; point buffers
// and local transforms. The interface keeps drawing code independent of the
// graphics library; COpenGL3DObject implements it.
//
// Indices i, j, k are TL vertex indices unless the name says L. Colours are
// 0xAARRGGBB. Slots keep their order; SelectProjection and SetCoords come
// after them.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/render/gfx/RenderVertex.h"

// The primitive types the vertex object draws (DrawPrimitive and its kin):
// points, lines, line strip, triangles, triangle strip and triangle fan.
constexpr int kPointList = 1;
constexpr int kLineList = 2;
constexpr int kLineStrip = 3;
constexpr int kTriangleList = 4;
constexpr int kTriangleStrip = 5;
constexpr int kTriangleFan = 6;

class C3DObject {
public:
  virtual ~C3DObject();

  virtual void InitVertices(int count) = 0;
  virtual void SetCoord(int i, float x, float y, float z) = 0;
  virtual void SetXYCoord(int i, float x, float y) = 0;
  virtual void SetTwoCoords(int i, int j, float x, float y, float z) = 0;
  virtual void SetThreeCoords(int i, int j, int k, float x, float y, float z) = 0;
  virtual void SetColor(int i, uint32_t colour) = 0;
  virtual void SetColorAll(int count, uint32_t colour) = 0;
  virtual void SetColor(int i, int r, int g, int b) = 0;
  virtual void SetSpecular(int i, uint32_t colour) = 0;
  virtual void SetSpecular(int i, int r, int g, int b) = 0;
  virtual void SetUV(int i, float u, float v) = 0;
  virtual void GetUV(int i, float* u, float* v) = 0;
  virtual void SetZ(int i, float z) = 0;
  virtual void SetRHW(int i) = 0;
  virtual void SetRHW(int i, float rhw) = 0;
  virtual int GetAlpha(int i) = 0;
  virtual void SetLineWidth(int width) = 0;
  virtual float GetX(int i) = 0;
  virtual float GetY(int i) = 0;
  virtual float GetZ(int i) = 0;
  virtual uint32_t GetColor(int i) = 0;
  virtual void SetLVertexType() = 0;
  virtual void SetTLVertexType() = 0;
  virtual void AllocateLVertices(int count) = 0;
  virtual void FreeLVertices() = 0;
  virtual void SetLVertexUV(int i, float u, float v) = 0;
  virtual void GetLVertexUV(int i, float* u, float* v) = 0;
  virtual void SetLVertexColor(int i, uint32_t colour) = 0;
  virtual void SetLVertexCoord(int i, float x, float y, float z) = 0;
  virtual void GetLVertexCoord(int i, float* x, float* y, float* z) = 0;
  virtual void SetTwoLVertexCoords(int i, int j, float x, float y, float z) = 0;
  virtual void SetThreeLVertexCoords(int i, int j, int k, float x, float y, float z) = 0;
  virtual void CopyTLtoLVertex(int i) = 0;
  virtual void CopyVertices(float* points, int count) = 0;
  virtual void CopyVertices(C3DObject* object, int count) = 0;
  virtual void CopyTLVertex(C3DObject* object, int from, int to) = 0;
  virtual void CopyTLVertexXYZRHW(C3DObject* object, int from, int to) = 0;
  virtual void CopyLVertex(C3DObject* object, int from, int to) = 0;
  virtual void CopyLVertexXYZ(C3DObject* object, int from, int to) = 0;
  virtual void FreeExBuffer() = 0;
  virtual int GetSizeOf();
  virtual int DrawPrimitive(int type, int start, int count) = 0;
  virtual int DrawIndexedPrimitive(int type, int start, int count, const uint16_t* indices,
                                   int indexCount, int a, int b) = 0;
  virtual int DrawPrimitiveTransformed(int type, int start, int count) = 0;
  virtual int DrawIndexedPrimitiveTransformed(int type, int start, int count, const uint16_t* indices,
                                              int indexCount, int a, int b) = 0;
  virtual int CreatePointBuffer(int count, tRenderPoint** buffer);
  virtual int DeletePointBuffer(tRenderPoint* buffer);
  virtual int FillPointBuffer(tRenderPoint* buffer, const tRenderPoint* points, int count);
  virtual int DrawPointPrimitive(tRenderPoint* buffer, int count);
  virtual int SetTranslation(const float* matrix, float* saved);
  virtual int RestoreTranslation(const float* saved);
  virtual int SetPointSize(float size);
  virtual int SetMaxPointSize(float size);
  // Loads the projection the selected vertices need (pixels for screen
  // vertices, the camera's for 3D ones), as DrawPrimitive does before it
  // draws; indexed draws switch none, so a caller drawing only indexed lists
  // selects it first. Devices without projections do nothing.
  virtual void SelectProjection() {}
  // Screen coordinates of count vertices from first on, from x, y, z
  // triples, as SetCoord on each: one call where a run of vertices is
  // projected at once.
  virtual void SetCoords(int first, int count, const float* xyz) = 0;
};
