/*
 * Builds picture files in memory and reads them back through the engine's loader for the image
 * tests. GIFs come from two sources: hand-written blocks, which can be joined into files that
 * break the format's rules, and giflib, which writes well-formed animations. JPEGs come from
 * libjpeg, with an optional scan script for progressive ones. LoadFile writes the bytes to a
 * temporary directory, opens them with CImageLoader and copies what it delivers into plain Frame
 * values, whose colour accessors hide the difference between palette and direct pixels.
 */
#include "tests/engine/media/image/ImageFixtures.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/image/AnimImage.h"
#include "engine/media/image/ImageLoader.h"

namespace imagetest {

void Frame::Bgr(int x, int y, uint8_t* out) const {
  // Rows are found by pitch, not width, because they can be padded: an 8-bit row of 3 pixels may
  // take 4 bytes.
  const uint8_t* p = &pixels[size_t(y) * size_t(pitch)];
  if (bpp == 8) {
    // Palette entries are 4 bytes long and the first three are the colour, so index 3 reads bytes
    // 12 to 14.
    std::memcpy(out, &palette[size_t(4 * p[x])], 3);
  } else {
    std::memcpy(out, p + size_t(x) * size_t(bpp / 8), 3);
  }
}

uint32_t Frame::Rgb(int x, int y) const {
  uint8_t bgr[3];
  Bgr(x, y, bgr);
  // Gives 0xRRGGBB: the bytes 0, 0, 200 become 0xC80000.
  return uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

// A failed open returns with opened false and no frames. maxFrames bounds the loop, which
// otherwise ends only when the loader gives no picture.
Loaded LoadFile(const orvtest::TempDir& dir, const std::string& name, const Bytes& bytes, int maxFrames) {
  Loaded loaded;
  const std::string path = dir.file(name);
  orvtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  CImageLoader loader(1);
  if (loader.Open(path.c_str()) != 0) return loaded;
  loaded.opened = true;
  for (int i = 0; i < maxFrames; ++i) {
    const CLomixBitmap* b = loader.NextImage();
    if (!b) break;
    Frame f;
    f.width = b->m_width, f.height = b->m_height, f.bpp = b->m_bpp, f.pitch = b->m_pitch;
    // The pixels and palette are copied because the loader goes away when this function returns.
    f.pixels.assign(b->m_data, b->m_data + b->m_dataSize);
    if (b->m_palette) f.palette.assign(b->m_palette, b->m_palette + CLomixBitmap::kPaletteBytes);
    loaded.frames.push_back(std::move(f));
  }
  loaded.delay = loader.Reader() ? loader.Reader()->GetDelay() : 0;
  return loaded;
}

void Append(Bytes* to, const Bytes& more) { to->insert(to->end(), more.begin(), more.end()); }

// Codes keep a fixed width of m + 1 bits, since the table is cleared before it would force a wider
// code. No strings are compressed: each index is one code. The result is the byte m, the
// length-prefixed blocks and a zero block.
Bytes LzwBlocks(const Bytes& indices, int m) {
  const int clear = 1 << m, size = m + 1;
  Bytes codes;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](int code) {
    // Codes are packed from the lowest bit up, and a code may straddle two bytes, so the leftover
    // bits wait in acc for the next one.
    acc |= uint32_t(code) << bits;
    bits += size;
    while (bits >= 8) {
      codes.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  // After a clear the first code adds no entry; each later one does. The
  // code size grows when the next free code reaches 2^size: clear before.
  int sinceClear = 0;
  // With m = 2 the width is 3 bits and this is 8 - 6 = 2, so a clear code precedes every second
  // index.
  const int perClear = (1 << size) - (clear + 2);
  for (uint8_t v : indices) {
    if (sinceClear == 0 || sinceClear >= perClear) {
      put(clear);
      sinceClear = 0;
    }
    put(v);
    ++sinceClear;
  }
  // The end code is one above the clear code; leftover bits then go out in a last byte padded with
  // zeros.
  put(clear + 1);
  if (bits) codes.push_back(uint8_t(acc));
  Bytes out{uint8_t(m)};
  // A block's length is a single byte, so 300 code bytes are split into blocks of 255 and 45.
  for (size_t i = 0; i < codes.size(); i += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), codes.begin() + long(i), codes.begin() + long(i + n));
  }
  out.push_back(0);
  return out;
}

Bytes GifHeader(int version, int width, int height, const Bytes& globalRgb) {
  Bytes b = {'G', 'I', 'F', '8', uint8_t(version == 87 ? '7' : '9'), 'a'};
  // The header can only state table sizes of 2 << s colours. Twelve bytes are 4 colours, giving s
  // = 1 and flags 0x81. The table is written unpadded, so globalRgb should hold exactly that many
  // colours.
  int s = 0;
  while ((2 << s) * 3 < int(globalRgb.size())) ++s;
  const uint8_t flags = globalRgb.empty() ? 0 : uint8_t(0x80 | s);
  Append(&b, {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), flags, 0, 0});
  Append(&b, globalRgb);
  return b;
}

// The number of indices is not tied to width * height, which lets a test supply too many. No local
// colour table is written, so flags must not announce one.
Bytes GifImage(int x, int y, int width, int height, const Bytes& indices, int flags, int m) {
  Bytes b = {',', uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), uint8_t(width), uint8_t(width >> 8),
             uint8_t(height), uint8_t(height >> 8), uint8_t(flags)};
  Append(&b, LzwBlocks(indices, m));
  return b;
}

Bytes GifControl(int disposal, int transparent, int delay) {
  // Disposal starts at bit 2 and bit 0 says whether the transparent index counts; a negative index
  // clears that bit and writes 0.
  return {'!', 0xF9, 4, uint8_t((disposal << 2) | (transparent >= 0 ? 1 : 0)), uint8_t(delay), uint8_t(delay >> 8),
          uint8_t(transparent >= 0 ? transparent : 0), 0};
}

namespace {

// giflib's output callback: UserData is the Bytes passed to EGifOpen, and returning n reports the
// whole piece as written.
int WriteToBytes(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// GifMakeMapObject accepts only powers of two, so three colours become four entries, the last one
// black. It copies the colours; the caller frees the map.
ColorMapObject* MapOf(const Bytes& rgb) {
  int count = 2;
  while (count * 3 < int(rgb.size())) count *= 2;
  std::vector<GifColorType> colours(size_t(count), GifColorType{0, 0, 0});
  std::memcpy(colours.data(), rgb.data(), rgb.size());
  return GifMakeMapObject(count, colours.data());
}

}  // namespace

Bytes EncodeGif(int width, int height, const Bytes& globalRgb, const std::vector<GifFrame>& frames, bool loop) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
  if (!gif) return {};
  ColorMapObject* global = MapOf(globalRgb);
  bool needs89 = loop;
  for (const GifFrame& f : frames) needs89 = needs89 || f.transparent >= 0 || f.disposal || f.delay;
  // The version has to be chosen before EGifPutScreenDesc, which writes the signature; extension
  // blocks belong to GIF89a.
  EGifSetGifVersion(gif, needs89);
  EGifPutScreenDesc(gif, width, height, 8, 0, global);
  if (loop) {
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    // Sub-block 1 carries a 16-bit repeat count, and 0 means repeat without end.
    const unsigned char count[3] = {1, 0, 0};
    EGifPutExtensionBlock(gif, 3, count);
    EGifPutExtensionTrailer(gif);
  }
  for (const GifFrame& f : frames) {
    // A control block applies to the next image only, so it is written ahead of each descriptor.
    if (needs89) {
      GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent >= 0 ? f.transparent : NO_TRANSPARENT_COLOR};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject* local = f.localRgb.empty() ? nullptr : MapOf(f.localRgb);
    EGifPutImageDesc(gif, f.x, f.y, f.width, f.height, f.interlaced, local);
    // giflib records the interlace flag but leaves the row order to the caller. For 11 rows the
    // passes give 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9.
    std::vector<int> order;
    if (f.interlaced) {
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int r = start[p]; r < f.height; r += step[p]) order.push_back(r);
    } else {
      for (int r = 0; r < f.height; ++r) order.push_back(r);
    }
    for (int r : order) {
      EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(r) * size_t(f.width)]), f.width);
    }
    if (local) GifFreeMapObject(local);
  }
  // Closing writes the trailer through the callback, so it must happen before out is returned.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return out;
}

namespace {

// A JPEG of the samples through libjpeg; with a script, its scans in order
// (a progressive picture).
Bytes Compress(int width, int height, int components, const Bytes& samples, int quality,
               const std::vector<jpeg_scan_info>* script) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error manager must be in place before jpeg_create_compress. The standard one ends the
  // process on a fatal error, so no failure comes back to the caller.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  // The defaults depend on in_color_space, so it is set first; quality and sampling are adjusted
  // afterwards because this call would reset them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (components == 3 && quality >= 100) {
    // Full-resolution chroma keeps neighbouring colours from being averaged together at top
    // quality.
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  }
  if (script) {
    // Only the pointer is stored, so the script must live until compression has finished.
    info.scan_info = script->data();
    info.num_scans = int(script->size());
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(&samples[size_t(info.next_scanline) * size_t(width) * size_t(components)]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The library allocated this buffer and jpeg_destroy_compress does not release it, so it is
  // copied and then freed here.
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality) {
  return Compress(width, height, components, samples, quality, nullptr);
}

// Each of the 64 coefficients gets its own scans, so the file holds 64 * steps of them: 1 gives 64
// and 2 gives 128. Values outside 1 to 11 are clamped.
Bytes EncodeProgressiveJpeg(int width, int height, uint8_t level, int scansPerCoefficient) {
  constexpr int kTopBit = 10;  // the library's largest successive-approximation bit for 8-bit samples
  const int steps = std::clamp(scansPerCoefficient, 1, kTopBit + 1);
  const int firstBit = steps - 1;
  std::vector<jpeg_scan_info> script;
  for (int k = 0; k < 64; ++k) {
    for (int s = 0; s < steps; ++s) {
      jpeg_scan_info scan{};
      scan.comps_in_scan = 1;
      scan.component_index[0] = 0;
      scan.Ss = k;
      scan.Se = k;
      // The first scan sends the high bits and each later one adds the next bit, so Ah must equal
      // the previous Al. Three steps give (Ah, Al) = (0, 2), (2, 1), (1, 0), ending at bit 0.
      scan.Ah = s == 0 ? 0 : firstBit - s + 1;
      scan.Al = firstBit - s;
      script.push_back(scan);
    }
  }
  return Compress(width, height, 1, Bytes(size_t(width) * size_t(height), level), 75, &script);
}

}  // namespace imagetest
