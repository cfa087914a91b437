// The font type (loadable kind 9): the characters 32 to 255 of a font drawn
// once, outlined in the background colour, into a square atlas texture, with
// the texture coordinates of each character's cell, so that label text is
// drawn in 3D as textured quads without rasterising text per frame. Always
// shared through the types registry; the registry refuses a font whose atlas
// cannot be built.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/lomix/Lomix.h"
#include "engine/models/types/ResourceType.h"
#include "wximpl/base/Win32Types.h"

class CLomixBitmap;
class CLomixTexture;

constexpr tLoadableType LOADABLE_FONT = 9;

// The texture coordinates of one character's cell in the atlas: left u,
// lower-edge v, right u, upper-edge v.
struct tFontGlyph {
  float left = 0, lower = 0, right = 0, upper = 0;
};

// The side of the square atlas for a line height: 2048 above 72 pixels, 1024
// above 20, 512 above 14, else 256.
int FontAtlasSize(int lineHeight);

class CFontType : public CResourceType {
 public:
  static constexpr int kFirstChar = 32;
  static constexpr int kGlyphs = 224;
  // Atlas pixels from a cell's upper edge down to the top of its glyph's
  // line (the cell's 2-pixel margin and half a texel): a glyph drawn with
  // its line's top at the pen starts its cell this far above it.
  static constexpr double kCellPadAbove = 2.5;

  // Takes the font handle and packs the colours; ready, without an atlas.
  explicit CFontType(const _LomixLabel* label);
  ~CFontType() override;
  CFontType(const CFontType&) = delete;
  CFontType& operator=(const CFontType&) = delete;

  // Builds the atlas in the graphics manager's texture depth. 0; 1 when the
  // character set cannot be measured, the atlas would exceed the device's
  // largest texture, a row of cells would pass the atlas's edge, or the
  // bitmap, its fill or the texture cannot be made; -1 when measuring one
  // character fails. On failure no atlas is kept.
  int Init();

  // Init's drawing alone: the atlas bitmap with its pixels in the buffer, and
  // the cell table; null with Init's result on failure.
  std::unique_ptr<CLomixBitmap> DrawAtlas(tFontGlyph* glyphs, int* result);

  // The same font, text colour and background (ARGB, opacity as given).
  int Compare(_LomixLabel* label) override;
  int Refresh() override { return 0; }
  // A font draws nothing into a composite: its atlas is drawn from in 3D.
  int Combine(Anim3DType*) override { return 0; }
  // Does nothing: the extent of a text is measured by the text type.
  void GetTextExtent(const char* /*text*/, SIZE* /*size*/) {}

  CLomixTexture* Texture() const { return m_pTexture.get(); }
  unsigned long Font() const { return m_nFont; }
  int LineHeight() const { return m_nLineHeight; }
  uint32_t TextColour() const { return m_nTextColour; }
  uint32_t BackColour() const { return m_nBackColour; }
  uint32_t BackgroundArgb() const { return m_nBackArgb; }
  int AtlasWidth() const { return m_nAtlasWidth; }
  int AtlasHeight() const { return m_nAtlasHeight; }
  // The cell of a character 32 to 255 (all zero for others).
  tFontGlyph Glyph(unsigned char c) const;

 protected:
  // Measures one character as drawn into the atlas; non-zero on success.
  // The cells are laid out from these sizes alone.
  virtual int MeasureGlyph(CLomixBitmap* atlas, char c, int* width, int* height);

 private:
  // Draws the cells into the atlas, each glyph outlined in one colour and
  // drawn over it in the other, and fills the table; 0, or Init's result.
  int DrawGlyphs(CLomixBitmap* atlas, tFontGlyph* glyphs, uint32_t outline, uint32_t text);

  std::unique_ptr<CLomixTexture> m_pTexture;
  unsigned long m_nFont = 0;
  int m_nLineHeight = 0;
  uint32_t m_nTextColour = 0;
  uint32_t m_nBackColour = 0;
  uint32_t m_nBackArgb = 0;
  int m_nAtlasWidth = 0;
  int m_nAtlasHeight = 0;
  tFontGlyph m_Glyphs[kGlyphs];
};
