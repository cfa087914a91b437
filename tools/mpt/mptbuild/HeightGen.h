// A synthetic height grid for demonstrations and tests: smooth hills made of
// a few overlapping waves and round mountains, from 0 to a highest height,
// the same for the same size and seed.
#pragma once

#include <cstdint>

#include "tools/mpt/cli/ImageIO.h"

namespace mpt {

CHeightGrid MakeSyntheticHeights(int width, int height, int highest, uint32_t seed);

}  // namespace mpt
