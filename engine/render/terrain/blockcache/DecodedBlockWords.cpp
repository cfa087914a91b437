#include "engine/render/terrain/blockcache/DecodedBlockWords.h"

void CDecodedBlockWords::SetDecodeBudget(int budget) {
  heightsLeft.store(budget);
  coloursLeft.store(budget);
  baseBudget.store(budget);
}

void CDecodedBlockWords::Reset() {
  heightsLeft.store(kBaseBudget);
  coloursLeft.store(kBaseBudget);
  baseBudget.store(kBaseBudget);
  resolution.store(100);
  unchanged.store(0);
}

CDecodedBlockWords& DecodedBlockWords() {
  // Made on first use and never destroyed: the update thread may still read
  // it while the process ends.
  static CDecodedBlockWords* words = new CDecodedBlockWords;
  return *words;
}
