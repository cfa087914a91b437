// Terrain textures, binding, counting and read-back of the OpenGL texture
// manager. Textures from images are in OpenGLTextureImages.cpp.
#include "engine/render/gfx/OpenGLTextureManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/render/gfx/GraphicsManager.h"

namespace {

constexpr int kBlockBytesPerRow = COpenGLTextureManager::kTerrainSide * 4;  // engine colour pixels
constexpr int kEngineTypeGlobe = 2;

int DestinationPixelSize(int depth) {
  switch (depth) {
    case 15:
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

// Words read and written in place of the bytes they overlay.
typedef uint32_t __attribute__((may_alias, aligned(1))) AliasWord;
typedef uint16_t __attribute__((may_alias, aligned(1))) AliasHalf;

// Where the processor has them, the block conversions use 256-bit vector
// instructions; a block is converted on every frame that streams terrain.
// Not under ThreadSanitizer: the clones' resolvers run while the program is
// being relocated, before the sanitizer's runtime is set up, and crash there
// once instrumented.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define ORV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORV_VECTOR_CLONES
#endif

constexpr int kSide = COpenGLTextureManager::kTerrainSide;

// A pixel word 0x..RRGGBB as 5-5-5 (depth 15) or 5-6-5, each channel cut to
// its top bits: a texel read back and widened by shifting its levels up (as
// block enlargement does) packs to the same texel again.
inline uint16_t Pack16(uint32_t v, int depth) {
  const uint32_t r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
  if (depth == 15) return uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A level of n back to 0 to 255, as OpenGL widens a texel of that many bits.
inline uint32_t Widen(uint32_t level, uint32_t n) { return (level * 255 + n / 2) / n; }

// A texel of a block with holes cut into it: red, green, blue cut to the
// levels the terrain depth holds and widened as the rasteriser widens them
// (as the block's neighbours show them), and the given alpha; at depth 15
// pure black stays transparent, as there.
inline void CutTexel(uint32_t v, int depth, uint8_t alpha, uint8_t* out) {
  uint32_t r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
  if (depth == 15 || depth == 16) {
    const uint32_t greens = depth == 16 ? 63 : 31;
    if (depth == 15 && Pack16(v, 15) == 0) alpha = 0;
    r = Widen(r >> 3, 31), g = Widen(g >> (depth == 16 ? 2 : 3), greens), b = Widen(b >> 3, 31);
  }
  out[0] = uint8_t(r), out[1] = uint8_t(g), out[2] = uint8_t(b), out[3] = alpha;
}

// The 64 x 64 block of pixel words 0x..RRGGBB at 15 or 16 bits, each channel
// cut to its top bits, rows dstStep bytes apart.
ORV_VECTOR_CLONES void ConvertBlock16(const uint8_t* src, uint8_t* dst, size_t dstStep, int depth) {
  for (int k = 0; k < kSide; ++k, src += kBlockBytesPerRow, dst += dstStep) {
    const auto* in = reinterpret_cast<const AliasWord*>(src);
    auto* out = reinterpret_cast<AliasHalf*>(dst);
    if (depth == 15) {
      for (int i = 0; i < kSide; ++i) out[i] = Pack16(in[i], 15);
    } else {
      for (int i = 0; i < kSide; ++i) out[i] = Pack16(in[i], 16);
    }
  }
}

// The block as red, green, blue, 255 bytes.
ORV_VECTOR_CLONES void ConvertBlock32(const uint8_t* src, uint8_t* dst, size_t dstStep) {
  for (int k = 0; k < kSide; ++k, src += kBlockBytesPerRow, dst += dstStep) {
    const auto* in = reinterpret_cast<const AliasWord*>(src);
    auto* out = reinterpret_cast<AliasWord*>(dst);
    for (int i = 0; i < kSide; ++i) {
      const uint32_t v = in[i];
      out[i] = ((v >> 16) & 0xff) | (v & 0xff00) | ((v & 0xff) << 16) | 0xff000000u;
    }
  }
}

// The block as red, green, blue bytes.
void ConvertBlock24(const uint8_t* src, uint8_t* dst, size_t dstStep) {
  for (int k = 0; k < kSide; ++k, src += kBlockBytesPerRow, dst += dstStep) {
    for (int i = 0; i < kSide; ++i) {
      dst[3 * i] = src[4 * i + 2], dst[3 * i + 1] = src[4 * i + 1], dst[3 * i + 2] = src[4 * i];
    }
  }
}

}  // namespace

int TerrainDepthForVersion(const char* version) {
  int major = 0;
  int minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
    return 32;
  }
  return (major > 1 || (major == 1 && minor >= 2)) ? 16 : 32;
}

COpenGLTextureManager::COpenGLTextureManager(CGraphicsManager* manager, AGLContext context)
    : m_pManager(manager), m_Context(context), m_Buffer(kInitialBufferBytes) {}

COpenGLTextureManager::~COpenGLTextureManager() {
  FreeTerrainTextures();
}

// --- Settings, counting ---
//
// The graphics manager and its terrain drawer are read through their headers
// alone, so that this library does not link theirs (theirs links this one).
// These few functions are the only ones that touch them; the undefined
// behaviour checker's dynamic-type test would need the classes' type
// information from that library, so it is left out here.

#if defined(__clang__) || defined(__GNUC__)
#define ORV_HEADER_ONLY_ACCESS __attribute__((no_sanitize("vptr")))
#else
#define ORV_HEADER_ONLY_ACCESS
#endif

// Binding a context costs a round through EGL: only when another one is current.
void COpenGLTextureManager::MakeCurrent() {
  if (m_Context && aglGetCurrentContext() != m_Context) aglSetCurrentContext(m_Context);
}

ORV_HEADER_ONLY_ACCESS void COpenGLTextureManager::CountCreated() {
  if (m_pManager) ++m_pManager->m_TextureCount;  // atomic increment
}

ORV_HEADER_ONLY_ACCESS void COpenGLTextureManager::CountDeleted() {
  if (m_pManager) --m_pManager->m_TextureCount;  // atomic decrement
}

ORV_HEADER_ONLY_ACCESS bool COpenGLTextureManager::AtBudget() const {
  return m_pManager && m_pManager->m_TextureCount.load() >= m_pManager->m_TextureBudget;
}

ORV_HEADER_ONLY_ACCESS int COpenGLTextureManager::TextureDepthSetting() const {
  return m_pManager ? m_pManager->m_TextureDepth : 32;
}

ORV_HEADER_ONLY_ACCESS bool COpenGLTextureManager::SquareTextures() const {
  return !m_pManager || m_pManager->m_SquareTextures;
}

ORV_HEADER_ONLY_ACCESS bool COpenGLTextureManager::PowerOf2Textures() const {
  return !m_pManager || m_pManager->m_PowerOf2Textures;
}

ORV_HEADER_ONLY_ACCESS bool COpenGLTextureManager::HasTerrainDrawer() const {
  return m_pManager && m_pManager->m_pTerrainGM;
}

ORV_HEADER_ONLY_ACCESS uint16_t COpenGLTextureManager::TerrainPitch() const {
  return m_pManager->m_pTerrainGM->m_TexturePitch;
}

ORV_HEADER_ONLY_ACCESS void COpenGLTextureManager::SetTerrainPitch(uint16_t pitch) {
  if (HasTerrainDrawer()) m_pManager->m_pTerrainGM->m_TexturePitch = pitch;
}

int COpenGLTextureManager::TerrainDepth() {
  if (!m_TerrainDepth) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return 32;  // no context yet: ask again next time
    m_TerrainDepth = m_pManager != nullptr && m_pManager->m_TrueColourTerrain ? 32 : TerrainDepthForVersion(version);
  }
  return m_TerrainDepth;
}

// --- Terrain textures ---

TextureName COpenGLTextureManager::NameAt(int index) const {
  return index >= 0 && index < m_TerrainCount ? m_TerrainNames[size_t(index)].name : 0;
}

int COpenGLTextureManager::InitTerrainTextures(int type, int count) {
  // Names of an earlier set would be lost (and stay counted) otherwise.
  FreeTerrainTextures();
  // The count is kept in 16 bits: a count it cannot hold makes no textures
  // rather than a wrapped number of them.
  if (count < 0 || count > 0xffff) count = 0;
  m_TerrainCount = uint16_t(count);
  if (m_TerrainNames.size() < size_t(count)) m_TerrainNames.resize(size_t(count));
  m_BufferedTexture = kNoBufferedTexture;
  for (int i = 0; i < kRandomBytes; ++i) m_Buffer[size_t(i)] = uint8_t(std::rand());
  std::vector<TextureName> names(static_cast<size_t>(count));
  if (count > 0) glGenTextures(count, names.data());
  for (int i = 0; i < count; ++i) {
    m_TerrainNames[size_t(i)] = TerrainSlot{names[size_t(i)], 0, {}};
    CountCreated();
  }
  if (type == kEngineTypeGlobe) SetTerrainPitch(kTerrainSide);
  m_TerrainEnabled = 1;
  return 0;
}

void COpenGLTextureManager::FreeTerrainTextures() {
  for (int i = 0; i < m_TerrainCount; ++i) {
    TextureName& name = m_TerrainNames[size_t(i)].name;
    m_TerrainNames[size_t(i)].imageDepth = 0;
    if (name) {
      glDeleteTextures(1, &name);
      CountDeleted();
      if (name == m_BufferedTexture) m_BufferedTexture = kNoBufferedTexture;
    }
    name = 0;
  }
  m_TerrainCount = 0;
  m_TerrainEnabled = 0;
}

int COpenGLTextureManager::Enlarge(int count) {
  // A count past 16 bits would wrap the stored count below the names made.
  if (count <= m_TerrainCount || count > 0xffff) return 0;
  const int old = m_TerrainCount;
  std::vector<TerrainSlot> names(static_cast<size_t>(count));
  // The old last name moves to the new last place; the places between get
  // new textures from the buffer's random bytes. From no names at all every
  // place is new: there is no last name to move.
  const int kept = old > 0 ? old - 1 : 0;
  for (int i = 0; i < kept; ++i) names[size_t(i)] = m_TerrainNames[size_t(i)];
  const int lastNew = old > 0 ? count - 2 : count - 1;
  for (int i = kept; i <= lastNew; ++i) {
    names[size_t(i)] = TerrainSlot{CreateTexture(kTerrainSide, kTerrainSide, m_Buffer.data()), 24, {}};
  }
  if (old > 0) names[size_t(count - 1)] = m_TerrainNames[size_t(old - 1)];
  m_TerrainNames.swap(names);
  m_TerrainCount = uint16_t(count);
  return 1;
}

void* COpenGLTextureManager::LockBlock(int, int) {
  m_BufferedTexture = kNoBufferedTexture;
  return m_Buffer.data();
}

void* COpenGLTextureManager::UpdateTexture(int index, const void* pixels, int holes, int) {
  if (!HasTerrainDrawer() || !pixels) return nullptr;
  const int depth = TerrainDepth();
  const size_t size = size_t(DestinationPixelSize(depth));
  // The block's last row must end inside the buffer.
  if (size_t(TerrainPitch()) * (kTerrainSide - 1) * size + kTerrainSide * size > m_Buffer.size()) {
    return nullptr;
  }
  LockBlock(index, 0);
  if (holes && index >= 0 && index < m_TerrainCount) {
    BindForUpload(index);
    UploadCutBlock(&m_TerrainNames[size_t(index)], static_cast<const uint8_t*>(pixels), depth);
    return m_Buffer.data();
  }
  ConvertBlock(static_cast<const uint8_t*>(pixels), depth);
  UnlockBlock(index);
  return m_Buffer.data();
}

// 64 rows of 64 engine colour pixels (blue, green, red, unused) into the
// buffer at the terrain depth, rows the drawer's pitch apart.
void COpenGLTextureManager::ConvertBlock(const uint8_t* block, int depth) {
  const size_t rowStep = size_t(TerrainPitch()) * size_t(DestinationPixelSize(depth));
  if (depth == 15 || depth == 16) {
    ConvertBlock16(block, m_Buffer.data(), rowStep, depth);
  } else if (depth == 24) {
    ConvertBlock24(block, m_Buffer.data(), rowStep);
  } else if (depth == 32) {
    ConvertBlock32(block, m_Buffer.data(), rowStep);
  }
}

void COpenGLTextureManager::BindForUpload(int index) {
  BindTexture(0, index);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  m_BufferedTexture = kNoBufferedTexture;
}

void COpenGLTextureManager::UnlockBlock(int index) {
  BindForUpload(index);
  if (index >= 0 && index < m_TerrainCount) UploadBlock(&m_TerrainNames[size_t(index)], TerrainDepth());
}

// The holes' alphas are kept with the slot for later edge changes; the
// image is made again only when the slot held another kind of image.
void COpenGLTextureManager::UploadCutBlock(TerrainSlot* slot, const uint8_t* block, int depth) {
  constexpr int n = kTerrainSide * kTerrainSide;
  slot->cutAlpha.resize(n);
  uint8_t* out = m_Buffer.data();
  for (int i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, block + 4 * i, 4);
    CutTexel(v, depth, uint8_t(v >> 24), out + 4 * i);
    slot->cutAlpha[size_t(i)] = out[4 * i + 3];
  }
  if (slot->imageDepth == kCutImage) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTerrainSide, kTerrainSide, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTerrainSide, kTerrainSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
  slot->imageDepth = kCutImage;
}

void COpenGLTextureManager::UpdateTextureTexels(int index, int x, int y, int w, int h, const uint32_t* pixels) {
  if (index < 0 || index >= m_TerrainCount || !pixels || w <= 0 || h <= 0 || x < 0 || y < 0 ||
      x + w > kTerrainSide || y + h > kTerrainSide) {
    return;
  }
  TerrainSlot& slot = m_TerrainNames[size_t(index)];
  const int depth = TerrainDepth();
  const bool cut = slot.imageDepth == kCutImage && slot.cutAlpha.size() == size_t(kTerrainSide) * kTerrainSide;
  if (slot.imageDepth != depth && !cut) return;  // no image of this depth to change
  const size_t n = size_t(w) * size_t(h);
  std::vector<uint8_t> texels(n * 4);
  GLenum format = GL_RGBA, type = GL_UNSIGNED_BYTE;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = pixels[i];
    if (cut) {
      // The texel keeps the alpha its hole mask gave it.
      const size_t at = size_t(y + int(i) / w) * kTerrainSide + size_t(x + int(i) % w);
      CutTexel(v, depth, slot.cutAlpha[at], &texels[4 * i]);
    } else if (depth == 15) {
      const uint16_t t = Pack16(v, 15);
      const uint16_t t1555 = uint16_t((t << 1) | (t ? 1 : 0));  // pure black transparent, as UploadBlock
      std::memcpy(&texels[2 * i], &t1555, 2);
      format = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1;
    } else if (depth == 16) {
      const uint16_t t = Pack16(v, 16);
      std::memcpy(&texels[2 * i], &t, 2);
      format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
    } else if (depth == 24) {
      texels[3 * i] = uint8_t(v >> 16), texels[3 * i + 1] = uint8_t(v >> 8), texels[3 * i + 2] = uint8_t(v);
      format = GL_RGB;
    } else {
      texels[4 * i] = uint8_t(v >> 16), texels[4 * i + 1] = uint8_t(v >> 8), texels[4 * i + 2] = uint8_t(v);
      texels[4 * i + 3] = 255;
    }
  }
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // a column of 16-bit texels has rows of two bytes
  glBindTexture(GL_TEXTURE_2D, slot.name);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, format, type, texels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  if (slot.name == m_BufferedTexture) m_BufferedTexture = kNoBufferedTexture;
}

// The buffer as the 64 x 64 level-0 image of the bound texture: 15-bit
// pixels as RGBA 5551 (made in place first, pure black transparent), 16 as
// RGB 565, 24 as RGB bytes, 32 as RGBA bytes. An image already uploaded at
// this depth has its pixels replaced in place, which is the same image
// without reallocating it.
void COpenGLTextureManager::UploadBlock(TerrainSlot* slot, int depth) {
  GLenum format = 0, type = 0;
  switch (depth) {
    case 15: {
      auto* p = reinterpret_cast<uint16_t*>(m_Buffer.data());
      for (int i = 0; i < kTerrainSide * kTerrainSide; ++i) p[i] = uint16_t((p[i] << 1) | ((p[i] & 0x7fff) ? 1 : 0));
      format = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1;
      break;
    }
    case 16:
      format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
      break;
    case 24:
      format = GL_RGB, type = GL_UNSIGNED_BYTE;
      break;
    case 32:
      format = GL_RGBA, type = GL_UNSIGNED_BYTE;
      break;
    default:
      return;
  }
  if (slot->imageDepth == depth) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTerrainSide, kTerrainSide, format, type, m_Buffer.data());
    return;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), kTerrainSide, kTerrainSide, 0, format, type, m_Buffer.data());
  slot->imageDepth = depth;
  std::vector<uint8_t>().swap(slot->cutAlpha);
}

void COpenGLTextureManager::BindTexture(int, int index) {
  if (index == -1) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, NameAt(index));
}

// --- Binding and release ---

void COpenGLTextureManager::SetTexture(TextureName name) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
}

// Every texture made here is counted against the budget (NewTexture), so a
// released one is taken off the count; otherwise the budget would fill with
// textures long deleted and screen pictures would stop being made.
int COpenGLTextureManager::ReleaseTexture(TextureName name) {
  if (name && glIsTexture(name)) CountDeleted();
  glDeleteTextures(1, &name);
  if (name == m_BufferedTexture) m_BufferedTexture = kNoBufferedTexture;
  return 0;
}

// --- Read-back ---

void COpenGLTextureManager::ReserveBuffer(int pixels) {
  if (m_Buffer.size() < size_t(pixels) * 4) m_Buffer.resize(size_t(pixels) * 4);
}

int COpenGLTextureManager::GetBuffer(TextureName name, uint16_t** pixels, int* pitch) {
  if (name != m_BufferedTexture) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    if (width <= 0) width = kTerrainSide;
    if (height <= 0) height = kTerrainSide;
    ReserveBuffer(width * height);
    std::memset(m_Buffer.data(), 127, size_t(width) * size_t(height) * 4);
    // A terrain texture is read at the terrain's depth; a picture's texture
    // at the depth pictures are made with, which a tool's choice of 32-bit
    // terrain texels leaves at 16 (its alpha bit read back as 1555).
    const bool terrain = std::any_of(m_TerrainNames.begin(), m_TerrainNames.end(),
                                     [name](const TerrainSlot& slot) { return slot.name == name; });
    ReadBack(format, width, height, terrain ? TerrainDepth() : std::min(TerrainDepth(), TextureDepthSetting()));
    ++m_ReadBacks;
    m_BufferedTexture = name;
    m_BufferedWidth = width;
  }
  if (pixels) *pixels = reinterpret_cast<uint16_t*>(m_Buffer.data());
  if (pitch) *pitch = m_BufferedWidth * 2;
  return 0;
}

// RGB comes back as 565, RGBA as 1555; at a 32-bit depth both are read as
// bytes of 0 to 127 and packed into 565. Other formats stay at 127.
void COpenGLTextureManager::ReadBack(GLint internalFormat, int width, int height, int depth) {
  const bool rgb = internalFormat == GL_RGB || internalFormat == GL_RGB5;
  const bool rgba = internalFormat == GL_RGBA || internalFormat == GL_RGB5_A1;
  if (!rgb && !rgba) return;
  uint8_t* data = m_Buffer.data();
  const size_t n = size_t(width) * size_t(height);
  if (depth == 16) {
    auto* p = reinterpret_cast<uint16_t*>(data);
    if (rgb) {
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, data);
      return;
    }
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, data);
    for (size_t i = 0; i < n; ++i) p[i] = uint16_t((p[i] >> 1) | ((p[i] & 1) << 15));
    return;
  }
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_BYTE, data);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* c = data + 3 * i;  // read before the write below reaches it
    const uint16_t packed = uint16_t(((c[0] >> 2) << 11) | ((c[1] >> 1) << 5) | (c[2] >> 2));
    std::memcpy(data + 2 * i, &packed, 2);
  }
}
