// Surfaces and pixels; text drawing is in SysText.cpp.
#include "engine/media/bitmap/SysBitmap.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysColour.h"
#include "wximpl/gdi/Toolkit.h"

namespace {

// The bitmap's drawing context, which also records the own buffer it was
// made with: the bitmap's fields are public, and transfers are sized from
// what was allocated, not from what the fields say now.
class CBitmapDC : public wxMemoryDC {
 public:
  const unsigned char* data = nullptr;
  int64_t allocated = 0;
  int width = 0, height = 0;
};

wxMemoryDC* Dc(const CLomixBitmap* bitmap) {
  return bitmap != nullptr ? static_cast<wxMemoryDC*>(bitmap->m_dc) : nullptr;
}

// Whether the own buffer, as the bitmap's fields describe it now, is the one
// allocated for its surface and every row of a transfer lies inside it: the
// same buffer and size as at creation, a supported depth, and a pitch that
// holds a row with the last row ending within the allocation.
bool TransferFits(const CLomixBitmap* bitmap) {
  const auto* dc = static_cast<const CBitmapDC*>(Dc(bitmap));
  if (dc == nullptr || bitmap->m_data == nullptr || bitmap->m_data != dc->data) return false;
  if (bitmap->m_width != dc->width || bitmap->m_height != dc->height) return false;
  if (bitmap->m_bpp != 8 && bitmap->m_bpp != 16 && bitmap->m_bpp != 24) return false;
  const int64_t row = int64_t{bitmap->m_bpp / 8} * bitmap->m_width;
  if (bitmap->m_pitch < row) return false;
  return int64_t{bitmap->m_pitch} * (bitmap->m_height - 1) + row <= dc->allocated;
}

wxBitmap* Surface(const CLomixBitmap* bitmap) { return static_cast<wxBitmap*>(bitmap->m_surface); }

int PitchOf(const CLomixBitmap* bitmap) {
  const int64_t row = int64_t{bitmap->m_bpp / 8} * bitmap->m_width;
  return static_cast<int>((row + 3) & ~int64_t{3});
}

bool SizeIsSound(const CLomixBitmap* bitmap) {
  if (bitmap->m_width <= 0 || bitmap->m_height <= 0 || bitmap->m_bpp <= 0) return false;
  const int64_t row = (int64_t{bitmap->m_bpp / 8} * bitmap->m_width + 3) & ~int64_t{3};
  return row * bitmap->m_height <= kMaxBitmapBytes;
}

// One own-buffer pixel as image red, green, blue. 16-bit words are 5-5-5
// with red in bits 10-14; palette entries are blue, green, red, unused:
// the layout the image readers fill and the textures upload, so that a
// picture keeps its colours through a surface and back.
void PixelToRgb(const CLomixBitmap* bitmap, const unsigned char* row, int x, unsigned char* rgb) {
  if (bitmap->m_bpp == 16) {
    uint16_t v;
    std::memcpy(&v, row + 2 * x, 2);
    rgb[0] = static_cast<unsigned char>(((v >> 10) & 0x1F) << 3);
    rgb[1] = static_cast<unsigned char>(((v >> 5) & 0x1F) << 3);
    rgb[2] = static_cast<unsigned char>((v & 0x1F) << 3);
  } else if (bitmap->m_bpp == 24) {
    rgb[0] = row[3 * x + 2];
    rgb[1] = row[3 * x + 1];
    rgb[2] = row[3 * x];
  } else if (const unsigned char* entry = bitmap->PaletteEntry(row[x])) {
    rgb[0] = entry[2];
    rgb[1] = entry[1];
    rgb[2] = entry[0];
  } else {
    rgb[0] = rgb[1] = rgb[2] = 0;
  }
}

void RgbToPixel(const CLomixBitmap* bitmap, const unsigned char* rgb, unsigned char* row, int x) {
  if (bitmap->m_bpp == 16) {
    const uint16_t v = static_cast<uint16_t>(((rgb[0] >> 3) << 10) | ((rgb[1] >> 3) << 5) |
                                             (rgb[2] >> 3));
    std::memcpy(row + 2 * x, &v, 2);
  } else {
    row[3 * x] = rgb[2];
    row[3 * x + 1] = rgb[1];
    row[3 * x + 2] = rgb[0];
  }
}

// Whether the own buffer holds every row its fields describe, at a depth
// the pixel conversions read (8 with a palette, 16, 24) or, for a target,
// write (16, 24).
bool OwnBufferFits(const CLomixBitmap* bitmap, bool target) {
  if (bitmap->m_data == nullptr || bitmap->m_width <= 0 || bitmap->m_height <= 0) return false;
  if (bitmap->m_bpp != 16 && bitmap->m_bpp != 24 && (target || bitmap->m_bpp != 8)) return false;
  const int64_t row = int64_t{bitmap->m_bpp / 8} * bitmap->m_width;
  return bitmap->m_pitch >= row && int64_t{bitmap->m_pitch} * (bitmap->m_height - 1) + row <= bitmap->m_dataSize;
}

// The block copied between the own buffers of two bitmaps without toolkit
// surfaces (no GUI), converted to the target's depth; what lies outside
// either bitmap is not copied. 1, or 0 for a buffer that cannot be read or
// written so.
int CopyOwnPixels(CLomixBitmap* dst, unsigned long x, unsigned long y, unsigned long width, unsigned long height,
                  const CLomixBitmap* src, unsigned long srcX, unsigned long srcY) {
  if (!OwnBufferFits(dst, true) || !OwnBufferFits(src, false)) return 0;
  const auto clip = [](unsigned long at, unsigned long size, int limit) {
    return at >= static_cast<unsigned long>(limit) ? 0 : std::min<unsigned long>(size, limit - at);
  };
  const unsigned long w = std::min(clip(x, width, dst->m_width), clip(srcX, width, src->m_width));
  const unsigned long h = std::min(clip(y, height, dst->m_height), clip(srcY, height, src->m_height));
  for (unsigned long k = 0; k < h; ++k) {
    const unsigned char* from = src->m_data + (srcY + k) * static_cast<size_t>(src->m_pitch);
    unsigned char* to = dst->m_data + (y + k) * static_cast<size_t>(dst->m_pitch);
    for (unsigned long i = 0; i < w; ++i) {
      unsigned char rgb[3];
      PixelToRgb(src, from, static_cast<int>(srcX + i), rgb);
      RgbToPixel(dst, rgb, to, static_cast<int>(x + i));
    }
  }
  return 1;
}

void ReplaceSurface(CLomixBitmap* bitmap, wxBitmap* surface) {
  wxMemoryDC* dc = Dc(bitmap);
  dc->SelectObject(wxNullBitmap);
  delete Surface(bitmap);
  bitmap->m_surface = surface;
  dc->SelectObject(*surface);
}

}  // namespace

int SysCreateDIB(CLomixBitmap* bitmap, bool cleared) {
  if (bitmap == nullptr || !SizeIsSound(bitmap) || !ToolkitGuiUp()) return 0;
  wxBitmap* surface = new wxBitmap(bitmap->m_width, bitmap->m_height, 24);
  if (!surface->IsOk()) {
    delete surface;
    return 0;
  }
  auto* dc = new CBitmapDC;
  dc->SelectObject(*surface);
  bitmap->m_surface = surface;
  bitmap->m_dc = static_cast<wxMemoryDC*>(dc);
  bitmap->m_pitch = PitchOf(bitmap);
  bitmap->m_dataSize = bitmap->m_pitch * bitmap->m_height;
  const size_t bytes = static_cast<size_t>(bitmap->m_dataSize);
  bitmap->m_data = cleared ? new unsigned char[bytes]() : new unsigned char[bytes];
  dc->data = bitmap->m_data;
  dc->allocated = bitmap->m_dataSize;
  dc->width = bitmap->m_width;
  dc->height = bitmap->m_height;
  return 1;
}

void SysDeleteDIB(CLomixBitmap* bitmap) {
  if (bitmap == nullptr) return;
  if (wxMemoryDC* dc = Dc(bitmap)) dc->SelectObject(wxNullBitmap);
  delete[] bitmap->m_data;
  delete Dc(bitmap);
  delete Surface(bitmap);
  bitmap->m_data = nullptr;
  bitmap->m_dc = nullptr;
  bitmap->m_surface = nullptr;
  bitmap->m_font = nullptr;
}

void SysLomixBmpUpload(CLomixBitmap* bitmap) {
  if (!TransferFits(bitmap)) return;
  // The own 24-bit buffer is blue, green, red: never the image's data as it
  // stands, so the image always owns its own converted copy.
  wxImage image(bitmap->m_width, bitmap->m_height, false);
  unsigned char* rgb = image.GetData();
  for (int y = 0; y < bitmap->m_height; ++y) {
    const unsigned char* row = bitmap->m_data + static_cast<size_t>(y) * bitmap->m_pitch;
    for (int x = 0; x < bitmap->m_width; ++x, rgb += 3) PixelToRgb(bitmap, row, x, rgb);
  }
  ReplaceSurface(bitmap, new wxBitmap(image, 24));
}

void SysLomixBmpDownload(CLomixBitmap* bitmap) {
  if (!TransferFits(bitmap) || bitmap->m_bpp == 8) return;
  Dc(bitmap)->SelectObject(wxNullBitmap);  // flushes drawing into the bitmap
  const wxImage image = Surface(bitmap)->ConvertToImage();
  Dc(bitmap)->SelectObject(*Surface(bitmap));
  const unsigned char* rgb = image.GetData();
  for (int y = 0; y < bitmap->m_height; ++y) {
    unsigned char* row = bitmap->m_data + static_cast<size_t>(y) * bitmap->m_pitch;
    for (int x = 0; x < bitmap->m_width; ++x, rgb += 3) RgbToPixel(bitmap, rgb, row, x);
  }
}

int SysLomixFillRect(CLomixBitmap* bitmap, int x, int y, int width, int height,
                     unsigned long colour) {
  wxMemoryDC* dc = Dc(bitmap);
  if (dc == nullptr) return 1;
  dc->SetBrush(wxBrush(ToolkitColour(colour)));
  dc->DrawRectangle(x, y, width, height);
  dc->SetBrush(wxNullBrush);
  dc->SetPen(wxNullPen);
  return 1;
}

unsigned long SysLomixGetPixel(CLomixBitmap* bitmap, int x, int y) {
  wxMemoryDC* dc = Dc(bitmap);
  wxColour colour;
  if (dc == nullptr || !dc->GetPixel(x, y, &colour)) return 0;
  return CallerColour(colour);
}

int SysLomixBitBlt(CLomixBitmap* dst, unsigned long x, unsigned long y, unsigned long width,
                   unsigned long height, CLomixBitmap* src, unsigned long srcX,
                   unsigned long srcY, unsigned long) {
  if (dst == nullptr || src == nullptr) return 0;
  if (Dc(dst) == nullptr && Dc(src) == nullptr) return CopyOwnPixels(dst, x, y, width, height, src, srcX, srcY);
  if (Dc(dst) == nullptr || Dc(src) == nullptr) return 0;
  return Dc(dst)->Blit(static_cast<wxCoord>(x), static_cast<wxCoord>(y),
                       static_cast<wxCoord>(width), static_cast<wxCoord>(height), Dc(src),
                       static_cast<wxCoord>(srcX), static_cast<wxCoord>(srcY), wxCOPY)
             ? 1
             : 0;
}

// A real stretch, not a no-op answering success: the border types draw
// their stretched edges through it, which would otherwise stay empty.
int SysLomixStretchBlt(CLomixBitmap* dst, unsigned long x, unsigned long y, unsigned long width,
                       unsigned long height, CLomixBitmap* src, unsigned long srcX, unsigned long srcY,
                       unsigned long srcWidth, unsigned long srcHeight, unsigned long) {
  wxMemoryDC* target = Dc(dst);
  wxMemoryDC* source = Dc(src);
  if (target == nullptr || source == nullptr) return 0;
  const wxSize srcSize = Surface(src)->GetSize();
  // The source rectangle lies inside the source; the target may reach past
  // the target's edges (what lies outside is not drawn). Callers' negative
  // target corners arrive as large unsigned values.
  if (srcWidth == 0 || srcHeight == 0 || srcX + srcWidth > static_cast<unsigned long>(srcSize.x) ||
      srcY + srcHeight > static_cast<unsigned long>(srcSize.y) || srcX >= srcX + srcWidth ||
      srcY >= srcY + srcHeight)
    return 0;
  if (width > static_cast<unsigned long>(INT32_MAX) || height > static_cast<unsigned long>(INT32_MAX)) return 0;
  const int64_t left = static_cast<int32_t>(x), top = static_cast<int32_t>(y);
  const int64_t w = static_cast<int64_t>(width), h = static_cast<int64_t>(height);
  const wxSize dstSize = Surface(dst)->GetSize();
  const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + w, dstSize.x);
  const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + h, dstSize.y);
  if (x0 >= x1 || y0 >= y1) return 1;  // nothing of the target is on the surface

  source->SelectObject(wxNullBitmap);  // flushes drawing into the bitmap
  const wxImage from = Surface(src)->ConvertToImage();
  source->SelectObject(*Surface(src));
  if (!from.IsOk()) return 0;

  // Nearest pixel: target column c takes source column srcX + c * srcWidth / width.
  wxImage to(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), false);
  const unsigned char* in = from.GetData();
  unsigned char* out = to.GetData();
  for (int64_t ty = y0; ty < y1; ++ty) {
    const int64_t sy = static_cast<int64_t>(srcY) + (ty - top) * static_cast<int64_t>(srcHeight) / h;
    for (int64_t tx = x0; tx < x1; ++tx, out += 3) {
      const int64_t sx = static_cast<int64_t>(srcX) + (tx - left) * static_cast<int64_t>(srcWidth) / w;
      std::memcpy(out, in + 3 * (sy * srcSize.x + sx), 3);
    }
  }
  target->DrawBitmap(wxBitmap(to, 24), static_cast<wxCoord>(x0), static_cast<wxCoord>(y0), false);
  return 1;
}
