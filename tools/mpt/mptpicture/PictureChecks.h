// Checks of drawn pictures that look for what the eye finds at once: a line
// (a column or a row) that differs from its neighbour much more than the
// lines around it do, as a seam between blocks or a border between the
// segments of the sky does; a picture of one colour; the mean colour of a
// region.
//
// Seams:
// For every column x of a region, D(x) is the mean over the region's rows
// of the summed channel differences between columns x and x - 1; its
// reference is the median of D over the columns 2 to 8 away on both sides.
// Rule: D(x) <= kSeamFactor reference + kSeamFloor for every column, and
// alike for rows.
//
// Soft seams:
// A border between blocks drawn from textures that do not join (two levels
// of detail side by side, say) can be a step spread over a few columns, and
// down only part of the picture: the means over the whole region dilute it,
// and its own width raises the reference of the rule above. Here the means
// are taken over runs of kSoftRun rows (half-overlapping; the region's
// height when it is shorter), and a column's reference is the median of the
// columns kSoftNear to kSoftFar away on both sides, beyond the seam's own
// width. Rule: D(x) <= kSoftFactor reference + kSoftFloor over every run,
// and alike for rows. The factor is high: a natural edge that runs straight
// for a while (a coast) stands among other edges, a seam in smooth terrain
// does not.
//
// Cracks:
// A crack between two boxes of the drawn surface is a thin line, often
// dotted and slanted, through which the background shows: too short in each
// column for the column means above to see it. A pixel is a crack pixel
// when its colour lies outside the range of its two neighbours across the
// line by more than kCrackContrast (summed over the channels), darker or
// lighter than both; a crack is a run of at least kCrackRun such
// pixels along the line, each within one pixel sideways of the last and at
// most one line after it (a dotted crack skips pixels), and within
// kCrackColourStep of its colour (summed over the channels): the background
// behind a crack is one colour.
#pragma once

#include <cstdint>
#include <vector>

namespace mptpicture {

constexpr double kSeamFactor = 2.5, kSeamFloor = 1.5;

// The line that breaks the rule most: its place, D and its reference; at -1
// when none does.
struct tSeam {
  int at = -1;
  bool column = true;
  double d = 0, reference = 0;
  bool Holds() const { return at < 0; }
};

// rgb: width x height pixels of red, green, blue bytes, rows top first; the
// region [x0, x1) x [y0, y1). A smooth gradient of 8-bit colour steps by one
// level per channel from one line to the next: over one, the floor is 3.5.
tSeam FindSeam(const std::vector<uint8_t>& rgb, int width, int height, int x0, int y0, int x1, int y1,
               double floor = kSeamFloor);

constexpr int kSoftRun = 120, kSoftNear = 4, kSoftFar = 12;
constexpr double kSoftFactor = 8, kSoftFloor = 5;

// The line and run that break the soft-seam rule most, the run's first
// and last pixel along the line in from and to; at -1 when none does.
struct tSoftSeam {
  int at = -1;
  bool column = true;
  int from = 0, to = 0;
  double d = 0, reference = 0;
  bool Holds() const { return at < 0; }
};
tSoftSeam FindSoftSeam(const std::vector<uint8_t>& rgb, int width, int height, int x0, int y0, int x1, int y1);

constexpr int kCrackContrast = 40, kCrackRun = 8, kCrackColourStep = 24;

// The longest run of crack pixels in the region, along columns (a line
// running down the picture) or rows; length 0 when there is none.
struct tCrack {
  int x = -1, y = -1;  // where the run starts
  bool down = true;    // along columns (true) or rows
  int length = 0;
  bool Holds() const { return length < kCrackRun; }
};
tCrack FindCrack(const std::vector<uint8_t>& rgb, int width, int height, int x0, int y0, int x1, int y1);

// True when every pixel of the picture has the first one's colour.
bool IsUniform(const std::vector<uint8_t>& rgb);

// The mean red, green and blue of the region [x0, x1) x [y0, y1), clipped
// to the picture; false when nothing of it is left.
bool MeanColour(const std::vector<uint8_t>& rgb, int width, int height, int x0, int y0, int x1, int y1,
                double mean[3]);

}  // namespace mptpicture
