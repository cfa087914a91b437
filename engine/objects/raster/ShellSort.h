// The rasteriser's sort: a Shell sort with the gaps 1, 4, 13, 40, ... (each
// three times the previous plus one), from the largest gap below the number
// of items down to 1. Not stable; the order of equal items follows the gaps.
#pragma once

namespace raster {

template <class T, class Less>
void ShellSort(T* items, int n, Less less) {
  int gap = 1;
  while (3 * gap + 1 < n) gap = 3 * gap + 1;
  for (; gap > 0; gap /= 3) {
    for (int i = gap; i < n; ++i) {
      T item = items[i];
      int j = i;
      for (; j >= gap && less(item, items[j - gap]); j -= gap) items[j] = items[j - gap];
      items[j] = item;
    }
  }
}

}  // namespace raster
