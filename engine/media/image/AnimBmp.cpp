/*
 * Reads a BMP file into rows and a palette, and answers views of both. CAnimBmp::Open runs forward
 * through the buffer over file header, bitmap header, palette and rows; as nothing seeks, each
 * step's byte count decides where the next begins. What it leaves in m_info, m_palette and the
 * rows is what bmaphdr, palhdr, bitmap and ConvertColors work on later. BmpImage wraps one reader
 * and gets each pixel as blue, green, red from Pixel, from which To555 and To24 build their
 * output.
 */
#include "engine/media/image/AnimBmp.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/media/image/AnimImage.h"
#include "engine/media/io/BinInputBuffer.h"

namespace {

constexpr int kMagicBM = 19778;
constexpr int kOs2Types[] = {16706, 17225, 18755, 20547, 21584};  // BA, IC, CI, CP, PT
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kLongestHeader = 64;
constexpr uint32_t kPaletteEntries = 256;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// Leaves the object closed and returns 0, so Open can return its result directly. A status of 0
// keeps m_status as it is. The digit and line are only printed, to tell the refusals apart in the
// error text.
int CAnimBmp::Refuse(int status, char digit, int line) {
  if (status) m_status = status;
  char text[256];
  std::snprintf(text, sizeof text, "%cFile: %s Line:%4d ==>  Could not load BMP texture file", digit, "AnimBmp.cpp",
                line);
  SetLomixD3DError(g_LomixD3DErrorCode.load(), text);
  Close();
  return 0;
}

int CAnimBmp::Open(char* name) {
  Close();
  m_status = 0;
  m_paletteEntries = 0;
  m_file = tBmpFileHeader();
  m_info = tBmpInfoHeader();
  m_refusal.clear();
  // The file is read whole into memory: one too long for any picture is
  // refused before that.
  std::error_code error;
  // On failure file_size returns the largest value and sets error; testing !error after the call
  // keeps that from counting as a long file.
  if (name && std::filesystem::file_size(name, error) > kMaxImageFileBytes && !error) {
    m_refusal = "a picture file longer than " + std::to_string(kMaxImageFileBytes) + " bytes";
    return Refuse(kWrongMagic, '1', 36);
  }
  BinInputBuffer in(name);
  if (in.size() == 0) return Refuse(0, '1', 36);
  const int magic = in.word() & 0xFFFF;
  if (magic != kMagicBM) {
    for (int type : kOs2Types) {
      if (magic == type) return Refuse(kRefusedType, '2', 53);
    }
    return Refuse(kWrongMagic, '3', 56);
  }
  m_file.magic = uint32_t(magic);
  m_file.fileSize = uint32_t(in.dword());
  m_file.reserved1 = uint16_t(in.word());
  m_file.reserved2 = uint16_t(in.word());
  const uint32_t offset = uint32_t(in.dword());
  const uint32_t headerSize = uint32_t(in.dword());
  m_file.offset = offset;
  m_file.headerSize = headerSize;
  int64_t width = 0, height = 0;
  uint32_t bits = 0;
  m_compression = 0;
  // 256 slots of 4 bytes, zeroed: an index with no entry in the file reads as black instead of
  // past the end.
  std::vector<uint8_t> palette(1024, 0);
  uint64_t entries = 0;  // palette entries in the file
  if (headerSize == kCoreHeader) {
    width = uint16_t(in.word());
    height = uint16_t(in.word());
    const uint32_t planes = uint16_t(in.word());
    const uint16_t bitsRead = uint16_t(in.word());
    bits = planes * bitsRead;
    m_info.width = int32_t(width), m_info.height = int32_t(height);
    m_info.planes = uint16_t(planes), m_info.bits = bitsRead;
    // The entry count comes from the gap between headers and pixels: offset 794 gives (794 - 14 -
    // 12) / 3 = 256.
    if (offset > kFileHeader + kCoreHeader) entries = (offset - kFileHeader - kCoreHeader) / 3;
    for (uint64_t i = 0; i < entries && i < kPaletteEntries; ++i) {
      uint8_t bgr[3];
      in.block(bgr, 3);
      std::memcpy(&palette[size_t(4 * i)], bgr, 3);
    }
    if (entries > kPaletteEntries) in.skip(uint32_t((entries - kPaletteEntries) * 3));
  } else if (headerSize > kCoreHeader && headerSize <= kLongestHeader) {
    uint8_t fields[kLongestHeader] = {};
    // The 4 size bytes are already read, so at most 60 go into the 64-byte array; fields a shorter
    // header lacks stay zero.
    in.block(fields, int(headerSize - 4));
    width = int32_t(Le32(fields));
    height = int32_t(Le32(fields + 4));
    bits = uint32_t(Le16(fields + 8)) * Le16(fields + 10);
    m_compression = Le32(fields + 12);
    m_info.width = int32_t(width), m_info.height = int32_t(height);
    m_info.planes = Le16(fields + 8), m_info.bits = Le16(fields + 10);
    m_info.compression = m_compression;
    m_info.imageSize = Le32(fields + 16);
    m_info.xres = int32_t(Le32(fields + 20));
    m_info.yres = int32_t(Le32(fields + 24));
    std::memcpy(m_info.rest, fields + 28, sizeof m_info.rest);
    if (offset > kFileHeader + headerSize) entries = (offset - kFileHeader - headerSize) / 4;
    const uint64_t kept = entries < kPaletteEntries ? entries : kPaletteEntries;
    in.block(palette.data(), int(kept * 4));
    if (entries > kPaletteEntries) in.skip(uint32_t((entries - kPaletteEntries) * 4));
  } else {
    return Refuse(kWrongMagic, '4', 77);
  }
  // Run-length, JPEG or PNG compressed rows taken as pixels would show as
  // garbage: such files are refused. Colour masks (3, 6) and other codes
  // leave the rows as stored and are read as they are. Depths other than
  // these have no pixel layout.
  if (m_compression == 1 || m_compression == 2 || m_compression == 4 || m_compression == 5) {
    return Refuse(kWrongMagic, '5', 86);
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return Refuse(kWrongMagic, '6', 88);
  }
  // A negative height marks rows stored top first. It is held in 64 bits, so negating -2147483648
  // cannot overflow.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  const int outBits = bits < 8 ? 8 : int(bits);
  m_refusal = PictureSizeRefusal(width, height);
  if (!m_refusal.empty()) return Refuse(kWrongMagic, '7', 93);
  if (!MakeRows(int(width), int(height), outBits)) {
    m_status = kNoMemory;
    return 0;
  }
  // File rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
  // bytes.
  const int64_t rowSize = ((int64_t(bits) * width + 31) / 32) * 4;
  if (headerSize == kCoreHeader || m_info.imageSize == 0) m_info.imageSize = uint32_t(rowSize * height);
  std::vector<uint8_t> row(size_t(rowSize), 0);
  // Rows past the end of the file stay as MakeRows left them (zero): a few
  // bytes announcing millions of rows are not read row by row.
  for (int64_t k = 0; k < height && in.ok(); ++k) {
    in.block(row.data(), int(rowSize));
    // Bottom-up files give the last row first: with height 10, file row 0 goes to Row(9).
    unsigned char* out = Row(int(topDown ? k : height - 1 - k));
    if (bits >= 8) {
      std::memcpy(out, row.data(), size_t(width * (bits / 8)));
    } else {
      // 1- and 4-bit indices, most significant first, into bytes.
      const int perByte = 8 / int(bits);
      const int mask = (1 << bits) - 1;
      for (int64_t x = 0; x < width; ++x) {
        // A 4-bit byte 0xA3 yields 10 at x = 0 (shift 4) and 3 at x = 1 (shift 0).
        const int shift = int(bits) * (perByte - 1 - int(x % perByte));
        out[x] = uint8_t((row[size_t(x / perByte)] >> shift) & mask);
      }
    }
  }
  m_paletteEntries = uint32_t(entries < kPaletteEntries ? entries : kPaletteEntries);
  if (entries > 0) m_palette = palette;
  return 1;
}

// Pointers into the two views end here, and Open calls this first, so they do not outlive the
// picture.
void CAnimBmp::Close() {
  m_headerView.clear();
  m_paletteView.clear();
  CStillImage::Close();
}

// Forms 1 and 2 share m_headerView, so each such call ends the pointer from the one before; form 3
// points at m_info itself. The height keeps the file's sign, negative for a top-down file,
// although the rows held are top first.
const void* CAnimBmp::bmaphdr(int form) {
  if (form == 3) return &m_info;
  auto put = [this](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) m_headerView.push_back(uint8_t(v >> (8 * i)));
  };
  m_headerView.clear();
  if (form == 1) {
    put(kCoreHeader, 4);
    put(uint32_t(m_info.width), 2);
    put(uint32_t(m_info.height), 2);
    put(m_info.planes, 2);
    put(m_info.bits, 2);
  } else if (form == 2) {
    put(40, 4);
    put(uint32_t(m_info.width), 4);
    put(uint32_t(m_info.height), 4);
    put(m_info.planes, 2);
    put(m_info.bits, 2);
    put(m_info.compression, 4);
    put(m_info.imageSize, 4);
    put(uint32_t(m_info.xres), 4);
    put(uint32_t(m_info.yres), 4);
    put(Le32(m_info.rest), 4);      // colours used
    put(Le32(m_info.rest + 4), 4);  // important colours
  } else {
    return nullptr;
  }
  return m_headerView.data();
}

// Forms 2 and 3 give the palette itself, with all 256 slots readable; the 3-byte copy holds just
// PaletteEntries() entries and lasts until the next such call or Close.
const uint8_t* CAnimBmp::palhdr(int form) {
  if (m_paletteEntries == 0 || m_palette.empty()) return nullptr;
  if (form == 2 || form == 3) return m_palette.data();
  m_paletteView.clear();
  for (uint32_t i = 0; i < m_paletteEntries; ++i)
    m_paletteView.insert(m_paletteView.end(), m_palette.begin() + 4 * i, m_palette.begin() + 4 * i + 3);
  return m_paletteView.data();
}

// Calling it twice restores the first order; 16-bit pictures stay unchanged. Pixel reads the same
// rows and palette, so To555 and To24 reflect the exchange.
void CAnimBmp::ConvertColors() {
  if (m_bpp == 24 || m_bpp == 32) {
    if (!HasRows()) return;
    const int step = m_bpp / 8;
    for (int y = 0; y < m_height; ++y) {
      unsigned char* row = Row(y);
      for (int x = 0; x < m_width; ++x) std::swap(row[step * x], row[step * x + 2]);
    }
  } else if (m_bpp == 8) {
    for (size_t i = 0; i + 3 < m_palette.size(); i += 4) std::swap(m_palette[i], m_palette[i + 2]);
  }
}

int BmpImage::Read(const char* path) {
  std::string name = path ? path : "";
  return m_reader.Open(name.data());
}

// Needs a picture with pixels and x, y inside it; To555 and To24 test for pixels first.
void BmpImage::Pixel(int x, int y, uint8_t* bgr) {
  const unsigned char* row = m_reader.bitmap(0) + size_t(y) * size_t(PaddedRow(width(), bits()));
  switch (bits()) {
    case 8: {
      const uint8_t* palette = m_reader.palhdr(2);
      const int index = row[x];
      // Without a palette the index itself serves as a grey level.
      for (int k = 0; k < 3; ++k) bgr[k] = palette ? palette[4 * index + k] : uint8_t(index);
      break;
    }
    case 16: {
      const int v = row[2 * x] | row[2 * x + 1] << 8;
      // Each 5-bit value moves to the top of its byte, so 31 becomes 248, and To555's shift by 3
      // gives back exactly 31.
      bgr[0] = uint8_t((v & 0x1F) << 3), bgr[1] = uint8_t((v >> 5 & 0x1F) << 3), bgr[2] = uint8_t((v >> 10 & 0x1F) << 3);
      break;
    }
    default: {
      const int step = bits() / 8;
      for (int k = 0; k < 3; ++k) bgr[k] = row[step * x + k];
    }
  }
}

std::vector<uint16_t> BmpImage::To555() {
  std::vector<uint16_t> out;
  if (m_reader.bitmap(0) == nullptr) return out;
  out.reserve(size_t(width()) * size_t(height()));
  uint8_t bgr[3];
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) {
      Pixel(x, y, bgr);
      out.push_back(uint16_t((bgr[2] >> 3) << 10 | (bgr[1] >> 3) << 5 | bgr[0] >> 3));
    }
  return out;
}

std::vector<uint8_t> BmpImage::To24() {
  std::vector<uint8_t> out;
  if (m_reader.bitmap(0) == nullptr) return out;
  out.reserve(3 * size_t(width()) * size_t(height()));
  uint8_t bgr[3];
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) {
      Pixel(x, y, bgr);
      out.insert(out.end(), bgr, bgr + 3);
    }
  return out;
}

bool BmpImage::IsTextureSize(int maxSize) {
  // A power of two shares no bit with the number below it: 64 & 63 is 0, 96 & 95 is 64. Zero would
  // pass that test, hence side > 0.
  auto fits = [maxSize](int side) { return side > 0 && side <= maxSize && (side & (side - 1)) == 0; };
  return fits(width()) && fits(height());
}
