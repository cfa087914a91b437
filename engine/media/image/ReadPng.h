// Decoding of PNG pictures over libpng, for the screen pictures of the render
// layer and the picture readers of the models: every colour type, bit depth
// and interlace method comes out as 8-bit blue, green, red (and alpha) pixels.
//
// The bytes come from outside (pictures named by pages and projects): a
// damaged or hostile file gives a non-zero result and never more than
// kMaxPngPixels pixels of memory.
//
// Threads: any thread; each call uses its own library structures.
#pragma once

#include <cstdint>

// The largest picture decoded, in pixels (4096 x 4096, as the picture
// readers); larger headers are refused before any pixel memory is taken.
constexpr int64_t kMaxPngPixels = int64_t(1) << 24;

// Results of ReadPng.
constexpr int kPngOk = 0;
constexpr int kPngBadArguments = 1;
constexpr int kPngNoLibrary = 2;   // the library's structures could not be made
constexpr int kPngUnreadable = 3;  // not a PNG, damaged or truncated
constexpr int kPngTooLarge = 4;    // more than kMaxPngPixels pixels
constexpr int kPngNoMemory = 5;

// Decodes a PNG held in memory (length bytes at source) or, when length is 0,
// read from the open stdio stream (FILE*) that source then is. withAlpha
// non-zero gives 4 bytes per pixel (blue, green, red, alpha; alpha 255 where
// the image has none), else 3 (blue, green, red).
// When *pixels is null, a new array of width x bytes per pixel x height bytes
// (rows not padded) is stored there, which the caller frees with delete[], and
// rowBytes is ignored; otherwise the rows are written into the caller's buffer
// rowBytes apart (the caller's buffer must hold the picture).
// kPngOk with *width and *height set, or a non-zero result; on failure an
// array allocated here is freed and *pixels is left as it came in.
int ReadPng(const void* source, unsigned int length, int withAlpha, unsigned char** pixels, int rowBytes,
            int* width, int* height);
