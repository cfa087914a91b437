/*
 * Cuts a border image into corners and edge pieces and draws them around every bitmap of a
 * composite. The cuts are marked in the image itself by pixels of one marker colour, along the top
 * row and the left column of a frame and along the column and row that close it. Refresh loads the
 * image and has FindBorderFrames locate the frames in row 0, each measured by AnalyzeBorder with
 * four ScanSide passes. Combine later reads the measured frame and the loaded image, so a
 * successful Refresh must come first; it enlarges each bitmap, draws the border and puts the old
 * picture in the middle.
 */
#include "engine/models/types/BorderType.h"

#include <algorithm>
#include <cstring>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FrameType.h"

namespace {

// The source file and lines the error texts name.
constexpr const char* kSourceName = "Engine/Lomix/BorderType";
constexpr int kLineSidesDisagree = 265;
constexpr int kLineFrameOutOfRange = 276;
constexpr int kLineStretchFailed = 362;
constexpr int kLineTileAlongXFailed = 379;
constexpr int kLineTileAlongYFailed = 397;

constexpr int kMaxFrames = 1000;

// The markers of one side read along a row or a column from an origin (the
// frame's start column or row 0): the first corner ends at the first
// marker, the edge runs (stretch markers included) to the marker that starts
// the second corner, which ends before the next marker. A scan that reaches
// the image's edge keeps what it found so far.
struct tSide {
  int first = 0;      // the first corner's extent
  int stretched = 0;  // 1 when a marker follows the first one directly
  int length = 0;     // the edge piece's extent
  int second = 0;     // the second corner's extent
  int end = -1;       // the closing marker's place; -1 when not reached
};

// With origin 0 and markers at 0, 4, 10 and 14, the first corner is 4, the edge 10 - 4 - 1 = 5,
// the second corner 14 - 10 = 4 and the end 14. The pieces themselves lie at 1 to 4, 5 to 9 and 10
// to 13, so the origin plus the three extents plus 1 is the closing marker.
tSide ScanSide(int origin, int limit, const std::function<bool(int)>& marker) {
  tSide side;
  auto next = [&](int from) {
    int at = std::max(from, 0);
    while (at < limit && !marker(at)) ++at;
    return at;
  };
  const int m1 = next(origin + 1);
  if (m1 >= limit) return side;
  side.first = m1 - origin;
  int after = m1 + 1;
  // Markers at 4, 5 and 6 set the stretch flag and are skipped as a run, so that the next one
  // found is the start of the second corner. The edge length is still counted from the marker at
  // 4.
  if (after < limit && marker(after)) {
    side.stretched = 1;
    while (after < limit && marker(after)) ++after;
  }
  const int m2 = next(after);
  // Leaving here keeps end at -1, which tells FindBorderFrames that the frame is not closed.
  if (m2 >= limit) return side;
  side.length = m2 - m1 - 1;
  const int m3 = next(m2 + 1);
  if (m3 >= limit) return side;
  side.second = m3 - m2;
  side.end = m3;
  return side;
}

void SidesDisagree() {
  SetLomixD3DErrorFormat(LOMIX_ERR_LOAD_FAILED, kSourceName, kLineSidesDisagree, "Error in label's frame");
}

// Copies or stretches an edge piece onto its place along the target's edge:
// a stretched piece is scaled once over the whole place, another is tiled
// unscaled along y when the place is as wide as the piece, else along x,
// the last tile cut to what remains. A piece or a place of no extent draws
// nothing. 1, or 0 when a copy fails.
int DrawSegment(CLomixBitmap* target, int x, int y, int w, int h, CLomixBitmap* source, int sx, int sy, int sw,
                int sh, bool stretched) {
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return 1;
  if (stretched) {
    if (SysLomixStretchBlt(target, x, y, w, h, source, sx, sy, sw, sh, 0)) return 1;
    SetLomixD3DErrorFormat(LOMIX_ERR_LOAD_FAILED, kSourceName, kLineStretchFailed, "BitBlt failed");
    return 0;
  }
  // A place 25 high with a piece 10 high takes tiles of 10, 10 and 5. A top or bottom edge just as
  // wide as its piece also comes here and is done in one copy, since its height equals the
  // piece's.
  if (w == sw) {
    for (int k = 0; k < h; k += sh)
      if (!SysLomixBitBlt(target, x, y + k, w, std::min(sh, h - k), source, sx, sy, 0)) {
        SetLomixD3DErrorFormat(LOMIX_ERR_LOAD_FAILED, kSourceName, kLineTileAlongYFailed, "BitBlt failed");
        return 0;
      }
    return 1;
  }
  for (int k = 0; k < w; k += sw)
    if (!SysLomixBitBlt(target, x + k, y, std::min(sw, w - k), h, source, sx, sy, 0)) {
      SetLomixD3DErrorFormat(LOMIX_ERR_LOAD_FAILED, kSourceName, kLineTileAlongXFailed, "BitBlt failed");
      return 0;
    }
  return 1;
}

// An unscaled corner; one of no extent draws nothing.
bool Corner(CLomixBitmap* target, int x, int y, int w, int h, CLomixBitmap* source, int sx, int sy) {
  return w <= 0 || h <= 0 || SysLomixBitBlt(target, x, y, w, h, source, sx, sy, 0) != 0;
}

}  // namespace

// The returned reader keeps the bitmap's pointer, so the bitmap must outlive it. It does no range
// check of its own: callers keep x and y inside width and height.
tBorderPixels BitmapBorderPixels(const CLomixBitmap* bitmap) {
  tBorderPixels pixels;
  if (bitmap == nullptr || bitmap->m_data == nullptr || bitmap->m_pitch <= 0) return pixels;
  const int bytes = bitmap->m_bpp / 8;
  // These tests make sure that every pixel inside width and height lies within the data, which the
  // reader relies on. The products are taken in 64 bits because they could overflow an int.
  if (bytes < 1 || bytes > 4 || int64_t{bytes} * bitmap->m_width > bitmap->m_pitch ||
      int64_t{bitmap->m_pitch} * bitmap->m_height > bitmap->m_dataSize)
    return pixels;
  pixels.width = bitmap->m_width;
  pixels.height = bitmap->m_height;
  pixels.at = [bitmap, bytes](int x, int y) -> uint32_t {
    const unsigned char* p = bitmap->m_data + size_t(y) * size_t(bitmap->m_pitch) + size_t(x) * size_t(bytes);
    if (bytes == 1) {
      // Palette pixels are compared by colour, not by index, so two entries of the same colour
      // both count as markers.
      const unsigned char* entry = bitmap->PaletteEntry(*p);
      return entry ? uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16 : 0;
    }
    // The top bit is masked off, so 16-bit pixels that differ only there are the same colour.
    if (bytes == 2) return (uint32_t(p[0]) | uint32_t(p[1]) << 8) & 0x7FFF;
    // The fourth byte of a 32-bit pixel plays no part in the comparison.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  };
  return pixels;
}

// Takes only the start column from the frame passed in and resets the rest. The four sides are
// measured independently, and the frame is accepted only when opposite sides agree.
bool AnalyzeBorder(const tBorderPixels& pixels, tBorderFrame* frame) {
  const int start = frame->start;
  *frame = tBorderFrame{};
  frame->start = start;
  const int w = pixels.width, h = pixels.height;
  if (start < 0 || start >= w || h <= 0) {
    SidesDisagree();
    return false;
  }
  // The pixel at the frame's own top left sets the marker colour, so frames of one image may use
  // different ones.
  const uint32_t marker = pixels.at(start, 0);
  auto inRow = [&](int row) {
    return [&, row](int x) { return row >= 0 && row < h && pixels.at(x, row) == marker; };
  };
  auto inColumn = [&](int column) {
    return [&, column](int y) { return column >= 0 && column < w && pixels.at(column, y) == marker; };
  };

  const tSide top = ScanSide(start, w, inRow(0));
  frame->topLeftWidth = top.first;
  frame->topStretched = top.stretched;
  frame->topLength = top.length;
  frame->topRightWidth = top.second;

  const tSide left = ScanSide(0, h, inColumn(start));
  frame->topLeftHeight = left.first;
  frame->leftStretched = left.stretched;
  frame->leftLength = left.length;
  frame->bottomLeftHeight = left.second;

  // This is the column of the top side's closing marker, where the right side's markers stand:
  // start 0 with extents 4, 5 and 4 gives column 14. The sum is made in 64 bits so that it can be
  // compared with the width before it is narrowed.
  const int64_t ruler = int64_t{start} + frame->topLeftWidth + frame->topLength + frame->topRightWidth + 1;
  const tSide right = ruler < w ? ScanSide(0, h, inColumn(int(ruler))) : tSide{};
  frame->topRightHeight = right.first;
  frame->rightStretched = right.stretched;
  frame->rightLength = right.length;
  frame->bottomRightHeight = right.second;

  const int64_t bottomRow = int64_t{frame->topLeftHeight} + frame->leftLength + frame->bottomLeftHeight + 1;
  // The bottom markers stand in the row that closes the left side. When that row is outside the
  // image the side stays all zero, and the comparison below fails unless the top's extents are
  // zero too.
  const tSide bottom = bottomRow < h ? ScanSide(start, w, inRow(int(bottomRow))) : tSide{};
  frame->bottomLeftWidth = bottom.first;
  frame->bottomStretched = bottom.stretched;
  frame->bottomLength = bottom.length;
  frame->bottomRightWidth = bottom.second;

  // DrawBorder and Combine rely on these equalities, since they take one side's extent for the
  // opposite side as well. The stretch flags are not compared: a top edge may be stretched while
  // the bottom one is tiled.
  const bool agree = frame->topLeftWidth == frame->bottomLeftWidth && frame->topLeftHeight == frame->topRightHeight &&
                     frame->bottomLeftHeight == frame->bottomRightHeight &&
                     frame->topRightWidth == frame->bottomRightWidth && frame->topLength == frame->bottomLength &&
                     frame->leftLength == frame->rightLength;
  if (!agree) SidesDisagree();
  return agree;
}

bool FindBorderFrames(const tBorderPixels& pixels, std::vector<tBorderFrame>* frames, int* found) {
  frames->clear();
  if (found) *found = 0;
  const int w = pixels.width;
  if (w <= 0 || pixels.height <= 0) return true;
  // The search takes its marker colour from the image's first pixel, so the first frame starts at
  // column 0.
  const uint32_t marker = pixels.at(0, 0);
  auto isMarker = [&](int x) { return pixels.at(x, 0) == marker; };
  std::vector<int> starts;
  int position = 0;
  while (static_cast<int>(starts.size()) < kMaxFrames) {
    const tSide top = ScanSide(position, w, isMarker);
    // A frame counts only if a column follows its closing marker: with that marker at 14, the
    // image must be at least 16 wide.
    if (top.end < 0 || top.end + 1 >= w) break;
    starts.push_back(position);
    // Columns between two frames are skipped up to the next marker: a frame closed at 14 and a
    // marker at 20 make the next start 20.
    int next = top.end + 1;
    while (next < w && !isMarker(next)) ++next;
    if (next >= w) break;
    position = next;
  }
  // The count is given before the frames are measured, so it stays set even when one of them fails
  // and the list comes back empty.
  if (found) *found = static_cast<int>(starts.size());
  for (int start : starts) {
    tBorderFrame frame;
    frame.start = start;
    if (!AnalyzeBorder(pixels, &frame)) {
      frames->clear();
      return false;
    }
    frames->push_back(frame);
  }
  return true;
}

CBorderType::CBorderType(const char* folder, const char* name, int frame)
    : CResourceType(folder, name, LOADABLE_BORDER), m_nFrame(frame) {
  // When the base class has already left the state ready, the image is read at once; otherwise the
  // frames stay empty until Refresh is called.
  if (GetLoadState() == LOAD_STATE_READY) Refresh();
}

CBorderType::~CBorderType() = default;

// The pointer leads into m_Frames and is valid only until the next Refresh. The range is checked
// against the measured frames, not against m_nFrames.
const tBorderFrame* CBorderType::Frame(int n) const {
  return n >= 0 && n < static_cast<int>(m_Frames.size()) ? &m_Frames[size_t(n)] : nullptr;
}

int CBorderType::Refresh() {
  // Everything from the last load is dropped before the loader opens the file again, so a failure
  // cannot leave frames that belong to an earlier image.
  m_pBorderImage = nullptr;
  m_Frames.clear();
  m_nFrames = 0;
  const std::string path = JoinResourcePath(GetFolder(), GetFileName());
  if (const int opened = m_Loader.Open(path.c_str()); opened != 0) {
    SetLoadState(LOAD_STATE_NOTHING);
    return opened;
  }
  // The state depends on the opening alone: if the analysis fails later, the border stays ready
  // without frames, and Combine reports the error.
  SetLoadState(LOAD_STATE_READY);
  m_pBorderImage = m_Loader.NextImage();
  // A file that opens but yields no picture has no frames to analyse.
  if (m_pBorderImage == nullptr) {
    SetLomixD3DErrorFormat(LOMIX_ERR_LOAD_FAILED, kSourceName, kLineSidesDisagree, "Error in label's frame");
    return LOMIX_ERR_LOAD_FAILED;
  }
  return FindBorderFrames(BitmapBorderPixels(m_pBorderImage), &m_Frames, &m_nFrames) ? 0 : LOMIX_ERR_LOAD_FAILED;
}

int CBorderType::Compare(const char* folder, const char* name, int frame) {
  // Frame -1 matches a border of any frame number.
  return CLomixLoadable::Compare(folder, name) && (frame == -1 || frame == m_nFrame);
}

int CBorderType::DrawBorder(int n, CLomixBitmap* borderImage, CLomixBitmap* target) {
  const tBorderFrame* frame = Frame(n);
  if (frame == nullptr) {
    SetLomixD3DErrorFormat(LOMIX_ERR_LOAD_FAILED, kSourceName, kLineFrameOutOfRange, "Number of frame not in set range");
    return 0;
  }
  if (borderImage == nullptr || target == nullptr) return 0;
  const tBorderFrame& r = *frame;
  // The pieces start one column right of the start and at row 1, because column start and row 0
  // hold markers.
  const int W = target->m_width, H = target->m_height, x0 = r.start + 1;
  const bool corners =
      Corner(target, 0, 0, r.topLeftWidth, r.topLeftHeight, borderImage, x0, 1) &&
      Corner(target, W - r.topRightWidth, 0, r.topRightWidth, r.topRightHeight, borderImage,
             x0 + r.topLeftWidth + r.topLength, 1) &&
      Corner(target, 0, H - r.bottomLeftHeight, r.bottomLeftWidth, r.bottomLeftHeight, borderImage, x0,
             r.topLeftHeight + 1 + r.leftLength) &&
      Corner(target, W - r.bottomRightWidth, H - r.bottomRightHeight, r.bottomRightWidth, r.bottomRightHeight,
             borderImage, x0 + r.bottomLeftWidth + r.bottomLength, r.topRightHeight + 1 + r.rightLength);
  if (!corners) return 0;
  // A target 50 wide with corners 4 wide leaves 50 - 4 - 4 = 42 for the top edge; an unstretched
  // piece of 5 fills it with eight whole tiles and one cut to 2. A target too small for its
  // corners gives a negative extent, for which DrawSegment draws nothing.
  return DrawSegment(target, r.topLeftWidth, 0, W - r.topLeftWidth - r.topRightWidth, r.topLeftHeight, borderImage,
                     x0 + r.topLeftWidth, 1, r.topLength, r.topLeftHeight, r.topStretched != 0) &&
         DrawSegment(target, 0, r.topLeftHeight, r.topLeftWidth, H - r.topLeftHeight - r.bottomLeftHeight,
                     borderImage, x0, r.topLeftHeight + 1, r.topLeftWidth, r.leftLength, r.leftStretched != 0) &&
         DrawSegment(target, r.bottomLeftWidth, H - r.bottomLeftHeight, W - r.bottomLeftWidth - r.bottomRightWidth,
                     r.bottomLeftHeight, borderImage, x0 + r.bottomLeftWidth, r.topLeftHeight + 1 + r.leftLength,
                     r.bottomLength, r.bottomLeftHeight, r.bottomStretched != 0) &&
         DrawSegment(target, W - r.topRightWidth, r.topRightHeight, r.topRightWidth,
                     H - r.topRightHeight - r.bottomRightHeight, borderImage, x0 + r.topLeftWidth + r.topLength,
                     r.topRightHeight + 1, r.topRightWidth, r.rightLength, r.rightStretched != 0);
}

// Works only on bitmaps already in the composite: with none, it returns 0 and sets no margins, so
// the border must follow the member that adds the frames.
int CBorderType::Combine(Anim3DType* composite) {
  // The frame is checked before any of its sizes is read.
  const tBorderFrame* frame = Frame(m_nFrame);
  if (frame == nullptr || m_pBorderImage == nullptr) {
    return SetLomixD3DErrorFormat(LOMIX_ERR_LOAD_FAILED, kSourceName, kLineFrameOutOfRange,
                                  "Number of frame not in set range");
  }
  const tBorderFrame& r = *frame;
  for (int i = 0; i < composite->GetBitmapCount(); ++i) {
    CLomixBitmap* old = composite->GetBitmap(i);
    // A 100 x 20 picture with corners of 4 on all sides becomes 108 x 28. The right and bottom
    // corners need no separate sizes, as AnalyzeBorder has made sure that opposite sides agree.
    auto* framed = new CLomixBitmap(old->m_width + r.topLeftWidth + r.topRightWidth,
                                    old->m_height + r.topLeftHeight + r.bottomLeftHeight, old->m_bpp);
    if (!framed->CreateSurface()) {
      // The composite still owns the old bitmap at this point; frames handled before this one keep
      // their border.
      delete framed;
      return LOMIX_COULD_NOT_LOAD_ANIM;
    }
    DrawBorder(m_nFrame, m_pBorderImage, framed);
    composite->ReplaceBitmap(i, framed);
    composite->SetBorderInsets(r.topLeftWidth, r.topLeftHeight, r.topRightWidth, r.bottomLeftHeight);
    // The old picture is copied in by its top left corner's extents, which puts it exactly inside
    // the border.
    SysLomixBitBlt(framed, r.topLeftWidth, r.topLeftHeight, old->m_width, old->m_height, old, 0, 0, 0);
    // ReplaceBitmap has handed the old bitmap back, so it is freed here, and only after its pixels
    // have been copied.
    delete old;
  }
  return 0;
}
