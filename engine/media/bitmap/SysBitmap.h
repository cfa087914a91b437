// The engine's bitmap surfaces over the GUI toolkit: a CLomixBitmap gets a
// toolkit bitmap selected into a toolkit memory drawing context, pixels
// move between its own buffer and that surface, and rectangles are filled
// and blocks copied on the surface.
//
// Colours are the callers' 0x00BBGGRR values (red in the low byte, as
// RGB() builds them); own pixels are as CLomixBitmap describes them (24-bit
// blue, green, red bytes; 16-bit 5-5-5 with red on top; palette entries
// blue, green, red, unused). A colour a caller builds as red shows red and
// reads back as written.
// Without the toolkit's GUI no surface can be made: SysCreateDIB gives 0
// and the functions that need a surface do nothing.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

class CLomixBitmap;

// The largest own buffer in bytes, as the toolkit surfaces allow.
constexpr int64_t kMaxBitmapBytes = int64_t{1} << 31;

// Makes the surface and the own buffer (pitch: the smallest multiple of 4
// that holds a row), zeroed unless cleared is false; 1, or 0 for a width or
// height <= 0, a buffer above 2^31 bytes, or no surface.
int SysCreateDIB(CLomixBitmap* bitmap, bool cleared = true);
// Frees the surface, the context and the own buffer. Safe on a bitmap
// without a surface.
void SysDeleteDIB(CLomixBitmap* bitmap);
// Makes a new surface from the own buffer (8, 16 or 24 bits; 8-bit pixels
// without a palette show black).
void SysLomixBmpUpload(CLomixBitmap* bitmap);
// Copies the surface's pixels into the own buffer (16 or 24 bits).
// Both do nothing when the bitmap's public fields no longer describe the
// buffer SysCreateDIB allocated (another buffer or size, or a depth or pitch
// whose rows would run past it).
void SysLomixBmpDownload(CLomixBitmap* bitmap);
// Fills a rectangle with a solid brush of the colour (the current pen draws
// its outline); afterwards the context has no pen and no brush. 1.
int SysLomixFillRect(CLomixBitmap* bitmap, int x, int y, int width, int height,
                     unsigned long colour);
// The colour of a surface pixel (0 without a surface).
unsigned long SysLomixGetPixel(CLomixBitmap* bitmap, int x, int y);
// Copies a block from src's surface to dst's; rop is ignored. 1 on success.
// Without a GUI (neither bitmap has a surface) the own buffers are copied
// instead, converted to dst's depth (16 or 24; src 8, 16 or 24) and clipped
// to both bitmaps; 0 for buffers that cannot be copied so.
int SysLomixBitBlt(CLomixBitmap* dst, unsigned long x, unsigned long y, unsigned long width,
                   unsigned long height, CLomixBitmap* src, unsigned long srcX,
                   unsigned long srcY, unsigned long rop);
// Scales the source rectangle (sw x sh at srcX, srcY) onto the target
// rectangle (w x h at x, y) of dst's surface, each target pixel taking the
// nearest source pixel at or before its place, so a stretched single pixel
// repeats exactly; rop is ignored. 1 on success (also when the target
// rectangle lies wholly off the surface), 0 without both surfaces, for an
// empty source rectangle or one reaching outside the source.
int SysLomixStretchBlt(CLomixBitmap* dst, unsigned long x, unsigned long y, unsigned long width,
                       unsigned long height, CLomixBitmap* src, unsigned long srcX,
                       unsigned long srcY, unsigned long srcWidth, unsigned long srcHeight,
                       unsigned long rop);
