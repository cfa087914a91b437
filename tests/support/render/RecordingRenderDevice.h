// A render device that records, in call order, every state switch, the fog
// distances, every draw of its vertex objects and every texture bound through
// its texture manager (when the test hands it none, the device's own
// recording one). Fog calls answer the fixed result; a state switch, a draw
// ("DrawPrimitive", "DrawIndexedPrimitive", "DrawPointPrimitive") or a
// texture call answers 1 when its name is in `failing`, else 0.
//
// Its vertex objects keep their screen (TL) and 3D (L) vertices in memory, so
// that a test reads what a draw handed over: a draw call's record holds the
// type, start and count and a copy of the vertices drawn (for an indexed draw,
// the vertices the indices name, in index order).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/gfx/TextureManager.h"

namespace orvtest {

class CRecordingRenderDevice;

// A vertex as a recording vertex object keeps it.
struct tRecordedVertex {
  float x = 0, y = 0, z = 0;
  // The top byte is alpha, as GetAlpha reads it, so a fresh vertex is opaque white.
  uint32_t colour = 0xFFFFFFFFu;
  float u = 0, v = 0;
};

// The device, its own texture manager and its vertex objects all append to the one `calls` list,
// so the order between a bind, a state switch and a draw is kept. Both helpers hold a plain
// pointer back to the device, which must therefore outlive each vertex object that still draws.
class CRecordingRenderDevice : public CRenderDevice {
 public:
  struct tCall {
    std::string name;
    // Holds the fog distance, the texture name or the point count, depending on the call; 0 for
    // plain state switches and for the other two kinds of draw.
    double value;
    // Set by draws only. For an indexed draw, count is the vertex count the caller passed, not the
    // number of indices, so it can differ from vertices.size().
    int type = 0, start = 0, count = 0;
    bool fromL = false;  // a draw from the 3D (L) vertices
    // Copies taken at the moment of the draw; empty for DrawPointPrimitive, whose points are not
    // kept.
    std::vector<tRecordedVertex> vertices;
  };

  // Pushes the call directly rather than through Record, because Record's answer comes from
  // `failing` and a fog call answers `result`.
  int SetFogStart(float distance) override {
    calls.push_back(tCall{"SetFogStart", distance, 0, 0, 0, false, {}});
    return result;
  }
  int SetFogEnd(float distance) override {
    calls.push_back(tCall{"SetFogEnd", distance, 0, 0, 0, false, {}});
    return result;
  }
  // A manager set by the test replaces m_textures completely, so `texels` and the texture calls
  // are then filled only if that manager does it itself.
  CTextureManager* GetTextureManager() override { return textureManager ? textureManager : &m_textures; }

  C3DObject* Create3DObject(int count) override;
  C3DObject* Create3DObject(int count, int) override { return Create3DObject(count); }
  // Ends the life of an object made by Create3DObject; the caller's pointer is invalid afterwards.
  // Null is accepted, since deleting null does nothing. The removal leaves no entry in `calls`.
  int Remove3DObject(C3DObject* object) override {
    delete object;
    return 0;
  }
  int SetShadeModeFlat() override { return Record("SetShadeModeFlat"); }
  int SetShadeModeGouraud() override { return Record("SetShadeModeGouraud"); }
  int SetBlendModeAlpha() override { return Record("SetBlendModeAlpha"); }
  int SetCullModeCW() override { return Record("SetCullModeCW"); }
  int SetCullModeCCW() override { return Record("SetCullModeCCW"); }
  int SetTexBlendModulateAlpha() override { return Record("SetTexBlendModulateAlpha"); }
  int SetTexBlendModulate() override { return Record("SetTexBlendModulate"); }
  int SetTexAddressUVBorder() override { return Record("SetTexAddressUVBorder"); }
  int SetTexAddressUVWrap() override { return Record("SetTexAddressUVWrap"); }
  int ApplyTextureFilter() override { return Record("ApplyTextureFilter"); }
  // Only the name is recorded; the three filter arguments are dropped.
  int SetTextureFilter(int, int, int) override { return Record("SetTextureFilter"); }
  int SetNoMagFilter() override { return Record("SetNoMagFilter"); }
  int RestoreMagFilter() override { return Record("RestoreMagFilter"); }
  int SetTexBlendDecal() override { return Record("SetTexBlendDecal"); }
  int EnableBlend() override { return Record("EnableBlend"); }
  int EnableZTest() override { return Record("EnableZTest"); }
  int EnableZWrite() override { return Record("EnableZWrite"); }
  int EnableColorKey() override { return Record("EnableColorKey"); }
  int EnableZAlpha() override { return Record("EnableZAlpha"); }
  int RestoreZAlpha() override { return Record("RestoreZAlpha"); }
  int EnableTexturePerspective() override { return Record("EnableTexturePerspective"); }
  int EnableDither() override { return Record("EnableDither"); }
  int DisableBlend() override { return Record("DisableBlend"); }
  int DisableCullMode() override { return Record("DisableCullMode"); }
  int DisableZTest() override { return Record("DisableZTest"); }
  int DisableZWrite() override { return Record("DisableZWrite"); }
  int DisableColorKey() override { return Record("DisableColorKey"); }
  int SetNoTexture() override { return Record("SetNoTexture"); }
  int ReleaseDevice() override { return Record("ReleaseDevice"); }

  // The names of the recorded calls, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const tCall& c : calls) names.push_back(c.name);
    return names;
  }
  // The recorded calls of one name, in order.
  std::vector<tCall> CallsNamed(const std::string& name) const {
    std::vector<tCall> out;
    for (const tCall& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }
  // The draw calls, in order.
  std::vector<tCall> Draws() const {
    std::vector<tCall> out;
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test that takes in all three kinds of draw.
    for (const tCall& c : calls)
      if (c.name.rfind("Draw", 0) == 0) out.push_back(c);
    return out;
  }

  // Records a call with its value; 1 when its name is failing.
  int Record(const std::string& name, double value) {
    // The call is recorded before the answer is worked out, so a failing call still shows up in
    // the list.
    calls.push_back(tCall{name, value, 0, 0, 0, false, {}});
    return failing.count(name) ? 1 : 0;
  }
  int RecordDraw(tCall call) {
    // Looked up before the move below, which may leave call.name empty.
    const int code = failing.count(call.name) ? 1 : 0;
    calls.push_back(std::move(call));
    return code;
  }

  // Grows until the test clears it; nothing in the device empties it.
  std::vector<tCall> calls;
  // Whole names, matched exactly; a name stays failing for every later call until the test takes
  // it out.
  std::set<std::string> failing;
  int result = 0;
  CTextureManager* textureManager = nullptr;

 private:
  // The texture manager that records what is made and bound.
  class CRecordingTextures : public CTextureManager {
   public:
    explicit CRecordingTextures(CRecordingRenderDevice* device) : m_device(device) {}
    TextureName CreateTexture(int, int, const uint8_t*) override { return Made("CreateTexture"); }
    TextureName CreateTexture(int, int, const uint8_t*, int, int, int, int) override { return Made("CreateTexture"); }
    TextureName CreateExternalTexture(int width, int height, const uint8_t* pixels, int pitch, int* width2,
                                      int* height2) override {
      // The size is handed back unchanged, with no rounding, and even when the creation then
      // fails.
      if (width2) *width2 = width;
      if (height2) *height2 = height;
      const TextureName name = Made("CreateExternalTexture");
      // pitch counts bytes per row, so any row padding is copied too: a height of 4 with a pitch
      // of 40 keeps 160 bytes. A failed creation has name 0 and stores nothing.
      if (name && pixels) m_device->texels[name].assign(pixels, pixels + size_t(pitch) * size_t(height));
      return name;
    }
    // There is no return value to carry a failure, so putting "SetTexture" in `failing` has no
    // effect on the caller.
    void SetTexture(TextureName name) override { m_device->Record("SetTexture", name); }
    int ReleaseTexture(TextureName name) override { return m_device->Record("ReleaseTexture", name); }
    int ReleaseUnusedTextures(int) override { return 0; }
    int IsTerrainTexturesEnabled() override { return 0; }

   private:
    // Names count up from 1, and 0 means failure. A failed creation still uses up its number and
    // records it: if the first one fails, its call holds the value 1, the caller gets 0, and the
    // next texture is named 2.
    TextureName Made(const char* what) {
      const TextureName name = ++m_next;
      return m_device->Record(what, name) ? 0 : name;
    }
    CRecordingRenderDevice* m_device;
    TextureName m_next = 0;
  };

  int Record(const char* name) { return Record(std::string(name), 0); }

  // The constructor only stores the pointer, which matters because `texels`, declared further
  // down, is not yet constructed at this point.
  CRecordingTextures m_textures{this};

 public:
  // The pixels handed to CreateExternalTexture, by texture name.
  std::map<TextureName, std::vector<uint8_t>> texels;
};

// The recording device's vertex object: vertices in memory, draws recorded on
// the device.
class CRecording3DObject : public C3DObject {
 public:
  // A negative count gives an empty list. Only the TL vertices exist from the start; the L
  // vertices come with AllocateLVertices.
  CRecording3DObject(CRecordingRenderDevice* device, int count) : m_device(device), m_tl(size_t(std::max(count, 0))) {}

  // Resets vertices to their defaults without resizing the list; a count beyond its size is cut
  // off there.
  void InitVertices(int count) override {
    for (int i = 0; i < count && i < int(m_tl.size()); ++i) m_tl[size_t(i)] = tRecordedVertex{};
  }
  void SetCoord(int i, float x, float y, float z) override { Set(m_tl[size_t(i)], x, y, z); }
  // xyz is packed in threes and read from its own beginning: with first 4 and count 2, xyz[0..2]
  // goes to vertex 4 and xyz[3..5] to vertex 5.
  void SetCoords(int first, int count, const float* xyz) override {
    for (int k = 0; k < count; ++k) Set(m_tl[size_t(first + k)], xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]);
  }
  void SetXYCoord(int i, float x, float y) override { m_tl[size_t(i)].x = x, m_tl[size_t(i)].y = y; }
  void SetTwoCoords(int i, int j, float x, float y, float z) override { SetCoord(i, x, y, z), SetCoord(j, x, y, z); }
  void SetThreeCoords(int i, int j, int k, float x, float y, float z) override {
    SetTwoCoords(i, j, x, y, z), SetCoord(k, x, y, z);
  }
  void SetColor(int i, uint32_t colour) override { m_tl[size_t(i)].colour = colour; }
  void SetColorAll(int count, uint32_t colour) override {
    for (int i = 0; i < count && i < int(m_tl.size()); ++i) m_tl[size_t(i)].colour = colour;
  }
  // A colour given as separate components is not kept, so the vertex still holds the last packed
  // colour.
  void SetColor(int, int, int, int) override {}
  void SetSpecular(int, uint32_t) override {}
  void SetSpecular(int, int, int, int) override {}
  void SetUV(int i, float u, float v) override { m_tl[size_t(i)].u = u, m_tl[size_t(i)].v = v; }
  void GetUV(int i, float* u, float* v) override { *u = m_tl[size_t(i)].u, *v = m_tl[size_t(i)].v; }
  void SetZ(int i, float z) override { m_tl[size_t(i)].z = z; }
  // A recorded vertex has no field for this value, so both forms are ignored.
  void SetRHW(int) override {}
  void SetRHW(int, float) override {}
  // The shift is on an unsigned value, so the result lies in 0 to 255: 0x80FFFFFF gives 128.
  int GetAlpha(int i) override { return int(m_tl[size_t(i)].colour >> 24); }
  void SetLineWidth(int) override {}
  float GetX(int i) override { return m_tl[size_t(i)].x; }
  float GetY(int i) override { return m_tl[size_t(i)].y; }
  float GetZ(int i) override { return m_tl[size_t(i)].z; }
  uint32_t GetColor(int i) override { return m_tl[size_t(i)].colour; }
  // Chooses the list that later draws read from. Neither list is changed, so a caller can switch
  // back and forth without losing vertices.
  void SetLVertexType() override { m_useL = true; }
  void SetTLVertexType() override { m_useL = false; }
  // Replaces the whole list with default vertices, so earlier L contents are lost even when the
  // count stays the same.
  void AllocateLVertices(int count) override { m_l.assign(size_t(std::max(count, 0)), tRecordedVertex{}); }
  // The vertex type stays as it was: if it is still L, a draw that names a vertex throws until
  // vertices are allocated again.
  void FreeLVertices() override { m_l.clear(); }
  // The L accessors go through at(), so an index used before AllocateLVertices, or beyond its
  // count, throws std::out_of_range.
  void SetLVertexUV(int i, float u, float v) override { m_l.at(size_t(i)).u = u, m_l.at(size_t(i)).v = v; }
  void GetLVertexUV(int i, float* u, float* v) override { *u = m_l.at(size_t(i)).u, *v = m_l.at(size_t(i)).v; }
  void SetLVertexColor(int i, uint32_t colour) override { m_l.at(size_t(i)).colour = colour; }
  void SetLVertexCoord(int i, float x, float y, float z) override { Set(m_l.at(size_t(i)), x, y, z); }
  void GetLVertexCoord(int i, float* x, float* y, float* z) override {
    *x = m_l.at(size_t(i)).x, *y = m_l.at(size_t(i)).y, *z = m_l.at(size_t(i)).z;
  }
  void SetTwoLVertexCoords(int i, int j, float x, float y, float z) override {
    SetLVertexCoord(i, x, y, z), SetLVertexCoord(j, x, y, z);
  }
  void SetThreeLVertexCoords(int i, int j, int k, float x, float y, float z) override {
    SetTwoLVertexCoords(i, j, x, y, z), SetLVertexCoord(k, x, y, z);
  }
  // Carries over colour and texture coordinates but not the position, because TL positions are on
  // the screen and L positions are in 3D.
  void CopyTLtoLVertex(int i) override {
    tRecordedVertex& l = m_l.at(size_t(i));
    l.colour = m_tl[size_t(i)].colour, l.u = m_tl[size_t(i)].u, l.v = m_tl[size_t(i)].v;
  }
  void CopyVertices(float* points, int count) override {
    for (int i = 0; i < count; ++i)
      points[3 * i] = m_tl[size_t(i)].x, points[3 * i + 1] = m_tl[size_t(i)].y, points[3 * i + 2] = m_tl[size_t(i)].z;
  }
  // Copies whole vertices, colour and texture coordinates included. Both objects must hold at
  // least count TL vertices, as copy_n does not check.
  void CopyVertices(C3DObject* object, int count) override {
    std::copy_n(Other(object).m_tl.begin(), count, m_tl.begin());
  }
  void CopyTLVertex(C3DObject* object, int from, int to) override { m_tl[size_t(to)] = Other(object).m_tl[size_t(from)]; }
  // Moves the position only; the target keeps its own colour and texture coordinates, unlike
  // CopyTLVertex.
  void CopyTLVertexXYZRHW(C3DObject* object, int from, int to) override {
    const tRecordedVertex& v = Other(object).m_tl[size_t(from)];
    Set(m_tl[size_t(to)], v.x, v.y, v.z);
  }
  void CopyLVertex(C3DObject* object, int from, int to) override { m_l.at(size_t(to)) = Other(object).m_l.at(size_t(from)); }
  void CopyLVertexXYZ(C3DObject* object, int from, int to) override {
    const tRecordedVertex& v = Other(object).m_l.at(size_t(from));
    Set(m_l.at(size_t(to)), v.x, v.y, v.z);
  }
  void FreeExBuffer() override {}
  // The vertices are copied, so later changes to the object leave the record as it was. Start 4
  // with count 3 copies vertices 4, 5 and 6; a range past the end throws before anything is
  // recorded.
  int DrawPrimitive(int type, int start, int count) override {
    CRecordingRenderDevice::tCall call{"DrawPrimitive", 0, type, start, count, m_useL, {}};
    const std::vector<tRecordedVertex>& from = Current();
    for (int i = start; i < start + count; ++i) call.vertices.push_back(from.at(size_t(i)));
    return m_device->RecordDraw(std::move(call));
  }
  // Each index addresses the current list directly, without start being added. Indices 0, 1, 2, 0,
  // 2, 3 with count 4 record six vertices, shared corners repeated, while the record's count stays
  // 4.
  int DrawIndexedPrimitive(int type, int start, int count, const uint16_t* indices, int indexCount, int,
                           int) override {
    CRecordingRenderDevice::tCall call{"DrawIndexedPrimitive", 0, type, start, count, m_useL, {}};
    const std::vector<tRecordedVertex>& from = Current();
    for (int i = 0; i < indexCount; ++i) call.vertices.push_back(from.at(indices[i]));
    return m_device->RecordDraw(std::move(call));
  }
  // Recorded under the plain draw's name, so a test cannot tell the two apart, and failing
  // "DrawPrimitive" fails both.
  int DrawPrimitiveTransformed(int type, int start, int count) override { return DrawPrimitive(type, start, count); }
  int DrawIndexedPrimitiveTransformed(int type, int start, int count, const uint16_t* indices, int indexCount, int a,
                                      int b) override {
    return DrawIndexedPrimitive(type, start, count, indices, indexCount, a, b);
  }
  // Keeps the count, both as value and as count, and never reads the points; type is fixed at 1.
  int DrawPointPrimitive(tRenderPoint*, int count) override {
    return m_device->RecordDraw({"DrawPointPrimitive", double(count), 1, 0, count, false, {}});
  }

  const std::vector<tRecordedVertex>& TL() const { return m_tl; }

 private:
  static void Set(tRecordedVertex& v, float x, float y, float z) { v.x = x, v.y = y, v.z = z; }
  // The cast is unchecked, so the object passed to a copy must itself be a CRecording3DObject.
  static CRecording3DObject& Other(C3DObject* object) { return *static_cast<CRecording3DObject*>(object); }
  const std::vector<tRecordedVertex>& Current() const { return m_useL ? m_l : m_tl; }

  CRecordingRenderDevice* m_device;
  std::vector<tRecordedVertex> m_tl;
  std::vector<tRecordedVertex> m_l;
  bool m_useL = false;
};

// Defined down here because `new` needs the complete vertex class. The caller owns the object
// until it hands it to Remove3DObject.
inline C3DObject* CRecordingRenderDevice::Create3DObject(int count) { return new CRecording3DObject(this, count); }

}  // namespace orvtest
