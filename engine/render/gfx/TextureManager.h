// The engine's texture manager seam: creates, fills, binds and frees the
// textures of the engine. Two kinds are kept: the terrain textures, a numbered
// set of 64 x 64 textures that the decoded-block cache refills block by block
// (`UpdateTexture`) and the globe drawer binds by number; and free-standing
// textures made from images, which their owners hold by name. The render
// device owns the one texture manager; callers reach it through the device.
//
// The operations are in slot order. Where the base gives an answer it is the
// answer of a manager that does not support the operation; the OpenGL texture
// manager overrides the rest.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"

#include <cstdint>
#include <memory>

// The name of a texture (an OpenGL texture name; 0 is none).
using TextureName = uint32_t;

class CTextureManager {
 public:
  CTextureManager() = default;
  // A copy would own the same texture names twice.
  CTextureManager(const CTextureManager&) = delete;
  CTextureManager& operator=(const CTextureManager&) = delete;
  virtual ~CTextureManager() = default;

  // Expires when this manager goes, and with it every texture name it made:
  // a holder of names keyed by the manager's address tells by it a manager
  // made later at the same address from this one.
  std::weak_ptr<const void> Lifetime() const { return m_Lifetime; }

  // A texture of width x height 24-bit pixels (red, green, blue bytes).
  virtual TextureName CreateTexture(int width, int height, const uint8_t* pixels) = 0;
  // 2D texturing on and the texture bound.
  virtual void SetTexture(TextureName name) = 0;
  virtual int ReleaseTexture(TextureName name) = 0;
  virtual int ReleaseUnusedTextures(int count) = 0;
  virtual int RestoreAllTextureHandle() { return 0; }
  virtual int RecreateAllTextures() { return 0; }
  virtual int ReleaseAllTextures() { return 0; }
  virtual int CalcTextureRGBMask() { return 0; }
  // A texture from the width x height rectangle at (x, y) of an image whose
  // rows are pitch bytes apart; the source pixel size is pitch / width.
  virtual TextureName CreateTexture(int width, int height, const uint8_t* image, int pitch, int x, int y,
                                    int alpha) = 0;
  // The three-argument form of another texture source; not supported: 0.
  virtual TextureName CreateTexture(void* /*a*/, void* /*b*/, void* /*c*/) { return 0; }
  // The texture's pixels as 16-bit values, rows *pitch bytes apart, for
  // drawing into it; 0 on success.
  virtual int GetBuffer(TextureName /*name*/, uint16_t** /*pixels*/, int* /*pitch*/) { return 0; }
  virtual int ReleaseBuffer(TextureName /*name*/) { return 0; }
  virtual int CreateMipMap(TextureName /*name*/) { return 0; }
  // Surfaces and drawing contexts of textures are not supported: 0 each.
  virtual int GetRMTexture(TextureName /*name*/) { return 0; }
  virtual int GetDC(TextureName /*name*/) { return 0; }
  virtual int ReleaseDC(TextureName /*name*/) { return 0; }
  virtual int FlipMemSurface(TextureName /*name*/) { return 0; }

  // Refills terrain texture index from a 64 x 64 block of engine colour
  // pixels (blue, green, red, unused); the pixel buffer, or null when there
  // is nothing to fill.
  virtual void* UpdateTexture(int /*index*/, const void* /*pixels*/, int /*a*/, int /*b*/) { return nullptr; }
  // Forgets the buffered read-back and returns the pixel buffer.
  virtual void* LockBlock(int /*index*/, int /*flags*/) { return nullptr; }
  // Uploads the pixel buffer into terrain texture index.
  virtual void UnlockBlock(int /*index*/) {}
  // For an index other than -1: 2D texturing on and terrain texture index bound.
  virtual void BindTexture(int /*ignored*/, int /*index*/) {}
  virtual TextureName GetTexSurface(int /*index*/) { return 0; }
  virtual TextureName GetTexHandle(int /*index*/) { return 0; }
  // Makes count terrain texture names (type 2 sets the drawer's pitch to 64).
  virtual int InitTerrainTextures(int /*type*/, int /*count*/) { return 0; }
  virtual void FreeTerrainTextures() {}
  // Whether terrain textures are made (set by a manager's InitTerrainTextures,
  // cleared by its FreeTerrainTextures).
  virtual int IsTerrainTexturesEnabled() { return m_TerrainEnabled; }
  // Grows the terrain textures to count; 1 when grown, 0 otherwise.
  virtual int Enlarge(int /*count*/) { return 0; }

  // Video textures are not supported.
  virtual int CreateVideoTexture(const char* /*path*/, TextureName* /*texture*/, void** /*handle*/) {
    return LOMIX_ERR_VIDEO_UNSUPPORTED;
  }
  virtual int DeleteVideoTexture(void* /*handle*/) { return 0; }
  virtual int ResizeVideoTexture(void* /*handle*/, int /*width*/, int /*height*/) { return 0; }

  // A texture holding a width x height picture of 4-byte blue, green, red,
  // alpha pixels, rows pitch bytes apart; *width2 and *height2 receive the
  // texture's size. 0 at the texture budget.
  virtual TextureName CreateExternalTexture(int /*width*/, int /*height*/, const uint8_t* /*pixels*/,
                                            int /*pitch*/, int* /*width2*/, int* /*height2*/) {
    return 0;
  }

  // Two operations of our own follow every slot above, which keep their
  // order. CreateTexture(w, h, image, pitch, x, y, alpha) with the source
  // pixel size given (2, 3 or 4 bytes): a rectangle narrower than its image
  // (a wide bitmap's last column) cannot tell it from the pitch. The base ignores the size.
  virtual TextureName CreateTextureFromImage(int width, int height, const uint8_t* image, int pitch,
                                             int pixelBytes, int x, int y, int alpha) {
    (void)pixelBytes;
    return CreateTexture(width, height, image, pitch, x, y, alpha);
  }
  // The second, after every slot above: replaces the w x h texels at
  // (x, y) of terrain texture index, already filled by UpdateTexture, with
  // engine colour pixels (blue, green, red, unused; rows w apart), converted
  // as UpdateTexture converts them.
  virtual void UpdateTextureTexels(int /*index*/, int /*x*/, int /*y*/, int /*w*/, int /*h*/,
                                   const uint32_t* /*pixels*/) {}
 protected:
  int m_TerrainEnabled = 0;

 private:
  std::shared_ptr<const void> m_Lifetime = std::make_shared<int>(0);
};
