// Encoding of PNG pictures over libpng: 8-bit RGB or RGBA rows, top first, written to
// a file. The host saves its frames with it and the tools their pictures.
// Threads: any thread; each call uses its own library structures.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels of three bytes (red, green, blue), rows top
// first and not padded, to path as a PNG. false and a message in *error when
// the size is not positive or the file cannot be written.
bool SavePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error);
// The same with four bytes a pixel (red, green, blue, alpha; not
// premultiplied).
bool SavePngRgba(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error);
