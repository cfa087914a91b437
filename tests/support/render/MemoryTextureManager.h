// A texture manager that keeps the terrain textures in memory, for tests and
// benchmarks of the decoded-block cache without OpenGL. Each terrain texture
// holds its 64 x 64 texels as the OpenGL manager with 16-bit terrain depth
// keeps them: 5-6-5, or 32-bit texels when UpdateTexture is told so. Names are
// counted, growth honours a budget (the most terrain textures it makes), and
// every upload, read-back and slot lock is recorded.
//
// Threads: one thread, as the real manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/render/gfx/TextureManager.h"

namespace orvtest {

class CMemoryTextureManager : public CTextureManager {
 public:
  static constexpr int kSide = 64;

  TextureName CreateTexture(int, int, const uint8_t*) override { return NewName(); }
  void SetTexture(TextureName) override {}
  int ReleaseTexture(TextureName) override { return 0; }
  int ReleaseUnusedTextures(int) override { return 0; }
  TextureName CreateTexture(int, int, const uint8_t*, int, int, int, int) override { return NewName(); }
  int IsTerrainTexturesEnabled() override { return enabled; }

  // The texels of a terrain texture and a pitch of 128 bytes (256 for 32-bit
  // texels); 0, or -1 for an unknown name (nothing returned).
  int GetBuffer(TextureName name, uint16_t** pixels, int* pitch) override;
  int ReleaseBuffer(TextureName) override { return 0; }

  // Converts 64 x 64 engine colour pixels (blue, green, red, unused) into the
  // texture's texels: 5-6-5, or kept whole when is32 is non-zero.
  void* UpdateTexture(int index, const void* pixels, int is32, int level) override;
  // Replaces a rectangle of an uploaded texture's texels, converted alike.
  void UpdateTextureTexels(int index, int x, int y, int w, int h, const uint32_t* pixels) override;
  void* LockBlock(int index, int flags) override;
  void UnlockBlock(int index) override;
  TextureName GetTexSurface(int index) override { return NameOf(index); }
  TextureName GetTexHandle(int index) override { return NameOf(index); }
  int InitTerrainTextures(int type, int count) override;
  void FreeTerrainTextures() override;
  // Grows to count names; refused (0) above the budget.
  int Enlarge(int count) override;

  int Count() const { return int(m_Slots.size()); }
  // The texels of terrain texture index (4096 16-bit or 32-bit values).
  const uint16_t* Texels565(int index) const { return reinterpret_cast<const uint16_t*>(m_Slots[size_t(index)].texels.data()); }
  const uint32_t* Texels32(int index) const { return reinterpret_cast<const uint32_t*>(m_Slots[size_t(index)].texels.data()); }
  bool IsLocked(int index) const { return m_Locked.count(index) != 0; }

  // The 5-6-5 texel of an engine colour pixel.
  static uint16_t To565(uint32_t pixel) {
    // Each channel cut to its top bits, as the OpenGL manager does.
    const uint32_t b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  }

  int budget = 0;   // the most terrain textures; 0: no limit
  int enabled = 0;
  int uploads = 0;  // UpdateTexture calls that filled a texture
  int readBacks = 0;

 private:
  struct tSlot {
    TextureName name = 0;
    bool is32 = false;
    std::vector<uint8_t> texels = std::vector<uint8_t>(size_t(kSide) * kSide * 4, 0);
  };
  TextureName NewName() { return ++m_nLastName; }
  TextureName NameOf(int index) const {
    return (index >= 0 && index < int(m_Slots.size())) ? m_Slots[size_t(index)].name : 0;
  }

  std::vector<tSlot> m_Slots;
  std::set<int> m_Locked;
  std::vector<uint8_t> m_Buffer = std::vector<uint8_t>(size_t(kSide) * kSide * 4, 0);
  TextureName m_nLastName = 0;
};

}  // namespace orvtest
