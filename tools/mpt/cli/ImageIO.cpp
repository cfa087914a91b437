/*
 * Loads and saves colour pictures and height grids with libpng and libjpeg. LoadImageFile looks at
 * the first bytes and hands the file to LoadPng or LoadJpeg, which both produce tightly packed
 * 8-bit RGB. Height grids use libpng's lower-level interface and keep all 16 bits of a sample.
 * There, as in libjpeg, a fatal error arrives in a callback that must not return, so the callback
 * jumps back to the function that called setjmp, which frees the library's state and returns false
 * with a message.
 */
#include "tools/mpt/cli/ImageIO.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

#include "engine/media/image/WritePng.h"

namespace mpt {

namespace {

// Closes the file on each way out of a function. The result of fclose is dropped, so a writer has
// to flush and check before it returns.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The limit itself passes: 16384 x 16384 is 2^28 pixels and is accepted, 16385 x 16384 is refused.
// A side of zero or less is refused too.
bool TooLarge(int64_t w, int64_t h) { return w <= 0 || h <= 0 || w * h > kMaxImagePixels; }

std::string SizeText(int64_t w, int64_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// PNG through the simplified interface: 8-bit RGB.
bool LoadPng(const std::string& path, CRgbImage* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path + ": not a readable PNG image (" + png.message + ")";
    return false;
  }
  // Only the header has been read here, so the size is checked before the pixel buffer is
  // allocated. From here on a failure has to release png.
  if (TooLarge(png.width, png.height)) {
    *error = path + ": the image of " + SizeText(png.width, png.height) + " pixels is too large";
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  image->width = int(png.width);
  image->height = int(png.height);
  // PNG_IMAGE_SIZE depends on png.format, so the format is set first. In RGB an image of 4 x 2
  // pixels takes 24 bytes.
  image->rgb.assign(size_t(PNG_IMAGE_SIZE(png)), 0);
  // A row stride of 0 means rows without padding, the layout CRgbImage holds.
  if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
    *error = path + ": the PNG image is damaged (" + png.message + ")";
    png_image_free(&png);
    return false;
  }
  return true;
}

// mgr has to stay the first member: libjpeg keeps a pointer to it, and JpegErrorExit casts that
// pointer to the whole structure.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect this handler to return. The text is formatted before the jump because
// the code jumped to destroys cinfo before it uses the message.
void JpegErrorExit(j_common_ptr cinfo) {
  JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Drops warnings and trace messages: they are not printed and do not make the call fail.
void JpegSilent(j_common_ptr, int) {}

// JPEG through libjpeg: 8-bit RGB (grey is expanded; CMYK is refused).
bool LoadJpeg(FILE* file, const std::string& path, CRgbImage* image, std::string* error) {
  jpeg_decompress_struct cinfo;
  JpegError jerr;
  std::memset(jerr.message, 0, sizeof jerr.message);
  // The error manager is in place before jpeg_create_decompress, so that an error in creation is
  // caught as well.
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = JpegErrorExit;
  jerr.mgr.emit_message = JpegSilent;
  std::vector<uint8_t>* rgb = &image->rgb;
  // Returns 0 when first called and 1 when JpegErrorExit jumps here. The file stays open for its
  // owner, LoadImageFile, to close.
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    *error = path + ": the JPEG image is damaged (" + jerr.message + ")";
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg expands grey to RGB by itself but has no conversion from these four-channel spaces to
  // RGB.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    *error = path + ": CMYK JPEG images are not supported";
    return false;
  }
  if (TooLarge(cinfo.image_width, cinfo.image_height)) {
    *error = path + ": the image of " + SizeText(cinfo.image_width, cinfo.image_height) + " pixels is too large";
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Goes between the two calls: jpeg_read_header sets a default here, and jpeg_start_decompress
  // acts on the value.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  image->width = int(cinfo.output_width);
  image->height = int(cinfo.output_height);
  rgb->assign(size_t(image->width) * size_t(image->height) * 3, 0);
  // jpeg_read_scanlines advances output_scanline, which ends the loop. In an image 100 pixels
  // wide, row 2 starts at byte 600.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + size_t(cinfo.output_scanline) * size_t(image->width) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

struct PngCallbacks {
  std::jmp_buf jump;
  char message[256];
};

// Copies the text into the caller's structure, cut to 255 characters, because the png structure is
// destroyed before the message is used.
void PngErrorFn(png_structp png, png_const_charp text) {
  auto* cb = static_cast<PngCallbacks*>(png_get_error_ptr(png));
  std::snprintf(cb->message, sizeof cb->message, "%s", text);
  std::longjmp(cb->jump, 1);
}
void PngWarnFn(png_structp, png_const_charp) {}

}  // namespace

bool LoadImageFile(const std::string& path, CRgbImage* image, std::string* error) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = path + ": cannot open the image";
    return false;
  }
  unsigned char magic[8] = {};
  const size_t n = std::fread(magic, 1, sizeof magic, file.get());
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n == 8 && std::memcmp(magic, kPng, 8) == 0) {
    // LoadPng opens the file again by its path, so this handle is not needed any more.
    file.reset();
    return LoadPng(path, image, error);
  }
  if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
    // LoadJpeg reads on from this handle, so the signature bytes already consumed have to be read
    // again.
    std::rewind(file.get());
    return LoadJpeg(file.get(), path, image, error);
  }
  *error = path + ": not a PNG or JPEG image";
  return false;
}

bool LoadHeightGrid(const std::string& path, CHeightGrid* grid, std::string* error) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = path + ": cannot open the height grid";
    return false;
  }
  unsigned char magic[8] = {};
  if (std::fread(magic, 1, 8, file.get()) != 8 || png_sig_cmp(magic, 0, 8) != 0) {
    *error = path + ": the height grid is not a PNG image";
    return false;
  }
  PngCallbacks cb;
  std::memset(cb.message, 0, sizeof cb.message);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &cb, PngErrorFn, PngWarnFn);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *error = path + ": out of memory";
    return false;
  }
  // Both vectors are declared before setjmp, so that a jump back does not skip their destructors.
  std::vector<png_bytep> rows;
  std::vector<uint8_t> bytes;
  if (setjmp(cb.jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = path + ": the height grid is damaged (" + cb.message + ")";
    return false;
  }
  png_init_io(png, file.get());
  // The signature was consumed by the check above; without this call libpng would look for it in
  // the bytes that follow.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY || png_get_bit_depth(png, info) != 16) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = path + ": the height grid must be a 16-bit grey PNG";
    return false;
  }
  if (TooLarge(w, h)) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = path + ": the height grid of " + SizeText(w, h) + " samples is too large";
    return false;
  }
  bytes.assign(size_t(w) * size_t(h) * 2, 0);
  rows.resize(h);
  // png_read_image takes one pointer for each row, which lets it fill interlaced images in several
  // passes. With w = 100, row 3 starts at byte 600.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = bytes.data() + size_t(y) * w * 2;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  grid->width = int(w);
  grid->height = int(h);
  grid->samples.resize(size_t(w) * size_t(h));
  // The grid is touched only after the whole decode has succeeded. The bytes 0x01 0x2C become 300.
  for (size_t i = 0; i < grid->samples.size(); ++i)
    grid->samples[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);  // PNG is big-endian
  return true;
}

bool SavePngRgb(const std::string& path, const CRgbImage& image, std::string* error) {
  // The leading :: is needed: inside mpt the plain name finds this function, which hides the
  // global one.
  return ::SavePngRgb(path, image.width, image.height, image.rgb.data(), error);
}

bool SavePngGray16(const std::string& path, const CHeightGrid& grid, std::string* error) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = path + ": cannot create the file";
    return false;
  }
  PngCallbacks cb;
  std::memset(cb.message, 0, sizeof cb.message);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &cb, PngErrorFn, PngWarnFn);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *error = path + ": out of memory";
    return false;
  }
  // One row is reused for the whole image. It is built before setjmp, so a jump does not skip its
  // destructor.
  std::vector<uint8_t> row(size_t(grid.width) * 2);
  if (setjmp(cb.jump)) {
    png_destroy_write_struct(&png, &info);
    *error = path + ": cannot write the PNG image (" + cb.message + ")";
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(grid.width), png_uint_32(grid.height), 16, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      const uint16_t v = grid.samples[size_t(y) * size_t(grid.width) + size_t(x)];
      // High byte first, as PNG stores it: 300 becomes 0x01 0x2C.
      row[2 * size_t(x)] = uint8_t(v >> 8);
      row[2 * size_t(x) + 1] = uint8_t(v);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Data still in the stdio buffer can fail to reach the disk, and FileCloser would not report it.
  if (std::fflush(file.get()) != 0) {
    *error = path + ": cannot write the file";
    return false;
  }
  return true;
}

bool SaveJpegRgb(const std::string& path, const CRgbImage& image, int quality, std::string* error) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = path + ": cannot create the file";
    return false;
  }
  jpeg_compress_struct cinfo;
  JpegError jerr;
  std::memset(jerr.message, 0, sizeof jerr.message);
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = JpegErrorExit;
  jerr.mgr.emit_message = JpegSilent;
  if (setjmp(jerr.jump)) {
    jpeg_destroy_compress(&cinfo);
    *error = path + ": cannot write the JPEG image (" + jerr.message + ")";
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file.get());
  cinfo.image_width = JDIMENSION(image.width);
  cinfo.image_height = JDIMENSION(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set before, and they include a quality, so the
  // caller's is set after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.rgb.data() + size_t(cinfo.next_scanline) * size_t(image.width) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Writes what is left and flushes the file; an error here still goes through JpegErrorExit.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace mpt
