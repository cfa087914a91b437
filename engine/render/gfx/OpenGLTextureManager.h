// The texture manager on OpenGL. Terrain textures are a numbered set of
// 64 x 64 names refilled block by block from one pixel buffer; textures from
// images are made to the power-of-two (and square) sizes the graphics manager
// asks for and held by their owners; GetBuffer reads a texture back as 16-bit
// pixels into the same buffer and keeps it there until the texture changes.
//
// The graphics manager handed in supplies the texture colour depth, the square
// and power-of-two flags, the texture count and budget, and its terrain
// drawer's texture pitch; every texture made here is added to the count and
// every texture deleted here taken off it. Without a manager, textures are
// uncounted and unbudgeted, with the base's default settings.
//
// Sources by role: OpenGLTextureManager.cpp (terrain textures, binding,
// read-back), OpenGLTextureImages.cpp (textures from images and pictures).
//
// Threads: the browser's thread only, with the world's context current (or
// made current here when a context was handed in). The texture count alone
// is shared, and changed atomically.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/gfx/TextureManager.h"
#include "platform/agl/Agl.h"

class CGraphicsManager;

// The terrain texture bit depth for an OpenGL version string ("%d.%d"): 16
// from version 1.2 on, compared as a (major, minor) pair; 32 before it or
// when the string cannot be read.
int TerrainDepthForVersion(const char* version);

class COpenGLTextureManager : public CTextureManager {
 public:
  static constexpr int kTerrainSide = 64;
  static constexpr size_t kInitialBufferBytes = 65536;
  static constexpr int kRandomBytes = 16384;
  static constexpr TextureName kNoBufferedTexture = ~TextureName(0);

  // manager: the settings, count and budget (may be null). context: made
  // current before textures are created (may be null: the current one).
  explicit COpenGLTextureManager(CGraphicsManager* manager = nullptr, AGLContext context = nullptr);
  ~COpenGLTextureManager() override;
  COpenGLTextureManager(const COpenGLTextureManager&) = delete;
  COpenGLTextureManager& operator=(const COpenGLTextureManager&) = delete;

  TextureName CreateTexture(int width, int height, const uint8_t* pixels) override;
  void SetTexture(TextureName name) override;
  int ReleaseTexture(TextureName name) override;
  int ReleaseUnusedTextures(int) override { return 0; }
  TextureName CreateTexture(int width, int height, const uint8_t* image, int pitch, int x, int y,
                            int alpha) override;
  // Sources of 16-bit 1555 pixels, 24-bit blue, green, red pixels (black
  // transparent, every other colour opaque) and 32-bit pixels; other sizes
  // upload nothing. Unlike the form above, the texture is at least the
  // graphics manager's minimum texture size, as surface layouts assume.
  TextureName CreateTextureFromImage(int width, int height, const uint8_t* image, int pitch, int pixelBytes,
                                     int x, int y, int alpha) override;
  int GetBuffer(TextureName name, uint16_t** pixels, int* pitch) override;
  // holes: the block's type bytes carry the holes cut into it (0 inside a
  // hole), which become the texture's alpha.
  void* UpdateTexture(int index, const void* pixels, int holes, int b) override;
  void* LockBlock(int index, int flags) override;
  void UnlockBlock(int index) override;
  void BindTexture(int ignored, int index) override;
  TextureName GetTexSurface(int index) override { return NameAt(index); }
  TextureName GetTexHandle(int index) override { return NameAt(index); }
  int InitTerrainTextures(int type, int count) override;
  void FreeTerrainTextures() override;
  int Enlarge(int count) override;
  TextureName CreateExternalTexture(int width, int height, const uint8_t* pixels, int pitch, int* width2,
                                    int* height2) override;
  void UpdateTextureTexels(int index, int x, int y, int w, int h, const uint32_t* pixels) override;

  // Uploads a width x height picture of 4-byte blue, green, red, alpha pixels
  // into the bound texture as RGBA; unless keepAlpha, pixels with colour
  // become opaque and pixels without become 0 (in place, rows pitch bytes
  // apart, width x 4 when pitch is 0). 0.
  int CopyBufferToA8B8G8R8Texture(uint8_t* pixels, int width, int height, int pitch, int keepAlpha);

  // The terrain texture bit depth (15, 16, 24 or 32): from the OpenGL version
  // at first use unless set.
  int TerrainDepth();
  void SetTerrainDepth(int depth) { m_TerrainDepth = depth; }
  // The context made current before textures are made (may be null).
  void SetContext(AGLContext context) { m_Context = context; }
  int TerrainCount() const { return m_TerrainCount; }
  // How many textures GetBuffer has read from OpenGL.
  int ReadBackCount() const { return m_ReadBacks; }

 private:
  // A terrain texture: its name and the depth its 64 x 64 image was last
  // uploaded at (0: no image yet), so that a refill at the same depth
  // replaces the pixels without making the image again. A block with
  // terrain holes cut into it is kept as RGBA bytes whatever the depth
  // (kCutImage), its colour rounded to the depth's levels and its alpha
  // taken from the pixels' type bytes, which the hole painter cleared inside
  // the holes; the alphas are kept so that a change of the edge texels keeps
  // them.
  static constexpr int kCutImage = -1;
  struct TerrainSlot {
    TextureName name = 0;
    int imageDepth = 0;
    std::vector<uint8_t> cutAlpha;  // 64 x 64 when imageDepth is kCutImage
  };

  TextureName NameAt(int index) const;
  void MakeCurrent();
  void CountCreated();
  void CountDeleted();
  // The texture count has reached the budget.
  bool AtBudget() const;
  int TextureDepthSetting() const;
  bool SquareTextures() const;
  bool PowerOf2Textures() const;
  bool HasTerrainDrawer() const;
  uint16_t TerrainPitch() const;
  void SetTerrainPitch(uint16_t pitch);
  // Bytes of the buffer as w x h 4-byte pixels; grows it when needed.
  void ReserveBuffer(int pixels);
  // The smallest powers of two holding width and height, both the larger
  // with square set; false beyond the largest texture.
  bool TextureSize(int width, int height, bool square, int* w2, int* h2);
  TextureName NewTexture(bool enable);
  TextureName ImageTexture(int width, int height, const uint8_t* image, int pitch, int pixelBytes, int x, int y,
                           int alpha, bool atLeastMinimum);
  void ConvertBlock(const uint8_t* block, int depth);
  // Binds terrain texture index with the terrain's filters and wrapping and
  // forgets the buffered read-back.
  void BindForUpload(int index);
  void UploadBlock(TerrainSlot* slot, int depth);
  // The block (engine colour pixels with their type bytes) as the RGBA image
  // of a block with holes cut into it.
  void UploadCutBlock(TerrainSlot* slot, const uint8_t* block, int depth);
  void ReadBack(GLint internalFormat, int width, int height, int depth);

  CGraphicsManager* m_pManager;
  AGLContext m_Context;
  std::vector<TerrainSlot> m_TerrainNames;  // its size is the array's capacity
  uint16_t m_TerrainCount = 0;
  std::vector<uint8_t> m_Buffer;            // capacity in 4-byte pixels: size / 4
  TextureName m_BufferedTexture = kNoBufferedTexture;
  int m_BufferedWidth = 0;
  int m_TerrainDepth = 0;                   // 0: not yet read from the version
  int m_ReadBacks = 0;
  GLint m_MaxTextureSize = 0;               // 0: not yet asked
};
