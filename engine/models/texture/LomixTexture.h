// CLomixTexture: a bitmap made into device textures through the render
// device's texture manager, cut into a grid of surfaces no larger than the
// device allows. Neighbouring surfaces share one pixel column or row and
// their texture coordinates meet at that pixel's centre, so quads drawn one
// per surface join without a seam. Labels, animated images, font atlases,
// meshes and buildings draw through it.
//
// The texture manager is the one of the graphics manager's render device when
// the texture is made; without one the grid is laid out but no surface is
// made (null handles). The device keeps its own copy of the pixels: the
// bitmap may be freed afterwards.
//
// The terrain painter's image fillers read its surfaces through
// ITexelSurfaces.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/objects/raster/PixelFillers.h"
#include "engine/render/gfx/TextureManager.h"

class CLomixBitmap;

class CLomixTexture : public ITexelSurfaces {
 public:
  // A texture of the bitmap's pixels as they are.
  explicit CLomixTexture(CLomixBitmap* bitmap);
  // A texture of a 16-bit bitmap whose black pixels become transparent in the
  // key colour (0x00BBGGRR) and whose other pixels become opaque; the
  // bitmap's pixels are changed so.
  CLomixTexture(CLomixBitmap* bitmap, unsigned long keyColour);
  // Releases every surface through the texture manager.
  ~CLomixTexture() override;
  CLomixTexture(const CLomixTexture&) = delete;
  CLomixTexture& operator=(const CLomixTexture&) = delete;

  // Releases the texture: it is deleted.
  void Release() { delete this; }

  int GetSurfacesX() const override { return m_nSurfacesX; }
  int GetSurfacesY() const override { return m_nSurfacesY; }
  // Surface i (row x columns + column) becomes the device's texture; 0.
  int SetTexture(int i) override;
  // The surface's texture coordinates, each divided by its texture size (both
  // by the larger of the two with square textures), and its drawn size in
  // pixels. Outside the grid everything is 0.
  void GetUV(int column, int row, double* uStart, double* uEnd, double* vStart, double* vEnd, double* width,
             double* height) const override;
  // Locks surface i's pixels as 16-bit values, rows *pitch bytes apart;
  // the texture manager's answer (-1 for a surface outside the grid).
  int GetBuffer(unsigned char** pixels, unsigned long* pitch, int i) override;
  int ReleaseBuffer(int i) override;
  int CreateMipMap(int i);

  // The handle of surface i (0 when it could not be made or is outside the grid).
  TextureName Surface(int i) const;

  std::unique_ptr<TextureName[]> m_ppSurfaces;  // row by row
  CTextureManager* m_pTextureManager = nullptr;
  std::unique_ptr<float[]> m_pUStart;  // per column, in pixels of its surface
  std::unique_ptr<float[]> m_pVStart;  // per row
  std::unique_ptr<float[]> m_pUEnd;
  std::unique_ptr<float[]> m_pVEnd;
  std::unique_ptr<int[]> m_pColumnSize;  // texture width of the column's surfaces
  std::unique_ptr<int[]> m_pRowSize;     // texture height of the row's surfaces
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nSurfacesX = 0;
  int m_nSurfacesY = 0;
  uint32_t m_nBgColor = 0;    // the background (ARGB) of the text it was made with
  double m_dBgAlpha = 1.0;    // that text's background alpha; 1 without text
  int m_nLineHeight = 0;      // that text's line height; 0 without text

 private:
  void Make(CLomixBitmap* bitmap, int flag);
  // Lays the surfaces out over the bitmap's width and height.
  void CalcUVOfSurfaces(int maxWidth, int maxHeight, int minWidth, int minHeight);
  bool Valid(int i) const { return i >= 0 && i < m_nSurfacesX * m_nSurfacesY; }

  bool m_bSquare = false;  // the device's square-textures flag when made
};
