// The library reports errors through its error hook, which jumps back to the
// one setjmp in Decode. Nothing between that setjmp and the library's frames
// has a destructor: the state the jump must not lose (the structures, the
// array made here) lives in a plain record that Decode's caller cleans up.
#include "engine/media/image/ReadPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Everything a decode needs and everything a jump out of the library must
// clean up. Trivially destructible, so that longjmp skips nothing.
struct PngRead {
  jmp_buf jump;
  png_structp png = nullptr;
  png_infop info = nullptr;
  const unsigned char* bytes = nullptr;  // memory source
  size_t length = 0;
  size_t position = 0;
  unsigned char* allocated = nullptr;  // the array made here, if any
  png_bytep* rows = nullptr;
  int result = kPngOk;
};

[[noreturn]] void OnError(png_structp png, png_const_charp) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  longjmp(read->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Copies the requested bytes of the memory source; a request past its end is
// a library error.
void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (count > read->length - read->position) {
    png_error(png, "Buffer too short");
  }
  std::memcpy(out, read->bytes + read->position, count);
  read->position += count;
}

// The transformations to 8-bit blue, green, red and, when wanted, alpha.
void SetTransforms(png_structp png, png_infop info, int withAlpha) {
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (withAlpha) {
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  } else {
    png_set_strip_alpha(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// Reads header and pixels; returns through the jump on a library error.
// Only trivially destructible objects may live in this frame.
int Decode(PngRead* read, int withAlpha, unsigned char** pixels, int rowBytes, int* width, int* height) {
  if (setjmp(read->jump)) {
    return kPngUnreadable;
  }
  png_read_info(read->png, read->info);
  const png_uint_32 w = png_get_image_width(read->png, read->info);
  const png_uint_32 h = png_get_image_height(read->png, read->info);
  if (int64_t(w) * int64_t(h) > kMaxPngPixels) {
    return kPngTooLarge;
  }
  SetTransforms(read->png, read->info, withAlpha);
  const size_t pixelSize = withAlpha ? 4 : 3;
  if (png_get_rowbytes(read->png, read->info) != w * pixelSize) {
    return kPngUnreadable;  // a layout the transformations did not bring to 3 or 4 bytes
  }
  unsigned char* out = *pixels;
  size_t stride = size_t(rowBytes);
  if (!out) {
    read->allocated = new (std::nothrow) unsigned char[size_t(w) * pixelSize * h];
    if (!read->allocated) return kPngNoMemory;
    out = read->allocated;
    stride = w * pixelSize;
  }
  read->rows = new (std::nothrow) png_bytep[h];
  if (!read->rows) return kPngNoMemory;
  for (png_uint_32 k = 0; k < h; ++k) read->rows[k] = out + k * stride;
  png_read_image(read->png, read->rows);
  png_read_end(read->png, nullptr);
  *width = int(w);
  *height = int(h);
  return kPngOk;
}

}  // namespace

int ReadPng(const void* source, unsigned int length, int withAlpha, unsigned char** pixels, int rowBytes,
            int* width, int* height) {
  if (!source || !pixels || !width || !height || (*pixels && rowBytes <= 0)) {
    return kPngBadArguments;
  }
  PngRead read;
  // The version of the library we build against: the system's libpng
  // refuses a read structure asked for another one (such as "1.2.23").
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnError, OnWarning);
  read.info = read.png ? png_create_info_struct(read.png) : nullptr;
  int result = kPngNoLibrary;
  if (read.info) {
    // Texts, colour profiles, palettes of suggestions and metadata are kept
    // in memory as the library reads them, at whatever length the chunk
    // claims (gigabytes, zero-filled, for a damaged 40-byte file). The
    // pictures need none of them: the library passes over them unread.
    static const png_byte kUnused[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0";
    png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, kUnused, int(sizeof kUnused / 5));
    if (length) {
      read.bytes = static_cast<const unsigned char*>(source);
      read.length = length;
      png_set_read_fn(read.png, &read, ReadFromMemory);
    } else {
      png_init_io(read.png, static_cast<FILE*>(const_cast<void*>(source)));
    }
    result = Decode(&read, withAlpha, pixels, rowBytes, width, height);
  }
  png_destroy_read_struct(read.png ? &read.png : nullptr, read.info ? &read.info : nullptr, nullptr);
  delete[] read.rows;
  if (result == kPngOk && read.allocated) {
    *pixels = read.allocated;
  } else {
    delete[] read.allocated;
  }
  return result;
}
