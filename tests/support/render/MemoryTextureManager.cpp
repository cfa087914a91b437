/*
 * Keeps terrain textures as slots in a vector, written by index and read back by name.
 * InitTerrainTextures rebuilds the slots and Enlarge appends to them. UpdateTexture fills a whole
 * slot and sets its texel format, which UpdateTextureTexels and GetBuffer then follow. A slot has
 * room for 32-bit texels in either format, so switching needs no new memory.
 */
#include "tests/support/render/MemoryTextureManager.h"

#include <cstring>

namespace orvtest {

int CMemoryTextureManager::GetBuffer(TextureName name, uint16_t** pixels, int* pitch) {
  for (tSlot& s : m_Slots) {
    if (s.name != name) continue;
    // Counted only when the name is found. The pointer leads into the slot itself, so it ends when
    // the slots are rebuilt or freed.
    ++readBacks;
    *pixels = reinterpret_cast<uint16_t*>(s.texels.data());
    *pitch = s.is32 ? kSide * 4 : kSide * 2;
    return 0;
  }
  return -1;
}

void* CMemoryTextureManager::UpdateTexture(int index, const void* pixels, int is32, int) {
  if (index < 0 || index >= int(m_Slots.size()) || pixels == nullptr) return nullptr;
  tSlot& s = m_Slots[size_t(index)];
  const auto* in = static_cast<const uint32_t*>(pixels);
  s.is32 = is32 != 0;
  if (s.is32) {
    std::memcpy(s.texels.data(), in, size_t(kSide) * kSide * 4);
  } else {
    auto* out = reinterpret_cast<uint16_t*>(s.texels.data());
    for (int k = 0; k < kSide * kSide; ++k) out[k] = To565(in[k]);
  }
  ++uploads;
  // A shared buffer, not the slot's texels: here it only tells success from the null of a refused
  // call.
  return m_Buffer.data();
}

void CMemoryTextureManager::UpdateTextureTexels(int index, int x, int y, int w, int h, const uint32_t* pixels) {
  if (index < 0 || index >= int(m_Slots.size()) || pixels == nullptr || x < 0 || y < 0 || x + w > kSide ||
      y + h > kSide)
    return;
  tSlot& s = m_Slots[size_t(index)];
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // Counts texels, not bytes: x=2, y=1 gives 66 for the first pixel, which is byte 264 with
      // 32-bit texels and 132 with 16-bit ones.
      const size_t at = size_t(y + r) * kSide + size_t(x + c);
      const uint32_t v = pixels[r * w + c];
      if (s.is32) {
        std::memcpy(s.texels.data() + at * 4, &v, 4);
      } else {
        const uint16_t t = To565(v);
        std::memcpy(s.texels.data() + at * 2, &t, 2);
      }
    }
}

void* CMemoryTextureManager::LockBlock(int index, int) {
  m_Locked.insert(index);
  return m_Buffer.data();
}

void CMemoryTextureManager::UnlockBlock(int index) { m_Locked.erase(index); }

int CMemoryTextureManager::InitTerrainTextures(int, int count) {
  m_Slots.clear();
  for (int i = 0; i < count; ++i) {
    m_Slots.emplace_back();
    m_Slots.back().name = NewName();
  }
  enabled = 1;
  return 0;
}

void CMemoryTextureManager::FreeTerrainTextures() {
  m_Slots.clear();
  enabled = 0;
}

int CMemoryTextureManager::Enlarge(int count) {
  // Growth over the budget is refused whole: with a budget of 8 and 6 textures, asking for 10 adds
  // none.
  if (count <= int(m_Slots.size()) || (budget > 0 && count > budget)) return 0;
  while (int(m_Slots.size()) < count) {
    m_Slots.emplace_back();
    m_Slots.back().name = NewName();
  }
  return 1;
}

}  // namespace orvtest
