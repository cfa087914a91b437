// Terrain textures, binding, counting and read-back of the OpenGL texture
// manager. Textures from images are in OpenGLTextureImages.cpp.
#include "engine/render/gfx/OpenGLTextureManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void COpenGLTextureManager::MakeCurrent() {
  if (m_Context) aglSetCurrentContext(m_Context);
}

void COpenGLTextureManager::CountCreated() {
  if (m_pManager) ++m_pManager->m_TextureCount;  // atomic increment
}

void COpenGLTextureManager::CountDeleted() {
  if (m_pManager) --m_pManager->m_TextureCount;  // atomic decrement
}

bool COpenGLTextureManager::AtBudget() const {
  return m_pManager && m_pManager->m_TextureCount.load() >= m_pManager->m_TextureBudget;
}

int COpenGLTextureManager::TextureDepthSetting() const {
  return m_pManager ? m_pManager->m_TextureDepth : 32;
}

bool COpenGLTextureManager::SquareTextures() const {
  return !m_pManager || m_pManager->m_SquareTextures;
}

bool COpenGLTextureManager::PowerOf2Textures() const {
  return !m_pManager || m_pManager->m_PowerOf2Textures;
}

uint16_t COpenGLTextureManager::TerrainPitch() const {
  return m_pManager->m_pTerrainGM->m_TexturePitch;
}

int COpenGLTextureManager::TerrainDepth() {
  if (!m_TerrainDepth) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return 32;  // no context yet: ask again next time
    m_TerrainDepth = TerrainDepthForVersion(version);
  }
  return m_TerrainDepth;
}

// --- Terrain textures ---

TextureName COpenGLTextureManager::NameAt(int index) const {
  return index >= 0 && index < m_TerrainCount ? m_TerrainNames[size_t(index)] : 0;
}

int COpenGLTextureManager::InitTerrainTextures(int type, int count) {
  // Names of an earlier set would be lost (and stay counted) otherwise.
  FreeTerrainTextures();
  if (count < 0 || count > 0xffff) count = 0;
  m_TerrainCount = uint16_t(count);
  if (m_TerrainNames.size() < size_t(count)) m_TerrainNames.resize(size_t(count));
  m_BufferedTexture = kNoBufferedTexture;
  for (int i = 0; i < kRandomBytes; ++i) m_Buffer[size_t(i)] = uint8_t(std::rand());
  if (count > 0) glGenTextures(count, m_TerrainNames.data());
  for (int i = 0; i < count; ++i) CountCreated();
  if (type == kEngineTypeGlobe && m_pManager && m_pManager->m_pTerrainGM) {
    m_pManager->m_pTerrainGM->m_TexturePitch = kTerrainSide;
  }
  m_TerrainEnabled = 1;
  return 0;
}

void COpenGLTextureManager::FreeTerrainTextures() {
  for (int i = 0; i < m_TerrainCount; ++i) {
    TextureName& name = m_TerrainNames[size_t(i)];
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
  if (count <= m_TerrainCount || count > 0xffff) return 0;
  const int old = m_TerrainCount;
  std::vector<TextureName> names(size_t(count), 0);
  // The old last name moves to the new last place; the places between get
  // new textures from the buffer's random bytes.
  const int kept = old > 0 ? old - 1 : 0;
  for (int i = 0; i < kept; ++i) names[size_t(i)] = m_TerrainNames[size_t(i)];
  const int lastNew = old > 0 ? count - 2 : count - 1;
  for (int i = kept; i <= lastNew; ++i) names[size_t(i)] = CreateTexture(kTerrainSide, kTerrainSide, m_Buffer.data());
  if (old > 0) names[size_t(count - 1)] = m_TerrainNames[size_t(old - 1)];
  m_TerrainNames.swap(names);
  m_TerrainCount = uint16_t(count);
  return 1;
}

void* COpenGLTextureManager::LockBlock(int, int) {
  m_BufferedTexture = kNoBufferedTexture;
  return m_Buffer.data();
}

void* COpenGLTextureManager::UpdateTexture(int index, const void* pixels, int, int) {
  if (!m_pManager || !m_pManager->m_pTerrainGM || !pixels) return nullptr;
  const int depth = TerrainDepth();
  const size_t size = size_t(DestinationPixelSize(depth));
  // The block's last row must end inside the buffer.
  if (size_t(TerrainPitch()) * (kTerrainSide - 1) * size + kTerrainSide * size > m_Buffer.size()) {
    return nullptr;
  }
  LockBlock(index, 0);
  ConvertBlock(static_cast<const uint8_t*>(pixels), depth);
  UnlockBlock(index);
  return m_Buffer.data();
}

// 64 rows of 64 engine colour pixels (blue, green, red, unused) into the
// buffer at the terrain depth, rows the drawer's pitch apart.
void COpenGLTextureManager::ConvertBlock(const uint8_t* block, int depth) {
  const size_t size = size_t(DestinationPixelSize(depth));
  const size_t rowStep = size_t(TerrainPitch()) * size;
  for (int k = 0; k < kTerrainSide; ++k) {
    const uint8_t* src = block + k * kBlockBytesPerRow;
    uint8_t* dst = m_Buffer.data() + size_t(k) * rowStep;
    for (int i = 0; i < kTerrainSide; ++i, src += 4, dst += size) {
      const unsigned blue = src[0], green = src[1], red = src[2];
      uint16_t packed = 0;
      switch (depth) {
        case 15:
          packed = uint16_t(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
          std::memcpy(dst, &packed, 2);
          break;
        case 16:
          packed = uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
          std::memcpy(dst, &packed, 2);
          break;
        case 24:
          dst[0] = uint8_t(red), dst[1] = uint8_t(green), dst[2] = uint8_t(blue);
          break;
        case 32:
          dst[0] = uint8_t(red), dst[1] = uint8_t(green), dst[2] = uint8_t(blue), dst[3] = 255;
          break;
      }
    }
  }
}

void COpenGLTextureManager::UnlockBlock(int index) {
  BindTexture(0, index);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  m_BufferedTexture = kNoBufferedTexture;
  UploadBlock(TerrainDepth());
}

// The buffer as a 64 x 64 level-0 image of the bound texture. 15-bit pixels
// become 5551 in place first (pure black transparent).
void COpenGLTextureManager::UploadBlock(int depth) {
  const int n = kTerrainSide * kTerrainSide;
  uint8_t* data = m_Buffer.data();
  switch (depth) {
    case 15: {
      auto* p = reinterpret_cast<uint16_t*>(data);
      for (int i = 0; i < n; ++i) p[i] = uint16_t((p[i] << 1) | ((p[i] & 0x7fff) ? 1 : 0));
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTerrainSide, kTerrainSide, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1,
                   data);
      break;
    }
    case 16:
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTerrainSide, kTerrainSide, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, data);
      break;
    case 24:
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTerrainSide, kTerrainSide, 0, GL_RGB, GL_UNSIGNED_BYTE, data);
      break;
    case 32:
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTerrainSide, kTerrainSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
      break;
  }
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
    ReadBack(format, width, height);
    ++m_ReadBacks;
    m_BufferedTexture = name;
    m_BufferedWidth = width;
  }
  if (pixels) *pixels = reinterpret_cast<uint16_t*>(m_Buffer.data());
  if (pitch) *pitch = m_BufferedWidth * 2;
  return 0;
}

// RGB comes back as 565, RGBA as 1555; at a 32-bit terrain depth both are
// read as bytes of 0 to 127 and packed into 565. Other formats stay at 127.
void COpenGLTextureManager::ReadBack(GLint internalFormat, int width, int height) {
  const bool rgb = internalFormat == GL_RGB || internalFormat == GL_RGB5;
  const bool rgba = internalFormat == GL_RGBA || internalFormat == GL_RGB5_A1;
  if (!rgb && !rgba) return;
  uint8_t* data = m_Buffer.data();
  const size_t n = size_t(width) * size_t(height);
  if (TerrainDepth() == 16) {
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
