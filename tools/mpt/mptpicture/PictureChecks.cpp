/*
 * Searches raw RGB bytes for lines, runs and thin streaks that stand out from their surroundings,
 * and computes uniformity and mean colour. The three searches share one scheme: each walks the
 * region twice, down columns and across rows, through index pairs swapped by a flag, and keeps the
 * single worst find. They hold no state between calls and only read the pixels. A region that does
 * not fit the picture or its buffer yields the default result, whose Holds() is true, so callers
 * check the box first.
 */
#include "tools/mpt/mptpicture/PictureChecks.h"

#include <algorithm>
#include <cstdlib>

namespace mptpicture {

// Computes D for each line of the region, then compares it with the median of its surroundings.
// The line that exceeds its limit by the largest amount wins, not the one with the largest D; on a
// tie the earlier one stays, columns before rows.
tSeam FindSeam(const std::vector<uint8_t>& rgb, int width, int height, int x0, int y0, int x1, int y1,
               double floor) {
  tSeam worst;
  if (x0 < 0 || y0 < 0 || x1 > width || y1 > height || rgb.size() < size_t(width) * size_t(height) * 3) return worst;
  double worstExcess = 0;
  for (const bool column : {true, false}) {
    const int first = column ? x0 : y0, last = column ? x1 : y1;
    const int from = column ? y0 : x0, to = column ? y1 : x1;
    if (to <= from) continue;
    // Indexed by picture coordinate, not by offset in the region. The region's first line keeps 0
    // because its predecessor lies outside.
    std::vector<double> d(size_t(std::max(last, 0)), 0.0);
    for (int a = first + 1; a < last; ++a) {
      double sum = 0;
      for (int b = from; b < to; ++b) {
        const int x = column ? a : b, y = column ? b : a, xp = column ? a - 1 : b, yp = column ? b : a - 1;
        for (int c = 0; c < 3; ++c)
          sum += std::abs(int(rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]) -
                          int(rgb[(size_t(yp) * size_t(width) + size_t(xp)) * 3 + size_t(c)]));
      }
      d[size_t(a)] = sum / (to - from);
    }
    // These bounds keep a - 8 and a + 8 on lines whose D was computed, so the outer lines are
    // never judged and a region under 18 lines finds nothing in that direction.
    for (int a = first + 9; a < last - 8; ++a) {
      std::vector<double> around;
      for (int k = 2; k <= 8; ++k) around.push_back(d[size_t(a - k)]), around.push_back(d[size_t(a + k)]);
      // Of the 14 values this picks the upper of the two middle ones. A median keeps one other
      // strong edge nearby from raising the reference.
      std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
      const double reference = around[around.size() / 2];
      // With reference 1 and floor 1.5 the limit is 4, so a D of 6 gives an excess of 2.
      const double excess = d[size_t(a)] - (kSeamFactor * reference + floor);
      if (excess > worstExcess) worstExcess = excess, worst = tSeam{a, column, d[size_t(a)], reference};
    }
  }
  return worst;
}

// Running sums along each line give the mean over any run by one subtraction, so overlapping runs
// don't read the pixels again.
tSoftSeam FindSoftSeam(const std::vector<uint8_t>& rgb, int width, int height, int x0, int y0, int x1, int y1) {
  tSoftSeam worst;
  if (x0 < 0 || y0 < 0 || x1 > width || y1 > height || rgb.size() < size_t(width) * size_t(height) * 3) return worst;
  double worstExcess = 0;
  for (const bool column : {true, false}) {
    const int first = column ? x0 : y0, last = column ? x1 : y1;
    const int from = column ? y0 : x0, to = column ? y1 : x1;
    const int along = to - from, lines = last - first;
    if (along <= 0 || lines < 2 * kSoftFar + 2) continue;
    // sums[a][k]: the summed channel differences between line first + a and
    // the one before it over the first k pixels along the line.
    std::vector<std::vector<double>> sums(size_t(lines), std::vector<double>(size_t(along) + 1, 0.0));
    for (int a = 1; a < lines; ++a) {
      std::vector<double>& line = sums[size_t(a)];
      for (int b = 0; b < along; ++b) {
        const int x = column ? first + a : from + b, y = column ? from + b : first + a;
        const int xp = column ? x - 1 : x, yp = column ? y : y - 1;
        int step = 0;
        for (int c = 0; c < 3; ++c)
          step += std::abs(int(rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]) -
                           int(rgb[(size_t(yp) * size_t(width) + size_t(xp)) * 3 + size_t(c)]));
        line[size_t(b) + 1] = line[size_t(b)] + step;
      }
    }
    const int run = std::min(kSoftRun, along), stride = std::max(1, run / 2);
    std::vector<double> d(size_t(lines), 0.0);
    // The last start is pulled back so that its run ends at the region's edge: 250 pixels give
    // starts 0, 60, 120 and 130.
    for (int start = 0;; start = std::min(start + stride, along - run)) {
      for (int a = 1; a < lines; ++a)
        d[size_t(a)] = (sums[size_t(a)][size_t(start + run)] - sums[size_t(a)][size_t(start)]) / run;
      for (int a = kSoftFar + 1; a < lines - kSoftFar; ++a) {
        std::vector<double> around;
        for (int k = kSoftNear; k <= kSoftFar; ++k) around.push_back(d[size_t(a - k)]), around.push_back(d[size_t(a + k)]);
        std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
        const double reference = around[around.size() / 2];
        const double excess = d[size_t(a)] - (kSoftFactor * reference + kSoftFloor);
        if (excess > worstExcess)
          worstExcess = excess,
          worst = tSoftSeam{first + a, column, from + start, from + start + run - 1, d[size_t(a)], reference};
      }
      // Ends the loop once a run reaches the edge; start would otherwise stay at along - run
      // forever.
      if (start + run >= along) break;
    }
  }
  return worst;
}

// Extends runs line by line, storing at each crack pixel the length of the longest run that ends
// there. A region under 3 pixels either way has no pixel with two neighbours.
tCrack FindCrack(const std::vector<uint8_t>& rgb, int width, int height, int x0, int y0, int x1, int y1) {
  tCrack longest;
  if (x0 < 0 || y0 < 0 || x1 > width || y1 > height || x1 - x0 < 3 || y1 - y0 < 3 ||
      rgb.size() < size_t(width) * size_t(height) * 3)
    return longest;
  const auto at = [&](int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; };
  // How far the pixel's colour lies outside the range its two neighbours
  // span, summed over the channels: 0 for a pixel between them (a gradient,
  // the edge of a wider band).
  const auto outside = [](const uint8_t* c, const uint8_t* a, const uint8_t* b) {
    int sum = 0;
    for (int k = 0; k < 3; ++k) {
      const int lo = std::min(a[k], b[k]), hi = std::max(a[k], b[k]);
      // Between neighbours of 100 and 110, a value of 90 adds 10 and 105 adds nothing.
      sum += std::max({0, lo - int(c[k]), int(c[k]) - hi});
    }
    return sum;
  };
  const int w = x1 - x0, h = y1 - y0;
  for (const bool down : {true, false}) {
    // The crack pixels of the region, then the run ending at each, line by
    // line along the direction: one pass, linear in the region's size.
    std::vector<int> run(size_t(w) * size_t(h), 0);
    const int lines = down ? h : w, across = down ? w : h;
    for (int i = 0; i < lines; ++i) {
      for (int j = 1; j + 1 < across; ++j) {
        const int x = x0 + (down ? j : i), y = y0 + (down ? i : j);
        const uint8_t* c = at(x, y);
        const uint8_t* before = down ? at(x - 1, y) : at(x, y - 1);
        const uint8_t* after = down ? at(x + 1, y) : at(x, y + 1);
        if (outside(c, before, after) <= kCrackContrast) continue;
        // The run goes on from a crack pixel of the line before, or of the
        // one before that (a dotted crack skips single pixels), of nearly
        // the same colour: what shows through a crack is the one colour
        // behind the surface, where a thin streak of the ground (ice, a
        // river) changes colour along its length.
        int previous = 0;
        // Both lines looked back at are already complete, so their run lengths are final.
        for (int back = 1; back <= 2 && i - back >= 0; ++back)
          for (int k = -1; k <= 1; ++k) {
            const int jj = j + k, ii = i - back;
            if (jj < 0 || jj >= across) continue;
            const size_t p = down ? size_t(ii) * size_t(w) + size_t(jj) : size_t(jj) * size_t(w) + size_t(ii);
            if (run[p] == 0) continue;
            const uint8_t* q = down ? at(x0 + jj, y0 + ii) : at(x0 + ii, y0 + jj);
            // Compared with the preceding crack pixel, not the run's first, so small colour
            // changes can add up along a run.
            if (std::abs(int(c[0]) - q[0]) + std::abs(int(c[1]) - q[1]) + std::abs(int(c[2]) - q[2]) > kCrackColourStep)
              continue;
            previous = std::max(previous, run[p]);
          }
        const size_t here = down ? size_t(i) * size_t(w) + size_t(j) : size_t(j) * size_t(w) + size_t(i);
        // Counts crack pixels, not lines: a skipped line adds nothing.
        run[here] = previous + 1;
        if (run[here] > longest.length) {
          longest.length = run[here];
          longest.down = down;
          longest.x = down ? x : x - run[here] + 1;
          longest.y = down ? y - run[here] + 1 : y;
        }
      }
    }
  }
  return longest;
}

// Stops at the first differing pixel; an empty buffer or a single pixel counts as uniform.
bool IsUniform(const std::vector<uint8_t>& rgb) {
  for (size_t i = 3; i + 2 < rgb.size(); i += 3)
    if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) return false;
  return true;
}

// Unlike the searches, this clips the region instead of refusing it. On false, mean is left
// unwritten.
bool MeanColour(const std::vector<uint8_t>& rgb, int width, int height, int x0, int y0, int x1, int y1,
                double mean[3]) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width), y1 = std::min(y1, height);
  if (x1 <= x0 || y1 <= y0 || rgb.size() < size_t(width) * size_t(height) * 3) return false;
  double sum[3] = {0, 0, 0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
  // Multiplied as doubles, since the pixel count of a large region could overflow an int.
  const double n = double(x1 - x0) * double(y1 - y0);
  for (int c = 0; c < 3; ++c) mean[c] = sum[c] / n;
  return true;
}

}  // namespace mptpicture
