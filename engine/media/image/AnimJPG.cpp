// libjpeg reports errors through its error manager, whose exit jumps back
// to the one setjmp in Decode. Nothing between that setjmp and the library's
// frames has a destructor: what the jump must clean up lives in a plain
// record.
#include "engine/media/image/AnimJPG.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "engine/media/io/RegularFile.h"

namespace {

// The most scans a progressive picture may have. Encoders write about ten
// (a few dozen at most); each scan is a pass over the whole coefficient
// buffer, so a small file of tens of thousands of empty scans would keep the
// decoder busy for minutes, and 500 scans over 4096 x 4096 pixels (600 KB)
// still took 10 s.
constexpr int kMaxScans = 100;

struct tJpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
  bool tooManyScans = false;
};

[[noreturn]] void OnError(j_common_ptr info) { longjmp(reinterpret_cast<tJpegError*>(info->err)->jump, 1); }
void NoMessage(j_common_ptr) {}

// Called by the library between the steps of reading the input: past
// kMaxScans scans the decode is given up through the error exit.
void OnProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
    reinterpret_cast<tJpegError*>(info->err)->tooManyScans = true;
    OnError(info);
  }
}

// What the decode hands back; trivially destructible.
struct tJpegRead {
  jpeg_decompress_struct info;
  tJpegError error;
  jpeg_progress_mgr progress;
  FILE* file = nullptr;
};

// The blue, green, red of a CMYK sample; inverted holds the Adobe form, in
// which 255 means no ink.
void CmykToBgr(const uint8_t* cmyk, bool inverted, uint8_t* bgr) {
  uint32_t c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
  if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
  bgr[0] = uint8_t((y * k + 127) / 255);
  bgr[1] = uint8_t((m * k + 127) / 255);
  bgr[2] = uint8_t((c * k + 127) / 255);
}

}  // namespace

int CAnimJPG::Open(char* name) {
  Close();
  m_opened = false;
  m_refusal.clear();
  tJpegRead read;
  std::memset(&read.info, 0, sizeof read.info);
  std::memset(&read.progress, 0, sizeof read.progress);
  read.file = OpenRegularFile(name);
  if (!read.file) return 0;
  read.info.err = jpeg_std_error(&read.error.manager);
  read.error.manager.error_exit = OnError;
  read.error.manager.output_message = NoMessage;
  jpeg_create_decompress(&read.info);
  read.progress.progress_monitor = OnProgress;
  read.info.progress = &read.progress;
  if (setjmp(read.error.jump)) {
    if (read.error.tooManyScans) m_refusal = "a progressive picture of more than " + std::to_string(kMaxScans) + " scans";
    jpeg_destroy_decompress(&read.info);
    std::fclose(read.file);
    CStillImage::Close();
    return 0;
  }
  jpeg_stdio_src(&read.info, read.file);
  jpeg_read_header(&read.info, TRUE);
  const bool grey = read.info.jpeg_color_space == JCS_GRAYSCALE;
  if (!grey) read.info.quantize_colors = FALSE;
  // Colour pictures come out of the library as blue, green, red, straight
  // into the rows; only CMYK goes through a scanline of its own.
  if (read.info.out_color_space == JCS_RGB) read.info.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&read.info);
  const int width = int(read.info.output_width), height = int(read.info.output_height);
  const int components = read.info.output_components;
  bool fits = components == 1 || components == 3 || components == 4;
  fits = fits && MakeRows(width, height, components == 1 ? 8 : 24, false);
  if (!fits) {
    jpeg_destroy_decompress(&read.info);
    std::fclose(read.file);
    CStillImage::Close();
    return 0;
  }
  jpeg_start_decompress(&read.info);
  if (components == 1) {
    m_palette.assign(1024, 0);
    for (int i = 0; i < 256; ++i) std::memset(&m_palette[size_t(4 * i)], i, 3);
  }
  // The CMYK scanline comes from the library's image pool, freed with the
  // decompressor.
  JSAMPARRAY scan = nullptr;
  if (components == 4) {
    scan = (*read.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&read.info), JPOOL_IMAGE,
                                          JDIMENSION(width * components), 1);
  }
  const bool inverted = read.info.saw_Adobe_marker;
  while (read.info.output_scanline < read.info.output_height) {
    unsigned char* out = Row(int(read.info.output_scanline));
    JSAMPROW to = scan ? scan[0] : out;
    if (jpeg_read_scanlines(&read.info, &to, 1) != 1) break;
    if (scan) {
      for (int x = 0; x < width; ++x) CmykToBgr(scan[0] + 4 * x, inverted, out + 3 * x);
    }
  }
  ClearUnwritten(int(read.info.output_scanline));
  jpeg_finish_decompress(&read.info);
  jpeg_destroy_decompress(&read.info);
  std::fclose(read.file);
  m_opened = true;
  return 1;
}

void CAnimJPG::SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  m_th = LiftThresholds(mask1, mask2, mask3, 512, true);
  if (m_palette.empty()) LiftOnDelivery(m_th, false);
}
