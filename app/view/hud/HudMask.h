// CMask: a hit mask of the navigation control, read from a
// device-independent bitmap without file header. The value of a mask point
// is the first byte of its pixel; rows are stored bottom-up.
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <vector>

class CMask {
 public:
  // Loads the mask of resource type 2 and id, placed at (offsetX, offsetY)
  // in control coordinates. Succeeds at once when the mask has pixels.
  bool LoadMask(unsigned id, int offsetX, int offsetY);
  // Loads the mask from the bitmap bytes. Refuses (false, the mask stays
  // empty) a bitmap whose width or height is below 1 (a top-down bitmap
  // included), whose bits per pixel are not 8, 16, 24 or 32, or whose
  // header, colour table and rows do not fit in the bytes.
  bool LoadMaskBytes(const unsigned char* data, std::size_t length, int offsetX, int offsetY);
  // Whether the mask's value at the control point (x, y) is value; false
  // without pixels or outside the mask.
  bool CheckMask(int x, int y, unsigned char value) const;

  bool HasPixels() const { return !m_Pixels.empty(); }
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nStride = 0;
  int m_nBits = 0;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;

 private:
  std::vector<unsigned char> m_Pixels;
};
