#include "engine/models/types/FontType.h"

#include <algorithm>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/media/bitmap/SysText.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/LabelPixels.h"

namespace {

// The three colour channels of a 16-bit (5 bits each) or 24-bit pixel.
void ReadChannels(const unsigned char* p, int bpp, int c[3]) {
  if (bpp == 16) {
    const int v = p[0] | p[1] << 8;
    c[0] = v & 31, c[1] = (v >> 5) & 31, c[2] = (v >> 10) & 31;
  } else {
    c[0] = p[0], c[1] = p[1], c[2] = p[2];
  }
}

void WriteChannels(unsigned char* p, int bpp, const int c[3]) {
  if (bpp == 16) {
    // The top bit (opacity once keyed) stays with a colour, not with black.
    const int colour = c[0] | c[1] << 5 | c[2] << 10;
    const int v = colour != 0 ? (p[1] & 0x80) << 8 | colour : 0;
    p[0] = static_cast<unsigned char>(v & 0xFF), p[1] = static_cast<unsigned char>(v >> 8);
  } else {
    for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(c[i]);
  }
}

// The atlas is drawn over black, and its texture keys out black alone: the
// anti-aliased edges, darker shades of the outline colour, would all stay
// opaque and ring every glyph with a dark fringe. The coverage drawn in
// white over black (the mask) decides instead: a pixel covered less than
// half becomes ground, any other takes its colour at full strength (its
// shade divided by its coverage).
void KeepCoveredPixels(CLomixBitmap* atlas, const CLomixBitmap& mask) {
  const int bpp = atlas->m_bpp, bytes = bpp / 8;
  const int full = bpp == 16 ? 31 : 255;
  for (int y = 0; y < atlas->m_height; ++y) {
    unsigned char* row = atlas->m_data + size_t(y) * size_t(atlas->m_pitch);
    const unsigned char* maskRow = mask.m_data + size_t(y) * size_t(mask.m_pitch);
    for (int x = 0; x < atlas->m_width; ++x) {
      unsigned char* p = row + size_t(x) * size_t(bytes);
      int c[3], m[3];
      ReadChannels(maskRow + size_t(x) * size_t(bytes), bpp, m);
      const int cover = std::max({m[0], m[1], m[2]});
      ReadChannels(p, bpp, c);
      if (2 * cover < full) {
        c[0] = c[1] = c[2] = 0;
      } else {
        for (int& v : c) v = std::min(full, (v * full + cover / 2) / cover);
      }
      WriteChannels(p, bpp, c);
    }
  }
}

}  // namespace

int FontAtlasSize(int lineHeight) {
  if (lineHeight > 72) return 2048;
  if (lineHeight > 20) return 1024;
  if (lineHeight > 14) return 512;
  return 256;
}

CFontType::CFontType(const _LomixLabel* label) : CResourceType(LOADABLE_FONT) {
  m_nFont = label->font;
  m_nTextColour = LabelBgr(label->textRed, label->textGreen, label->textBlue);
  m_nBackColour = LabelBgr(label->backRed, label->backGreen, label->backBlue);
  m_nBackArgb = LabelArgb(label->backOpacity, label->backRed, label->backGreen, label->backBlue);
  SetLoadState(LOAD_STATE_READY);
}

CFontType::~CFontType() = default;

tFontGlyph CFontType::Glyph(unsigned char c) const {
  return c >= kFirstChar ? m_Glyphs[c - kFirstChar] : tFontGlyph{};
}

int CFontType::MeasureGlyph(CLomixBitmap* atlas, char c, int* width, int* height) {
  return SysLomixGetTextSize(atlas, &c, 1, 0, width, height);
}

std::unique_ptr<CLomixBitmap> CFontType::DrawAtlas(tFontGlyph* glyphs, int* result) {
  *result = 1;
  char characters[kGlyphs];
  for (int i = 0; i < kGlyphs; ++i) characters[i] = static_cast<char>(kFirstChar + i);
  int width = 0, height = 0;
  // Without the toolkit's GUI nothing is measured (0 x 0): no atlas.
  if (!SysLomixGetTextSize(nullptr, characters, kGlyphs, m_nFont, &width, &height) || height <= 0) return nullptr;
  m_nLineHeight = height;
  const int size = FontAtlasSize(height);
  if (size > DeviceMaxTextureSize()) return nullptr;

  constexpr uint32_t kWhite = 0xFFFFFF;
  auto atlas = std::make_unique<CLomixBitmap>(size, size, LabelBitmapDepth());
  CLomixBitmap mask(size, size, LabelBitmapDepth());
  for (CLomixBitmap* b : {atlas.get(), &mask}) {
    if (!b->CreateSurface() || !SysLomixFillRect(b, 0, 0, size, size, 0)) return nullptr;
    SysLomixSelectFont(b, m_nFont);
  }
  *result = DrawGlyphs(atlas.get(), glyphs, m_nBackColour, m_nTextColour);
  if (*result == 0) *result = DrawGlyphs(&mask, glyphs, kWhite, kWhite);
  if (*result != 0) return nullptr;
  atlas->UpdateBuffer();
  mask.UpdateBuffer();
  if (atlas->m_data != nullptr && mask.m_data != nullptr && (atlas->m_bpp == 16 || atlas->m_bpp == 24))
    KeepCoveredPixels(atlas.get(), mask);
  return atlas;
}

int CFontType::Init() {
  m_pTexture.reset();
  m_nAtlasWidth = m_nAtlasHeight = 0;
  tFontGlyph glyphs[kGlyphs];
  int result = 0;
  const std::unique_ptr<CLomixBitmap> atlas = DrawAtlas(glyphs, &result);
  if (atlas == nullptr) return result;
  auto texture = std::make_unique<CLomixTexture>(atlas.get(), m_nBackColour);
  const int surfaces = texture->GetSurfacesX() * texture->GetSurfacesY();
  if (surfaces == 0) return 1;
  for (int i = 0; i < surfaces; ++i)
    if (texture->Surface(i) == 0) return 1;
  m_pTexture = std::move(texture);
  m_nAtlasWidth = m_nAtlasHeight = atlas->m_width;
  for (int i = 0; i < kGlyphs; ++i) m_Glyphs[i] = glyphs[i];
  return 0;
}

// Cells left to right with 5 pixels between them, a new row when a cell would
// pass the right edge. A cell with its 2-pixel margin must lie inside the
// atlas: a glyph wider than the atlas, or a row that would pass its lower
// edge, refuses the font instead of drawing outside the bitmap.
int CFontType::DrawGlyphs(CLomixBitmap* atlas, tFontGlyph* glyphs, uint32_t outline, uint32_t text) {
  const int size = atlas->m_width;
  const float w2 = static_cast<float>(atlas->m_width), h2 = static_cast<float>(atlas->m_height);
  int x = 2, y = 2;
  for (int i = 0; i < kGlyphs; ++i) {
    char c = static_cast<char>(kFirstChar + i);
    int w = 0, h = 0;
    if (!MeasureGlyph(atlas, c, &w, &h)) return -1;
    if (x + w + 3 > size) {
      x = 2;
      y += h + 5;
    }
    if (x + w + 3 > size || y + h + 3 > atlas->m_height) return 1;
    SysLomixSetTextColor(atlas, outline);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) SysLomixTextOut(atlas, x + dx, y + dy, &c, 1);
    SysLomixSetTextColor(atlas, text);
    SysLomixTextOut(atlas, x, y, &c, 1);
    glyphs[i].left = static_cast<float>(x - 2) / w2 - 0.5f / w2;
    glyphs[i].lower = static_cast<float>(y + h + 2) / h2 + 0.5f / h2;
    glyphs[i].right = static_cast<float>(x + w + 2) / w2 + 0.5f / w2;
    glyphs[i].upper = static_cast<float>(y - 2) / h2 - 0.5f / h2;
    x += w + 5;
  }
  return 0;
}

int CFontType::Compare(_LomixLabel* label) {
  if (label == nullptr) return 0;
  return label->font == m_nFont && LabelBgr(label->textRed, label->textGreen, label->textBlue) == m_nTextColour &&
         LabelArgb(label->backOpacity, label->backRed, label->backGreen, label->backBlue) == m_nBackArgb;
}
