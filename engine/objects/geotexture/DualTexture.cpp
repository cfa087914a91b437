/*
 * Builds and maintains the texture record of a primitive and picks the filler that paints it.
 * SetTexture2 attaches an image and, for a raster source, a plug-in holder whose tiles live in the
 * shared pool under the record's source id; every successful setup ends by recomputing the
 * mapping. The refresh functions reopen that source once its image has been reloaded, and the
 * small setters act only on a record that has a plug-in holder. A failed load or open drops the
 * record through the caller's slot, so callers must look at the slot again after each such call.
 */
#include "engine/objects/geotexture/DualTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/geotexture/RasterFillers.h"
#include "engine/objects/geotexture/SourceNames.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "wximpl/file/Folders.h"

namespace {

// While this is null, SetTexture2 cannot load a material's texture by itself: a call without a
// given image drops the record and returns -1.
tGeoTextureImageLoader g_loader = nullptr;
// The pool is sized on the first raster source.
int gPLUGS_first = 0;
constexpr int kPoolTiles = 60;
constexpr size_t kInlineSourceMax = 16383;

// The source is not withdrawn from the update threads here (that would wait
// on the browser's thread for a read in flight): a running request holds its
// own reference, so the source lives until that read ends. Its delayed
// requests wait for no read: they are cleared, or they would keep the source
// and its plug-in alive until their tile is asked for again.
void ReleasePlug(CMyDualTexture* record) {
  if (record->m_pPlug == nullptr) return;
  gPLUGS_pool.ClearDelayed(record->m_pPlug);
  record->m_pPlug->Release();
  record->m_pPlug = nullptr;
}

// Gives up the slot's reference only. The record lives on if others hold it, but the slot is null
// either way.
void Drop(CMyDualTexture** slot) {
  if (*slot != nullptr) (*slot)->Release();
  *slot = nullptr;
}

// The level at which the whole source fits one tile.
int TopLevel(int width, int height) {
  // A 1000 x 500 source gives log2(1000 / 256), about 1.97, so level 2. Sources of 128 texels or
  // less give a negative level, which callers must bound.
  const double size = std::max(width, height);
  if (size <= 0) return 0;
  return static_cast<int>(std::ceil(std::log(size / 256.0) / std::log(2.0)));
}

// The source's path: folder and file joined by '/', this platform's folder
// separator (also where the reopening path takes a backslash).
std::string SourcePath(const IGeoTextureImage* image) {
  const char* folder = image->GetFolderName();
  std::string path = folder != nullptr ? folder : "";
  // An empty folder gets no separator, which would otherwise turn a relative name into one at the
  // root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += image->GetFileName();
  FixFileNameForPMPlugs(&path, image->GetFileName());
  return path;
}

}  // namespace

void SetGeoTextureImageLoader(tGeoTextureImageLoader loader) { g_loader = loader; }
tGeoTextureImageLoader GetGeoTextureImageLoader() { return g_loader; }

namespace {

CMyDualTexture* Record(tGeoTexture* record) { return static_cast<CMyDualTexture*>(record); }

}  // namespace

// The hooks receive the base record and Record casts it down unchecked, so they are valid only on
// an object that really is a CMyDualTexture.
CMyDualTexture::CMyDualTexture() {
  m_nSizeOf = sizeof(CMyDualTexture);
  m_pRelease = [](tGeoTexture* r) { Record(r)->Release(); };
  m_pGetFiller = [](tGeoTexture* r) { return Record(r)->GetFiller(); };
}

tPixelFiller CMyDualTexture::GetFiller() {
  // Until its image is loaded and its source opened the record draws as an
  // untextured primitive (null: the fill colour), as the record's life has it.
  if (m_pLoadable == nullptr || !m_pLoadable->IsReady()) return nullptr;
  // Once there is a plug-in holder the image fillers are out of reach: a source that is unopened
  // or placed in another way gives null, not the plain picture.
  if (m_pPlug != nullptr) {
    if (!m_pPlug->IsOpened() || m_pPlug->GetPlacement() != kExtentGeographic) return nullptr;
    return m_nSourceMode == kGeoSourceElevation ? FillPixel_Height2 : FillPixel_Texture2;
  }
  ITexelSurfaces* texture = m_pLoadable->GetTexture();
  if (texture == nullptr) return nullptr;
  // An image cut into several surfaces, say 2 x 1, needs the filler that can cross from one
  // surface to the next.
  return texture->GetSurfacesX() * texture->GetSurfacesY() > 1 ? FillPixel_TextureBig : FillPixel_Texture;
}

CMyDualTexture::~CMyDualTexture() {
  ReleasePlug(this);
  if (m_pLoadable != nullptr) m_pLoadable->Release();
}

long CMyDualTexture::Release() {
  // fetch_sub returns the count before the drop, so exactly one caller sees 0 and deletes. The
  // acquire-release order makes the other holders' earlier writes visible to the destructor.
  const long left = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

float CMyDualTexture::NullValue() const {
  float f;
  std::memcpy(&f, &m_dwKeyColor, sizeof f);
  return f;
}

void CMyDualTexture::SetNullValue(float value) { std::memcpy(&m_dwKeyColor, &value, sizeof value); }

const char* FixFileNameForPMPlugs(std::string* path, const char* name) {
  if (path == nullptr || path->find(']') == std::string::npos) return nullptr;
  char folder[2048] = {};
  if (GetTempPath(sizeof folder, folder) == 0) return nullptr;
  std::string target = folder;
  if (!target.empty() && target.back() != '/') target += '/';
  std::string file = name != nullptr && *name ? name : std::filesystem::path(*path).filename().string();
  std::replace(file.begin(), file.end(), ']', '_');
  target += file;
  std::error_code error;
  // The error-code form reports a failed copy without throwing, and the path is rewritten only
  // after the copy has succeeded.
  std::filesystem::copy_file(*path, target, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return nullptr;
  *path = target;
  return path->c_str();
}

int SetTexture2(CMyDualTexture** slot, const LomixFaceMaterial* material, IGeoTextureImage* image, int sourceFlag,
                int mode, const char* const* projection, int projectionNumber, std::string* plugName,
                const tDualTextureFrame& frame, int* plugIndex) {
  if (slot == nullptr || material == nullptr) return 0;
  // Tells a caller's image from one loaded here: only the latter can be opened as a raster source
  // further down, whatever the source flag says.
  const bool given = image != nullptr;
  if (!given) {
    const char* name = material->texture;
    if (name != nullptr && *name && g_loader != nullptr) image = g_loader(name);
    if (image == nullptr) {
      Drop(slot);
      return -1;
    }
  }
  if (*slot == nullptr) *slot = new CMyDualTexture;
  CMyDualTexture* r = *slot;
  if (r->m_pLoadable != nullptr && r->m_pLoadable != image) r->m_pLoadable->Release();
  r->m_pLoadable = image;
  r->m_nSourceMode = mode;
  r->m_bNorthUp = sourceFlag != 0;
  r->m_dGeoScale = r->m_dGeoOffset = 0;
  r->m_szTexture = material->texture != nullptr ? material->texture : "";
  r->m_Material = *material;
  // The copied material still points at the caller's text, which may go away first, so it is
  // redirected to the record's own string. A null texture name becomes an empty string here.
  r->m_Material.texture = r->m_szTexture.data();

  if (!given && sourceFlag) {
    const char* file = image->GetFileName();
    if (file == nullptr || *file == 0) return 0;
    // A name starting with '<' is passed on as the source text itself, cut to 16383 characters,
    // without joining a folder or copying a file.
    std::string path = *file == '<' ? std::string(file).substr(0, kInlineSourceMax) : SourcePath(image);
    std::string plug = plugName != nullptr ? *plugName : "";
    if (plug.empty()) {
      int index = plugIndex != nullptr ? *plugIndex : 0;
      const char* chosen = GetPlugName(path.c_str(), mode, &index);
      if (plugIndex != nullptr) *plugIndex = index;
      if (chosen != nullptr) plug = chosen;
      if (plugName != nullptr) *plugName = plug;
    }
    // Finding no plug-in is not a failure: the mapping is still computed, so that a new record can
    // draw the loaded image as an ordinary picture.
    if (plug.empty()) {
      CalcAllWeNeedForDualTexture(r, frame);
      return 0;
    }
    // A pool freed since (GlobalPoolFree, with the library kept loaded
    // across a shutdown and a new start) has no tiles: it is sized again.
    if (!gPLUGS_first || gPLUGS_pool.GetSize() == 0) {
      gPLUGS_pool.SetSize(kPoolTiles);
      gPLUGS_first = 1;
    }
    if (r->m_pPlug != nullptr) {
      // The old tiles are found by the id still in the record, so they must be freed before a new
      // id is stored below.
      gPLUGS_pool.FreePerPlugID(r->m_nPlugId);
      ReleasePlug(r);
    }
    r->m_pPlug = new CMyPlug;
    // Only the first text is tested; when it is set all eight are read, so the array must have
    // eight entries.
    if (projection != nullptr && projection[0] != nullptr)
      r->m_pPlug->SetProjectionInfo(projection[0], projection[1], projection[2], projection[3], projection[4],
                                    projection[5], projection[6], projection[7], projectionNumber);
    r->m_szPlugName = plug;
    // With an image not yet loaded the holder stays unopened and GetFiller returns null. The
    // plug-in name and mode kept in the record let RefreshTexture2 open it later.
    if (image->IsReady()) {
      if (r->m_pPlug->Init(path.c_str(), plug.c_str(), mode, GetPlugPath(mode)) != 0) {
        // The error text belongs to the holder, so it is passed on before Drop can free it.
        SetLomixD3DError(-1, r->m_pPlug->GetLastErrorString());
        Drop(slot);
        return -1;
      }
      r->m_nLevels = r->m_pPlug->GetLevels();
      // A computed level 2 with only 2 levels becomes 1; with 0 levels the upper bound is held at
      // 0, which keeps the clamp range valid.
      r->m_nTopLevel = std::clamp(TopLevel(r->m_pPlug->GetWidth(), r->m_pPlug->GetHeight()), 0,
                                  std::max(r->m_nLevels - 1, 0));
      r->m_nPlugId = CreatePlugHash(r->m_szTexture.c_str());
    }
  }
  CalcAllWeNeedForDualTexture(r, frame);
  return 0;
}

int SetTexture(CMyDualTexture** slot, const LomixFaceMaterial* material, const tDualTextureFrame& frame) {
  // Source flag 0 keeps the call out of the raster branch, so mode 3 is merely stored.
  return SetTexture2(slot, material, nullptr, 0, 3, nullptr, 0, nullptr, frame);
}

// The mapping is not recomputed here; RefreshTexture does that afterwards. A missing record, image
// or holder also gives -1 but leaves the slot untouched, unlike a failed open.
int RefreshTexture2(CMyDualTexture** slot) {
  if (slot == nullptr || *slot == nullptr) return -1;
  CMyDualTexture* r = *slot;
  if (r->m_pLoadable == nullptr || r->m_pPlug == nullptr) return -1;
  const std::string path = SourcePath(r->m_pLoadable);
  // No update thread may read through the source while it is reopened.
  gPLUGS_pool.ReleasePlug(r->m_pPlug);
  if (r->m_pPlug->Init(path.c_str(), r->m_szPlugName.c_str(), r->m_nSourceMode, GetPlugPath(r->m_nSourceMode)) != 0) {
    Drop(slot);
    return -1;
  }
  r->m_nLevels = r->m_pPlug->GetLevels();
  r->m_nTopLevel = std::max(TopLevel(r->m_pPlug->GetWidth(), r->m_pPlug->GetHeight()), 1);
  // The same key as SetTexture2, so that the source keeps its id and its
  // tiles stay reachable and freeable.
  r->m_nPlugId = CreatePlugHash(r->m_szTexture.c_str());
  return 0;
}

int RefreshTexture(CMyDualTexture** slot, IGeoTextureImage* image, const tDualTextureFrame& frame) {
  if (slot == nullptr || *slot == nullptr) return 0;
  g_Refresh = 1;
  // A record that shows another image, or has no holder, skips the reopening. After a failure the
  // slot is already null, so the return must come before the slot is used below.
  if ((*slot)->m_pPlug != nullptr && (*slot)->m_pLoadable == image && RefreshTexture2(slot) != 0) return -1;
  CalcAllWeNeedForDualTexture(*slot, frame);
  return 0;
}

void GetTextureGeoInfo(const CMyDualTexture* record, int* geo, double* x1, double* y1, double* x2, double* y2,
                       const char** name) {
  *geo = 0;
  *x1 = *y1 = *x2 = *y2 = 0;
  *name = nullptr;
  if (record == nullptr || record->m_pPlug == nullptr) return;
  *name = record->m_pPlug->GetSource().c_str();
  CPlugShell* shell = record->m_pPlug->GetCopy(0);
  if (shell == nullptr) return;
  const int f = shell->HaveGeo();
  const tPlugGeoCoords* c = shell->GetGeoCoords();
  const int width = record->m_pPlug->GetWidth(), height = record->m_pPlug->GetHeight();
  // Bit 1 with bit 2 means both corners are known; bit 1 with bit 4 means the first corner and the
  // pixel size, so 1000 pixels of 0.5 put x2 at x1 + 500, while y2 goes down from y1. With all
  // three bits set the corners win.
  if ((f & 7) == 0) {
    *x2 = width, *y2 = height;
  } else if (c == nullptr) {
    return;
  } else if ((f & 3) == 3) {
    *geo = 1;
    *x1 = c->x1, *y1 = c->y1, *x2 = c->x2, *y2 = c->y2;
  } else if ((f & 5) == 5) {
    *geo = 1;
    *x1 = c->x1, *y1 = c->y1;
    *x2 = c->x1 + width * c->pixelWidth;
    *y2 = c->y1 - height * c->pixelHeight;
  }
}

CPlugShell* GetGeoTexturePlug(const CMyDualTexture* record, int* levels) {
  if (record == nullptr || record->m_pLoadable == nullptr || !record->m_pLoadable->IsReady() ||
      record->m_pPlug == nullptr)
    return nullptr;
  // An early null return leaves *levels as it was, so callers must test the result before using
  // the count.
  if (levels != nullptr) *levels = record->m_pPlug->GetLevels();
  return record->m_pPlug->GetCopy(0);
}

void SetTextureGeoInfo(CMyDualTexture* record, double x1, double y1, double x2, double y2,
                       const tDualTextureFrame& frame) {
  if (record == nullptr || record->m_pPlug == nullptr) return;
  // The mapping is derived from the extent, so it has to be computed again after the extent
  // changes.
  record->m_pPlug->SetExtent(x1, y1, x2, y2);
  CalcAllWeNeedForDualTexture(record, frame);
}

void SetTextureImageKeyColor(CMyDualTexture* record, int flag, uint32_t colour) {
  if (record == nullptr || record->m_pPlug == nullptr) return;
  record->m_bKeyOrNull = flag;
  // Swaps the lowest and third bytes and keeps the other two: 0x80112233 becomes 0x80332211.
  record->m_dwKeyColor = (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
}

void SetTextureElevationNullValue(CMyDualTexture* record, int flag, float value) {
  if (record == nullptr || record->m_pPlug == nullptr) return;
  // The flag and the word are shared with the key colour, so whichever of the two setters ran last
  // decides what they hold.
  record->m_bKeyOrNull = flag;
  record->SetNullValue(value);
}

// SetTexture2 resets both values to 0, so they must be given again after each setup.
void SetGeoTextureScaleAndOffset(CMyDualTexture* record, double scale, double offset) {
  if (record == nullptr || record->m_pPlug == nullptr) return;
  record->m_dGeoScale = scale;
  record->m_dGeoOffset = offset;
}
