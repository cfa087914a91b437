// The border type (loadable kind 7): a decorative frame drawn around every
// frame bitmap of a composite, cut from a border image in which the pieces
// are marked by pixels of the marker colour (the colour of pixel (0, 0)) in
// the first row, in each frame's start and right ruler columns and in its
// bottom ruler row. Several border frames stand side by side in one image;
// a type draws one of them.
//
// Within a frame starting at column d, row 0 from d + 1 holds a marker at the
// top-left corner's last column m1, a second marker right after it when the
// top edge is stretched (any number of adjacent markers), a marker m2 where
// the top-right corner starts and a marker m3 where it ends: column m3 is the
// right ruler. Column d from row 1 marks the left side the same way, down to
// the bottom ruler row; the right ruler column and the bottom ruler row mark
// the right and bottom sides. The marker row and the rulers are never drawn.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/image/ImageLoader.h"
#include "engine/models/types/ResourceType.h"

class CLomixBitmap;

constexpr tLoadableType LOADABLE_BORDER = 7;

// The geometry of one border frame inside the border image.
struct tBorderFrame {
  int32_t start = 0;  // column of the frame's start marker
  int32_t topLeftWidth = 0, topLeftHeight = 0;
  int32_t bottomLeftHeight = 0, bottomLeftWidth = 0;
  int32_t bottomRightWidth = 0, bottomRightHeight = 0;
  int32_t topRightHeight = 0, topRightWidth = 0;
  int32_t topLength = 0, leftLength = 0, bottomLength = 0, rightLength = 0;
  int32_t topStretched = 0, leftStretched = 0, bottomStretched = 0, rightStretched = 0;  // 1 stretched, 0 tiled
};
static_assert(sizeof(tBorderFrame) == 17 * sizeof(int32_t), "seventeen ints");

// The pixels of a border image as the marker analysis reads them: width,
// height and the value at (x, y) for 0 <= x < width, 0 <= y < height (equal
// values are equal colours).
struct tBorderPixels {
  int width = 0;
  int height = 0;
  std::function<uint32_t(int x, int y)> at;
};

// The pixels of a bitmap's own buffer (8-bit pixels by their palette colour).
tBorderPixels BitmapBorderPixels(const CLomixBitmap* bitmap);

// Finds the frames in row 0 (at most 1000) and analyses each. True with the
// frames (possibly none); false, with the engine's error text set, when a
// frame's sides disagree.
// found (when given) receives the number of frames the markers define, also
// when their analysis fails and no record is kept.
bool FindBorderFrames(const tBorderPixels& pixels, std::vector<tBorderFrame>* frames, int* found = nullptr);
// Reads the sizes of the frame starting at frame->start from its markers;
// false, with the engine's error text set, when its sides disagree.
bool AnalyzeBorder(const tBorderPixels& pixels, tBorderFrame* frame);

class CBorderType : public CResourceType {
 public:
  // The frame to draw (-1 when only counting the frames). A border that is
  // ready is loaded and analysed at once.
  CBorderType(const char* folder, const char* name, int frame);
  ~CBorderType() override;

  // Loads the border image from the resolved names (joined with '/') and
  // analyses it: 0; the loader's error (state 0); LOMIX_ERR_LOAD_FAILED when the
  // image has no picture or its frames disagree.
  int Refresh() override;
  // 1 for the requested folder and name and a frame of -1 or this type's.
  int Compare(const char* folder, const char* name, int frame) override;
  // Puts every frame bitmap of the composite inside this type's border and
  // records the border insets. 0; LOMIX_COULD_NOT_LOAD_ANIM; LOMIX_ERR_LOAD_FAILED (with the
  // engine's error text) when the type's frame is not one of those found.
  int Combine(Anim3DType* composite) override;
  // Draws border frame n around the edges of target; 1, or 0 (with the
  // engine's error text) for a frame outside those found or a failed copy.
  int DrawBorder(int n, CLomixBitmap* borderImage, CLomixBitmap* target);

  // The frames the image defines, also when their sides disagree (then no
  // frame is drawn: Frame(n) is null).
  int FrameCount() const { return m_nFrames; }
  const tBorderFrame* Frame(int n) const;
  int DrawnFrame() const { return m_nFrame; }
  CLomixBitmap* BorderImage() const { return m_pBorderImage; }

 private:
  CLomixBitmap* m_pBorderImage = nullptr;  // the loader's first picture
  int m_nFrame;
  CImageLoader m_Loader{1};
  std::vector<tBorderFrame> m_Frames;
  int m_nFrames = 0;
};
