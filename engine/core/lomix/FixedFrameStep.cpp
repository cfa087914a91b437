/*
 * Parses a frame step from text; the process-wide answer is computed once and then kept.
 */
#include "engine/core/lomix/FixedFrameStep.h"

#include <cstdlib>

double FixedFrameSecondsFor(const char* seconds) {
  if (seconds == nullptr || *seconds == 0) return 0;
  char* end = nullptr;
  const double step = std::strtod(seconds, &end);
  // The negated test also rejects NaN.
  if (*end != 0 || !(step >= kMinFrameSeconds && step <= kMaxFrameSeconds)) return 0;
  return step;
}

double ProcessFixedFrameSeconds() {
  static const double step = FixedFrameSecondsFor(std::getenv(kFrameSecondsVariable));
  return step;
}
