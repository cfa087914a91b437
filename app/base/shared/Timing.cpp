/*
 * Turns the performance counter into milliseconds and tells callers whether the frame has changed
 * since the count they hold. The frequency is kept after its first measurement.
 */
#include "app/base/shared/Timing.h"

#include "app/base/services/AppServices.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/util/Win32Util.h"

double g_Frequency = 0.0;

double OvGetTickCount() {
  if (g_Frequency <= 0.0) {
    LONGLONG frequency = 0;
    QueryPerformanceFrequency(&frequency);
    // The fallback of 1.0 keeps the division below from dividing by zero.
    g_Frequency = frequency > 0 ? static_cast<double>(frequency) : 1.0;
  }
  LONGLONG counter = 0;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter) / g_Frequency * 1000.0;
}

bool OvIsSameRenderFrame(unsigned long& count) {
  IViewServices& view = ViewServices();
  if (!view.HasRenderWindow()) return true;
  const unsigned long frame = view.GetFrameCounter();
  if (frame == count) return true;
  count = frame;
  return false;
}
