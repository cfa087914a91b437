// The pixel fillers with which the block rasteriser paints a primitive into a
// decoded terrain block (see BlockRaster.h for the block records and the
// filler signature), their parameter records, and three small helpers used
// across the engine (FixColor, CutLongitude, GetFirstBit).
//
// What each filler does with the type byte T (the top byte of a block pixel):
// FillPixel_Color clears it; the image fillers clear it at opacities 255
// (point sampling) and 127, give it the interpolated texel alpha at opacity
// 255 with bilinear sampling and leave it at other opacities; the hole filler
// ANDs it with the hole's value; the gradient fillers clear it where they
// write a table colour at opacity 255 or 127 and set it to 255 where they
// write an opaque contour pixel.
//
// Thread rules: the fillers run on the thread that decodes blocks and share
// the samplers' cell cache (Samplers.h): one fill at a time.
#pragma once

#include <cstdint>

#include "engine/objects/raster/BlockRaster.h"

// The drawing context of one primitive in one block, zeroed and filled by the
// terrain painter before the primitive's SetDrawParam, read and written by
// the fillers.
struct tdTodaySetting {
  int32_t m_nHeightMode = 0;           // 0 none, 1 absolute, 2 relative, 3 terrain hole
  uint16_t* m_pHeightValue = nullptr;  // the value of modes 1 and 2, in height units
  double m_dHeightScale = 0;           // metres per height unit (1 in float-height mode)
  double m_dHeightOffset = 0;          // the metres of height 0 (0 in float-height mode)
  double m_dBlockOriginX = 0;          // the block's top-left corner in finest-level pixels
  double m_dBlockOriginY = 0;
  int32_t m_nLevel = 0;       // one block pixel covers 2^level finest-level pixels
  uint32_t m_dwFlags = 0;     // kSetting* bits
  int32_t m_nTileRequest = 0;  // the raster tile requested for this primitive, or 0
  double m_dGeoScale = 0;      // an elevation source's scale and offset
  double m_dGeoOffset = 0;
  int32_t m_nTileLevel = 0;    // the source level in use under kSettingCoarserLevel
};

// Bits of tdTodaySetting::m_dwFlags.
enum : uint32_t {
  kSettingRasterFill = 0x01,    // out: a raster fill ran
  kSettingTilePending = 0x02,   // out: a tile request is pending
  kSettingLoadNow = 0x04,       // in: tiles may be loaded on the drawing thread
  kSettingFinal = 0x08,         // out: no finer source data exists for this block
  kSettingBeyondSource = 0x10,  // in: level-table entry 8 or more; out: wanted level beyond the source
  kSettingElevation = 0x40,     // out: an elevation fill ran
  kSettingCoarserLevel = 0x80,  // out: a coarser source level (m_nTileLevel) is in use
};

// The record of FillPixel_Color: the fill colour (0xAARRGGBB) and the
// context's height mode and height pointer.
struct tColorDrawParam {
  uint32_t colour = 0;
  int32_t heightMode = 0;
  uint16_t* heightValue = nullptr;
};

// A texture's pixels as the image fillers read them: surfaces of 16-bit
// texels (bit 15 opaque, bits 10-14 red, 5-9 green, 0-4 blue), row pitch in
// bytes, laid out GetSurfacesX() across.
class ITexelSurfaces {
 public:
  virtual ~ITexelSurfaces() = default;
  virtual int GetSurfacesX() const = 0;
  virtual int GetSurfacesY() const = 0;
  // Surface (column, row)'s texture coordinates and its drawn size in texels.
  virtual void GetUV(int column, int row, double* uStart, double* uEnd, double* vStart, double* vEnd,
                     double* width, double* height) const = 0;
  // Locks surface i: 0 with the pixels and pitch, else non-zero.
  virtual int GetBuffer(unsigned char** pixels, unsigned long* pitch, int i) = 0;
  virtual int ReleaseBuffer(int i) = 0;
  // Makes surface i the device's texture for drawing in 3D; 0. Texels that
  // live only in memory bind nothing.
  virtual int SetTexture(int /*i*/) { return 0; }
};

// How a block pixel maps into a texture (the mapping part of a geo-texture
// record): for a block pixel (column, row) with
//   dx = column x 2^level + block origin x - m_dOriginX and
//   dy = row x 2^level + block origin y - m_dOriginY,
// texel x = m_dScaleX (m_dCosLon dx - m_dSin dy) and
// texel y = m_dScaleY (m_dCos dy + m_dSinLon dx).
struct tTextureMapping {
  int32_t m_nWidth = 0;   // the texture's size in texels
  int32_t m_nHeight = 0;
  double m_dOriginX = 0;  // finest-level pixels
  double m_dOriginY = 0;
  double m_dScaleX = 1;   // texels per finest-level pixel
  double m_dScaleY = 1;
  double m_dCosLon = 1, m_dCos = 1, m_dSinLon = 0, m_dSin = 0;
  // Non-zero: the image is stretched once over the primitive, so positions
  // are held at its border instead of wrapping round to the far side (a
  // repeated image wraps). The image then lies at texel positions
  // m_dImageX .. m_dImageX + width and m_dImageY .. m_dImageY + height (whole
  // image sizes).
  int32_t m_bClampEdges = 0;
  double m_dImageX = 0, m_dImageY = 0;
};

// The record of the image fillers: the context, the mapping, the texture
// (null: nothing is drawn) and the fill colour, whose alpha is the opacity.
struct tTextureDrawParam {
  tdTodaySetting* setting = nullptr;
  const tTextureMapping* mapping = nullptr;
  ITexelSurfaces* texture = nullptr;
  uint32_t colour = 0;
};

// The record of FillPixel_Alpha: the hole's value (the type byte inside the
// hole) and two words the filler does not read.
struct tHoleDrawParam {
  uint32_t value = 0;
  uint32_t unused = 0;
  uint32_t zero = 0;
};

// A pseudo-colour table as the gradient fillers read it: 32768 entries
// 0x00RRGGBB, or null when the table has no colours.
class IPseudoColourTable {
 public:
  virtual ~IPseudoColourTable() = default;
  virtual const uint32_t* GetPesaduData() = 0;
};

// The record of the gradient fillers (heights in the block's height units);
// a terrain gradient primitive carries it as its first fields.
struct tGradDrawParam {
  float m_fInterval = 10;  // contour interval
  float m_fOffset = 0;     // contour offset
  int32_t m_bContours = 1;
  IPseudoColourTable* m_pPesadu = nullptr;  // the pseudo-colour table, or null
  uint32_t m_dwLineColor = 0;               // 0xAARRGGBB
  float m_fIndexScale = 0;  // table index = height x m_fIndexScale + m_fIndexOffset
  float m_fIndexOffset = 0;
  int32_t m_nOpacity = 255;  // of the table colours, 0..255
};

void FillPixel_Color(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);
void FillPixel_Texture(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);
void FillPixel_TextureBig(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);
void FillPixel_Alpha(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);
void FillPixel_Grad(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);
void FillPixel_Grad_Float(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);

// The engine's terrain opacity (LomixSetTerrainOpacity): 64 until set.
extern int g_nTerrainOpacity;
void ResetTerrainOpacity();

// White with the colour's alpha scaled by the terrain opacity:
// 0x00FFFFFF | ((alpha x opacity) >> 8, at most 255) << 24.
uint32_t FixColor(uint32_t colour);
// The longitude brought into -180 .. 180.
double CutLongitude(double longitude);
// Always 0.
int GetFirstBit(int value);
