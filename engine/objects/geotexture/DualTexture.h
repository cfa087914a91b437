// CMyDualTexture: a primitive's texture record. It holds an ordinary image
// stretched or repeated over the primitive's outline, or a geo-referenced
// raster source (imagery, source mode 3, or elevation, mode 4) that a raster
// plug-in reads in 256 x 256 tiles through the tile pool; and the mapping
// from finest-level terrain pixels to texels that the fillers walk.
//
// The image comes through IGeoTextureImage, which the model layer installs
// (SetGeoTextureImageLoader): the image loader and its types registry lie
// above this layer.
//
// Ownership: the record is reference counted. Its holder (the primitive)
// and anything else that keeps it past the primitive take a reference; the
// last Release frees it, which releases the image and the plug-in holder.
// The tile pool's update records hold their own reference on the plug-in
// holder, so a source whose tile is still being read is freed only after
// that read, by whichever of them lets go last.
//
// Threads: the browser's thread; the fillers read the record on the same
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/objects/geotexture/GeoTexture.h"
#include "engine/objects/raster/PixelFillers.h"

class CMyPlug;
class CPlugShell;

// A texture image as the record uses it: the file's name and folder (which
// name a raster source), whether it is loaded, its texels for the image
// fillers, and the record's reference on it.
class IGeoTextureImage {
 public:
  virtual const char* GetFileName() const = 0;
  virtual const char* GetFolderName() const = 0;
  virtual bool IsReady() const = 0;
  virtual ITexelSurfaces* GetTexture() = 0;
  // The texture's drawn size (its first surface) and full size, in texels.
  virtual void GetSize(int* drawnWidth, int* drawnHeight, int* fullWidth, int* fullHeight) const = 0;
  virtual void Release() = 0;
  // What the image was loaded from (the loader's own resource), so that a
  // reload of that resource finds the records showing it; null when unknown.
  virtual const void* GetSource() const { return nullptr; }

 protected:
  virtual ~IGeoTextureImage() = default;
};

// Loads the texture file of a material (one reference to the caller), or
// null when it cannot be had.
using tGeoTextureImageLoader = IGeoTextureImage* (*)(const char* fileName);
void SetGeoTextureImageLoader(tGeoTextureImageLoader loader);
tGeoTextureImageLoader GetGeoTextureImageLoader();

// Where the primitive lies and how the database maps the world to pixels:
// what the mapping needs of the primitive and the extra-data manager.
struct tDualTextureFrame {
  bool latLong = false;
  // The primitive's position: longitude and latitude in degrees on a
  // lat-long world, x and z on a flat world.
  double posX = 0, posY = 0;
  int pivotMode = 0;
  // A lat-long world whose blocks keep float heights (the polygonal engine).
  bool floatHeights = false;
  // The outline's vertices relative to the position: longitude and latitude
  // differences on a lat-long world, x and z differences on a flat one.
  std::vector<double> vertices;  // x0, y0, x1, y1, ...
  // finest-level pixel = world x * kx + ox and world z * kz + oz; the
  // database's deepest level.
  double kx = 1, ox = 0, kz = 1, oz = 0;
  int deepestLevel = 1;
};

class CMyDualTexture : public tGeoTexture, public tTextureMapping {
 public:
  // A record with the primitive's hooks set (release, filler choice and
  // parameter records).
  CMyDualTexture();
  CMyDualTexture(const CMyDualTexture&) = delete;
  CMyDualTexture& operator=(const CMyDualTexture&) = delete;

  void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops a reference; frees the record at 0. The remaining count.
  long Release();

  // The key colour 0xAARRGGBB of a colour source, or the null value of an
  // elevation source (the same word).
  float NullValue() const;
  void SetNullValue(float value);

  IGeoTextureImage* m_pLoadable = nullptr;  // one reference held
  int32_t m_nLevels = 0;
  int32_t m_nTopLevel = 0;  // the level at which the whole source fits one tile
  int32_t m_nPlugId = 0;    // the source id (1 or more); 0 for an image texture
  LomixFaceMaterial m_Material;  // its texture points at m_szTexture
  std::string m_szTexture;
  double m_dPixelSize = 0;
  std::vector<float> m_pUV;  // per vertex u, v
  int32_t m_bRestoreUV = 0;
  // The key colour, or the elevation null value as the same 32-bit word. The
  // float has no member of its own (no union): C++ may not read a union
  // member other than the one last written, so NullValue and SetNullValue
  // copy the word's bytes.
  uint32_t m_dwKeyColor = 0;
  int32_t m_bKeyOrNull = 0;
  std::string m_szPlugName;
  // Set up as a geo-referenced source (the source flag of SetTexture2): a
  // picture that no plug-in reads lies over the outline's box north up and
  // unmirrored, as a plug-in's source does, not turned by the first edge.
  int32_t m_bNorthUp = 0;

  // The filler that paints the record into terrain blocks: the raster
  // fillers for a plug-in source placed by its four corners (elevation or
  // colour by the source mode), the image fillers for an image texture, null
  // when there is nothing to paint.
  tPixelFiller GetFiller();

 private:
  ~CMyDualTexture();
  std::atomic<long> m_nRefCount{1};
};

// Sets up the record in *slot from a material (the record is made when
// *slot is null). Without a given image the material's texture file is
// loaded; sourceFlag 1 opens the file as a raster source of mode (3 colour,
// 4 elevation) through the plug-in *plugName (chosen and returned when empty;
// its number in the plug-in list is then read from and returned in
// *plugIndex when given, as GetPlugName does).
// projection: eight texts (source group, system, datum, unit, then the
// destination's) or null. 0; -1 when the texture cannot be had or the source
// cannot be opened: the record is released and *slot becomes null (the
// engine's error text says why in the second case).
int SetTexture2(CMyDualTexture** slot, const LomixFaceMaterial* material, IGeoTextureImage* image, int sourceFlag,
                int mode, const char* const* projection, int projectionNumber, std::string* plugName,
                const tDualTextureFrame& frame, int* plugIndex = nullptr);
// SetTexture2 of an ordinary texture.
int SetTexture(CMyDualTexture** slot, const LomixFaceMaterial* material, const tDualTextureFrame& frame);
// Reopens the record's source (after its file was reloaded). 0; -1 when it
// cannot be opened: the record is released and *slot becomes null.
int RefreshTexture2(CMyDualTexture** slot);
// After image was reloaded: asks for a whole-terrain refresh, reopens the
// source when the record reads it through a plug-in (opening a source whose
// image was not loaded at SetTexture2), and recomputes the mapping. 0; -1
// when the source cannot be opened (the record is released, *slot null).
int RefreshTexture(CMyDualTexture** slot, IGeoTextureImage* image, const tDualTextureFrame& frame);
// The source's extent: geo 1 with its corners when the plug-in knows them,
// else geo 0 with (0, 0) and (width, height) in pixels; all 0 and a null
// name without a plug-in source.
void GetTextureGeoInfo(const CMyDualTexture* record, int* geo, double* x1, double* y1, double* x2, double* y2,
                       const char** name);
// The plug-in's first copy and the source's level count, or null.
CPlugShell* GetGeoTexturePlug(const CMyDualTexture* record, int* levels);
// Computes the mapping from terrain pixels to texels and the texture
// coordinates of the outline's vertices.
void CalcAllWeNeedForDualTexture(CMyDualTexture* record, const tDualTextureFrame& frame);
// The source's placement (needs a plug-in source): left, top, right, bottom.
void SetTextureGeoInfo(CMyDualTexture* record, double x1, double y1, double x2, double y2,
                       const tDualTextureFrame& frame);
// The key colour, given as 0xAABBGGRR and kept as 0xAARRGGBB (needs a
// plug-in source).
void SetTextureImageKeyColor(CMyDualTexture* record, int flag, uint32_t colour);
void SetTextureElevationNullValue(CMyDualTexture* record, int flag, float value);
void SetGeoTextureScaleAndOffset(CMyDualTexture* record, double scale, double offset);

// A raster plug-in cannot read a path holding ']': such a file is copied to
// the temporary folder as "<temporary folder>/<name with every ']' made '_'>"
// (an existing copy is overwritten) and path is rewritten. The new path, or
// null when the path holds no ']' or the copy fails (path left as it was).
const char* FixFileNameForPMPlugs(std::string* path, const char* name);
