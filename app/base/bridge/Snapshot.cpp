// The terrain bridge's snapshot writers (the picture as an uncompressed
// 24-bit TIFF or BMP file), the poster progress text and the copyright
// overlay of snapshots.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Messages.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/inert/Gdi.h"
#include "wximpl/string/String.h"
#include "wximpl/util/Win32Util.h"

float CLomixGeneral::g_OldProgress = -1.0f;
int CLomixGeneral::HideSnapshotCopyright = -1;

namespace {

// The warning of a file that cannot be written (the path as its text).
constexpr unsigned kCannotWrite = 57718;
// The copyright's string-table text (the character code 169 as argument).
constexpr unsigned kCopyrightText = 40009;
// The largest picture the writers take: its 24-bit pixel data, rows padded
// to four bytes, stays well within a 32-bit file size.
constexpr int64_t kMaxPixelBytes = int64_t(1) << 30;

constexpr int kTiffHeaderSize = CLomixGeneral::kTif24HeaderSize;
constexpr int kTiffEntries = 16;
// The directory's first entry and the size of one.
constexpr int kTiffFirstEntry = 10;
constexpr int kTiffEntryBytes = 12;

bool KnownType(int type) { return type == 0 || type == 15 || type == 16 || type == 24 || type == 32; }

// Whether the writers take the picture: a known type, a positive size whose
// 24-bit data is bounded, and pixels (a drawing context of type 0 may be
// null: it reads as black).
bool Acceptable(int type, const void* pixels, int width, int height) {
  if (!KnownType(type) || width <= 0 || height <= 0) return false;
  if (type != 0 && pixels == nullptr) return false;
  return (int64_t(width) * 3 + 3) / 4 * 4 * int64_t(height) <= kMaxPixelBytes;
}

// The pitch of -1: the width's bytes of the type.
int RowPitch(int type, int width, int pitch) { return pitch == -1 ? width * ((type + 7) / 8) : pitch; }

// Pixel x of a source row as red, green and blue. Type 0 reads the drawing
// context, whose colour reference is 0x00BBGGRR.
void SourcePixel(int type, void* pixels, const uint8_t* row, int x, int y, uint8_t* rgb) {
  switch (type) {
    case 32:
    case 24: {
      const uint8_t* p = row + size_t(x) * size_t(type / 8);
      rgb[0] = p[2];
      rgb[1] = p[1];
      rgb[2] = p[0];
      return;
    }
    case 16:
    case 15: {
      const unsigned v = unsigned(row[size_t(x) * 2]) | (unsigned(row[size_t(x) * 2 + 1]) << 8);
      if (type == 16) {
        rgb[0] = uint8_t((v >> 11) << 3);
        rgb[1] = uint8_t((v >> 5) << 2);
      } else {
        rgb[0] = uint8_t((v >> 10) << 3);
        rgb[1] = uint8_t((v >> 5) << 3);
      }
      rgb[2] = uint8_t(v << 3);
      return;
    }
    default: {
      const COLORREF c = GetPixel(static_cast<HDC>(pixels), x, y);
      rgb[0] = uint8_t(c & 0xFF);
      rgb[1] = uint8_t((c >> 8) & 0xFF);
      rgb[2] = uint8_t((c >> 16) & 0xFF);
      return;
    }
  }
}

// The source row y of the picture (null for a drawing context).
const uint8_t* SourceRow(int type, void* pixels, int y, int pitch) {
  if (type == 0) return nullptr;
  return static_cast<const uint8_t*>(pixels) + ptrdiff_t(y) * ptrdiff_t(pitch);
}

void Put16(uint8_t* p, unsigned v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
}

// The TIFF header template: the directory of sixteen entries and the data
// it points to, with the picture's sizes 0; pixel data follows at 228.
std::array<unsigned char, kTiffHeaderSize> TiffTemplate() {
  std::array<unsigned char, kTiffHeaderSize> header{};
  uint8_t* h = header.data();
  h[0] = 'I';
  h[1] = 'I';
  Put16(h + 2, 42);
  Put32(h + 4, 8);
  Put16(h + 8, kTiffEntries);
  constexpr unsigned kShort = 3, kLong = 4, kRational = 5;
  const struct {
    unsigned tag, type;
    uint32_t count, value;
  } entries[kTiffEntries] = {
      {254, kLong, 1, 0},
      {256, kShort, 1, 0},
      {257, kShort, 1, 0},
      {258, kShort, 3, 206},
      {259, kShort, 1, 1},
      {262, kShort, 1, 2},
      {273, kLong, 1, kTiffHeaderSize},
      {277, kShort, 1, 3},
      {278, kShort, 1, 0},
      {279, kLong, 1, 0},
      {280, kShort, 1, 0},
      {281, kShort, 1, 255},
      {282, kRational, 1, 212},
      {283, kRational, 1, 220},
      {284, kShort, 1, 1},
      {296, kShort, 1, 2},
  };
  uint8_t* e = h + kTiffFirstEntry;
  for (const auto& entry : entries) {
    Put16(e, entry.tag);
    Put16(e + 2, entry.type);
    Put32(e + 4, entry.count);
    Put32(e + 8, entry.value);
    e += kTiffEntryBytes;
  }
  Put32(e, 0);  // no next directory; e is now at 202
  Put16(h + 206, 8);
  Put16(h + 208, 8);
  Put16(h + 210, 8);
  Put32(h + 212, 720000);
  Put32(h + 216, 10000);
  Put32(h + 220, 720000);
  Put32(h + 224, 10000);
  return header;
}

// The value field of directory entry i.
uint8_t* TiffValue(uint8_t* h, int i) { return h + kTiffFirstEntry + i * kTiffEntryBytes + 8; }

// The header of a width x height picture: the template with its width,
// height, rows per strip and strip byte count filled in.
void TiffHeader(int width, int height, uint8_t* h) {
  std::memcpy(h, CLomixGeneral::tif24Header.data(), kTiffHeaderSize);
  Put32(TiffValue(h, 1), uint32_t(width));
  Put32(TiffValue(h, 2), uint32_t(height));
  Put32(TiffValue(h, 8), uint32_t(height));
  Put32(TiffValue(h, 9), uint32_t(width) * uint32_t(height) * 3);
}

void WarnCannotWrite(const char* path) {
  CString text;
  text.Format(kCannotWrite, path);
  OvWarningMessage(text, 32);
}

}  // namespace

const std::array<unsigned char, CLomixGeneral::kTif24HeaderSize> CLomixGeneral::tif24Header = TiffTemplate();

int CLomixGeneral::CreateTIFFile(int type, void* pixels, int width, int height, const char* path, int pitch) {
  if (path == nullptr || !Acceptable(type, pixels, width, height)) return -1;
  pitch = RowPitch(type, width, pitch);
  // Rows of 32-bit pixels lie width x 4 bytes apart, whatever the pitch.
  if (type == 32) pitch = width * 4;
  uint8_t header[kTiffHeaderSize];
  TiffHeader(width, height, header);
  FILE* file = std::fopen(path, "wb");
  bool ok = file != nullptr && std::fwrite(header, 1, sizeof header, file) == sizeof header;
  std::vector<uint8_t> line(size_t(width) * 3);
  for (int y = 0; ok && y < height; ++y) {
    const uint8_t* row = SourceRow(type, pixels, y, pitch);
    for (int x = 0; x < width; ++x) SourcePixel(type, pixels, row, x, y, &line[size_t(x) * 3]);
    ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  }
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (!ok) {
    WarnCannotWrite(path);
    return -1;
  }
  return 0;
}

unsigned char* CLomixGeneral::CreateBMPBuffer(int type, void* pixels, int width, int height, int* size, int pitch) {
  if (size != nullptr) *size = 0;
  if (!Acceptable(type, pixels, width, height)) return nullptr;
  pitch = RowPitch(type, width, pitch);
  const int stride = (width * 3 + 3) / 4 * 4;
  const int total = 54 + stride * height;
  unsigned char* buffer = new (std::nothrow) unsigned char[size_t(total)];
  if (buffer == nullptr) return nullptr;
  std::memset(buffer, 0, size_t(total));
  buffer[0] = 'B';
  buffer[1] = 'M';
  Put32(buffer + 2, uint32_t(total));
  Put32(buffer + 10, 54);
  Put32(buffer + 14, 40);
  Put32(buffer + 18, uint32_t(width));
  Put32(buffer + 22, uint32_t(height));
  Put16(buffer + 26, 1);
  Put16(buffer + 28, 24);
  Put32(buffer + 38, 2834);
  Put32(buffer + 42, 2834);
  for (int out = 0; out < height; ++out) {
    const int y = height - 1 - out;  // the file's first row is the picture's bottom
    const uint8_t* row = SourceRow(type, pixels, y, pitch);
    unsigned char* p = buffer + 54 + size_t(out) * size_t(stride);
    for (int x = 0; x < width; ++x, p += 3) {
      uint8_t rgb[3];
      SourcePixel(type, pixels, row, x, y, rgb);
      p[0] = rgb[2];
      p[1] = rgb[1];
      p[2] = rgb[0];
    }
  }
  if (size != nullptr) *size = total;
  return buffer;
}

int CLomixGeneral::CreateBMPFile(int type, void* pixels, int width, int height, const char* path, int pitch) {
  if (path == nullptr) return -1;
  int size = 0;
  unsigned char* buffer = CreateBMPBuffer(type, pixels, width, height, &size, pitch);
  if (buffer == nullptr) return -1;
  FILE* file = std::fopen(path, "wb");
  bool ok = file != nullptr && std::fwrite(buffer, 1, size_t(size), file) == size_t(size);
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  delete[] buffer;
  if (!ok) {
    WarnCannotWrite(path);
    return -1;
  }
  return 0;
}

int CLomixGeneral::PosterProgressStatusCallBack(float progress, unsigned char*, int) {
  // A progress that is not a number or lies beyond an int says nothing.
  if (!std::isfinite(progress) || std::fabs(progress) >= 2147483520.0f) return 0;
  const int whole = int(progress);
  if (whole == int(g_OldProgress)) return 0;
  CString text;
  text.Format("%c%cCreating Poster - %d%%", 13, 10, whole);
  g_OldProgress = progress;
  AppServices().SetMessageText(text, 0, 0);
  return 0;
}

int CLomixGeneral::DrawCopyRight(int customSize) {
  if (HideSnapshotCopyright == -1) {
    int hide = 0;
    if (CRegistry* registry = AppServices().GetRegistry()) registry->Read(REGISTRY_GLOBAL, "HideSnapshotCopyright", hide);
    HideSnapshotCopyright = hide;
  }
  if (HideSnapshotCopyright == 1) return 0;
  RECT target{0, 0, 0, 0};
  if (customSize) {
    target.right = m_Init.renderWidth;
    target.bottom = m_Init.renderHeight;
  } else {
    ViewServices().GetClientRect(&target);
  }
  // The overlay's font (the font cache owns it; deleting hands it back).
  HFONT font = CreateFont(14, 6, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  // The engine's drawing context; on this platform there is none, and the
  // overlay draws nothing.
  void* dc = nullptr;
  if (Lx().GetRenderDC(&dc) != 0 || dc == nullptr) {
    DeleteObject(font);
    return 0;
  }
  HDC hdc = static_cast<HDC>(dc);
  constexpr int kTransparent = 1;
  SetBkMode(hdc, kTransparent);
  CString own;
  own.Format(kCopyrightText, 169);
  const CString data = AppServices().GetDataCopyright();
  CString whole;
  whole.Format("%s  %s", (const char*)own, (const char*)data);
  SIZE extent{0, 0};
  GetTextExtentPoint32(hdc, whole, whole.GetLength(), &extent);
  const int line = extent.cy;
  const int height = target.bottom - target.top, width = target.right - target.left;
  auto draw = [&](const CString& text, int y) {
    SetTextColor(hdc, RGB(0, 0, 0));
    TextOut(hdc, 6, y, text, text.GetLength());
    SetTextColor(hdc, RGB(255, 255, 255));
    TextOut(hdc, 5, y - 1, text, text.GetLength());
  };
  if (extent.cx > width) {
    const int y = height - 2 * line;
    draw(own, y);
    draw(data, y + line);
  } else {
    draw(whole, height - line);
  }
  Lx().ReleaseRenderDC(dc);
  DeleteObject(font);
  return 0;
}
