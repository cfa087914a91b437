// CStillImage: the common part of the readers of still pictures (one frame):
// the decoded rows, their size and depth, an optional palette, and the
// delivery of the picture once per rewind.
//
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/media/image/AnimImage.h"

// The allocator of the rows: a resize leaves new bytes unset, so that rows a
// decoder writes whole are not cleared first.
template <class T>
struct tRowAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = tRowAllocator<U>;
  };
  tRowAllocator() = default;
  template <class U>
  tRowAllocator(const tRowAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class CStillImage : public CAnimImage {
 public:
  void Close() override;
  int GetWidth() override { return m_width; }
  int GetHeight() override { return m_height; }
  int GetDelay() override { return 0; }
  int FirstImage(CLomixBitmap** frame, unsigned long mask1, unsigned long mask2, unsigned long mask3) override;
  // Delivers the picture once (1), then 0; -1 when no surface can be made.
  int NextImage(CLomixBitmap** frame) override;
  // Returns 1; nothing calls it.
  virtual int CanBeStreamed() { return 1; }

 protected:
  // Makes zeroed rows for a width x height picture of bitsPerPixel (8 or
  // 24); false for a size that is not sound. Rows made unset are for a
  // decoder that writes them from the top and then calls ClearUnwritten.
  bool MakeRows(int width, int height, int bitsPerPixel, bool zeroed = true);
  // Zeroes what a decoder left unset after writing the pixels of the first
  // decoded rows: the padding at the end of those rows and the rows after.
  void ClearUnwritten(int decoded);
  int Stride() const { return int(PaddedRow(m_width, m_bpp)); }
  bool HasRows() const { return !m_rows.empty(); }
  unsigned char* Rows() { return m_rows.data() + m_firstRow; }
  unsigned char* Row(int y) { return Rows() + size_t(y) * size_t(Stride()); }
  // The near-black lift of 24-bit rows (LiftPixel on every pixel), made on
  // the way into the bitmap: the rows keep their decoded pixels and each
  // delivery lifts them in the pass that copies them. A lift still waiting
  // from an earlier call is made in the rows first, so the outcome is that
  // of lifting the rows at every call.
  void LiftOnDelivery(const tLiftThresholds& th, bool keepBlack);

  // The rows, top first, padded to 4 bytes, from m_firstRow on.
  std::vector<uint8_t, tRowAllocator<uint8_t>> m_rows;
  size_t m_firstRow = 0;
  std::vector<uint8_t> m_palette;  // 1024 bytes, or empty
  int m_width = 0;
  int m_height = 0;
  int m_bpp = 24;
  bool m_delivered = false;
  tLiftThresholds m_th;

 private:
  // Lifts the rows in place.
  void LiftRows(const tLiftThresholds& th, bool keepBlack);

  // The lift the next deliveries make (LiftOnDelivery).
  tLiftThresholds m_lift;
  bool m_liftKeepsBlack = false;
  bool m_liftPending = false;
};
