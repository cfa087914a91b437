// A primitive's texture: setting the texture record from a material, the
// mapping from terrain pixels to texels with the outline's texture
// coordinates, and the refresh after the texture's file was loaded again.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/terrain/engine/MPTEngine.h"

namespace {

// The texture record of a primitive: a record with a release hook is the
// reference-counted texture record (GeoTexture.h); others belong to their
// owner and are not texture records.
CMyDualTexture* DualTexture(tGeoTexture* record) {
  // A null result covers both "no record" and "a record of another owner"; SetTexture2 tells the
  // two apart by testing m_pGeoTexture as well.
  return record != nullptr && record->m_pRelease != nullptr ? static_cast<CMyDualTexture*>(record) : nullptr;
}

// Where the primitive lies and how the database maps the world to pixels.
tDualTextureFrame TextureFrame(const CPrimitive& p) {
  tDualTextureFrame f;
  f.latLong = CPrimitive::IsLatLongWorld();
  f.floatHeights = f.latLong && !CPrimitive::IsLatLongSurfaceWorld();
  f.pivotMode = p.m_nPivotMode;
  // Without m_pVertices the count is zero even where geographic vertices exist, so the frame then
  // carries a position but no outline.
  const int n = p.m_pVertices != nullptr ? p.m_nVertices : 0;
  f.vertices.reserve(2 * size_t(n));
  if (f.latLong && p.m_pGeoPosition != nullptr) {
    f.posX = p.m_pGeoPosition[0], f.posY = p.m_pGeoPosition[2];
    // Longitude and latitude differences to the position, from the
    // geographic vertices (their absolute form when placed by the pivot).
    const bool absolute = p.m_nPivotMode == 1 && p.m_pGeoAbsVertices != nullptr;
    for (int i = 0; i < n; ++i) {
      double lon = 0, lat = 0;
      // The absolute form holds pairs, the other two hold triples whose middle value is skipped.
      // Vertex 2 is therefore read from elements 4 and 5 of the pairs, but from 6 and 8 of the
      // triples.
      if (absolute) lon = p.m_pGeoAbsVertices[2 * i], lat = p.m_pGeoAbsVertices[2 * i + 1];
      else if (p.m_pGeoVertices != nullptr) lon = p.m_pGeoVertices[3 * i], lat = p.m_pGeoVertices[3 * i + 2];
      else lon = p.m_pVertices[3 * i], lat = p.m_pVertices[3 * i + 2];
      f.vertices.push_back(CutLongitude(lon - f.posX));
      f.vertices.push_back(lat - f.posY);
    }
  } else {
    // Here x and z go in as stored; unlike in the branch above, the position is not subtracted
    // from them.
    f.posX = p.m_dPosition[0], f.posY = p.m_dPosition[2];
    for (int i = 0; i < n; ++i) {
      f.vertices.push_back(p.m_pVertices[3 * i]);
      f.vertices.push_back(p.m_pVertices[3 * i + 2]);
    }
  }
  double pixelSize = 0;
  int levels = 0;
  if (PrimitiveExtraDataLevels(&pixelSize, &levels)) f.deepestLevel = levels;
  if (CMPTEngine* engine = CMPTEngine::Current()) {
    double kx = 0, ox = 0, kz = 0, oz = 0;
    // The query gives the offset before the scale, and 0 means success. A zero scale counts as a
    // failure too; the frame then keeps its default mapping, all four values together.
    if (engine->GetExtraDataParams(&ox, &kx, &oz, &kz, nullptr, nullptr, nullptr) == 0 && kx != 0 && kz != 0)
      f.kx = kx, f.ox = ox, f.kz = kz, f.oz = oz;
  }
  return f;
}

// The record's texture coordinates become the device object's.
void HandUV(CPrimitive& p, const CMyDualTexture* record) {
  if (record == nullptr || p.m_p3DObject == nullptr) return;
  // The shorter of the two lists decides: 10 stored values and 4 vertices hand over 4 pairs. A
  // negative vertex count is raised to zero first, because the cast to size_t would turn it into a
  // huge one.
  const size_t n = std::min(record->m_pUV.size() / 2, size_t(std::max(p.m_nVertices, 0)));
  for (size_t i = 0; i < n; ++i)
    p.m_p3DObject->SetUV(static_cast<int>(i), record->m_pUV[2 * i], record->m_pUV[2 * i + 1]);
}

}  // namespace

int CPrimitive::SetTexture(const LomixFaceMaterial* material) {
  return SetTexture2(material, nullptr, 0, 3, nullptr, 0, nullptr, nullptr);
}

// The call takes over the caller's reference to image: both early exits release it, and otherwise
// it passes to the global SetTexture2. A null material returns 0 and leaves the present record as
// it is; a record of another owner gives -1.
int CPrimitive::SetTexture2(const LomixFaceMaterial* material, IGeoTextureImage* image, int sourceFlag, int mode,
                            const char* const* projection, int projectionNumber, int* plugIndex, char** plugName) {
  if (material == nullptr) {
    if (image != nullptr) image->Release();
    return 0;
  }
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  if (m_pGeoTexture != nullptr && record == nullptr) {  // a record of another owner stays
    if (image != nullptr) image->Release();
    return -1;
  }
  // plugName works both ways. A non-empty string names the wanted plug-in and is left alone;
  // otherwise the pointer is set to the record's own m_szPlugName, so the caller must not free it
  // and may use it only while that string lives unchanged.
  const bool named = plugName != nullptr && *plugName != nullptr && **plugName != 0;
  std::string plug = named ? *plugName : "";
  const int rc = ::SetTexture2(&record, material, image, sourceFlag, mode, projection, projectionNumber, &plug,
                               TextureFrame(*this), plugIndex);
  // The global function got the address of the local pointer and may have exchanged the record, so
  // the member is written back whatever rc says. Skipping this on an error could leave the member
  // pointing to a record that is gone.
  m_pGeoTexture = record;
  HandUV(*this, record);
  // The chosen plug-in's name, kept by the record.
  if (plugName != nullptr && !named && record != nullptr && !record->m_szPlugName.empty())
    *plugName = record->m_szPlugName.data();
  return rc;
}

// Unlike Refresh, this takes no frame and reports a missing record as -1 instead of 0.
int CPrimitive::RefreshTexture2() {
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  if (record == nullptr) return -1;
  const int rc = ::RefreshTexture2(&record);
  m_pGeoTexture = record;
  HandUV(*this, record);
  return rc;
}

const char* CPrimitive::FixFileNameForPMPlugs(std::string* path, const char* name) {
  return ::FixFileNameForPMPlugs(path, name);
}

// Differs from SetTexture in passing source flag 1 instead of 0 and in leaving mode, projection
// and plug-in to the caller; the ownership of the plug-in name is as in SetTexture2.
int CPrimitive::SetGeoTexture(const LomixFaceMaterial* material, int mode, const char* const* projection,
                              int projectionNumber, int* plugIndex, char** plugName) {
  return SetTexture2(material, nullptr, 1, mode, projection, projectionNumber, plugIndex, plugName);
}

void CPrimitive::SetTextureGeoInfo(double x1, double y1, double x2, double y2) {
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  // The frame is built anew for the call below, so the corners are applied to the primitive's
  // present position and vertices; the resulting coordinates then have to be handed to the device
  // object.
  if (record == nullptr) return;
  ::SetTextureGeoInfo(record, x1, y1, x2, y2, TextureFrame(*this));
  HandUV(*this, record);
}

void CPrimitive::GetTextureGeoInfo(int* geo, double* x1, double* y1, double* x2, double* y2, const char** name) {
  const char* source = nullptr;
  ::GetTextureGeoInfo(DualTexture(m_pGeoTexture), geo, x1, y1, x2, y2, &source);
  // The name goes through a local that starts as null, so a caller may pass no name pointer, and
  // one who does gets null if no source was reported.
  if (name != nullptr) *name = source;
}

CPlugShell* CPrimitive::GetGeoTexturePlug(int* levels) { return ::GetGeoTexturePlug(DualTexture(m_pGeoTexture), levels); }

// The record may be null here and is passed on unchecked, so the global function has to cope with
// null; the same holds for the two setters that follow.
void CPrimitive::SetTextureImageKeyColor(int flag, uint32_t colour) {
  ::SetTextureImageKeyColor(DualTexture(m_pGeoTexture), flag, colour);
}

void CPrimitive::SetTextureElevationNullValue(int flag, float value) {
  ::SetTextureElevationNullValue(DualTexture(m_pGeoTexture), flag, value);
}

void CPrimitive::SetGeoTextureScaleAndOffset(double scale, double offset) {
  ::SetGeoTextureScaleAndOffset(DualTexture(m_pGeoTexture), scale, offset);
}

void CPrimitive::SetProjectionInfo(const char* srcGroup, const char* srcSys, const char* srcDatum,
                                   const char* srcUnit, const char* dstGroup, const char* dstSys,
                                   const char* dstDatum, const char* dstUnit, int grid) {
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  // The projection goes straight to the plug-in and nothing is stored for later, so a call made
  // before the record has a plug-in is lost.
  if (record == nullptr || record->m_pPlug == nullptr) return;
  record->m_pPlug->SetProjectionInfo(srcGroup, srcSys, srcDatum, srcUnit, dstGroup, dstSys, dstDatum, dstUnit, grid);
}

void CPrimitive::CheckDualTexturePixelSize() {
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  if (record == nullptr) return;
  // The scale 1 stands in when there is no engine, the query fails or a scale is zero. The
  // comparison below is exact, so even a tiny change of the engine's x scale makes the texture
  // data be calculated again.
  double kx = 1;
  if (CMPTEngine* engine = CMPTEngine::Current()) {
    double ox = 0, oz = 0, kz = 0, scale = 0;
    if (engine->GetExtraDataParams(&ox, &scale, &oz, &kz, nullptr, nullptr, nullptr) == 0 && scale != 0 && kz != 0)
      kx = scale;
  }
  if (record->m_dPixelSize != kx) CalcAllWeNeedForDualTexture();
}

void CPrimitive::CalcAllWeNeedForDualTexture() {
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  if (record == nullptr) return;
  ::CalcAllWeNeedForDualTexture(record, TextureFrame(*this));
  HandUV(*this, record);
}

int CPrimitive::Refresh(CLomixLoadable* loadable) {
  // Raised before the record is looked up, so it is set even for a primitive without a texture
  // record.
  g_Refresh = 1;
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  if (record == nullptr) return 0;
  // Only a record reading its source from this loadable reopens it.
  IGeoTextureImage* image = record->m_pLoadable;
  // The null test on loadable matters: without it, an image whose source is null would match a
  // null loadable. When the image is not a match the record is still refreshed, only without an
  // image to reopen.
  const bool holds = image != nullptr && loadable != nullptr && image->GetSource() == loadable;
  const int rc = ::RefreshTexture(&record, holds ? image : nullptr, TextureFrame(*this));
  m_pGeoTexture = record;
  HandUV(*this, record);
  return rc;
}

// Returns 1 only when a texture was really set on the device; 0 tells the caller that this
// primitive has none to draw with now.
int CPrimitive::SetGeoTextureOnDevice(const CGraphicsManager* gm) {
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  if (record == nullptr || record->m_pLoadable == nullptr || IsBlackAndWhiteObject(gm)) return 0;
  ITexelSurfaces* texture = record->m_pLoadable->GetTexture();
  if (texture == nullptr) return 0;
  texture->SetTexture(0);
  return 1;
}

void CPrimitive::FlagGeoTextureUV() {
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  // Only marks the record; the coordinates stay in m_pUV until RestoreGeoTextureUV hands them over
  // again. Without stored coordinates there would be nothing to restore, so no mark is set.
  if (record != nullptr && !record->m_pUV.empty()) record->m_bRestoreUV = 1;
}

void CPrimitive::RestoreGeoTextureUV() {
  CMyDualTexture* record = DualTexture(m_pGeoTexture);
  if (record == nullptr || !record->m_bRestoreUV) return;
  HandUV(*this, record);
  // Clearing the mark makes the restore happen once per FlagGeoTextureUV; further calls return
  // early.
  record->m_bRestoreUV = 0;
}
