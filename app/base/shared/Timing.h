// The application's clock and the render window's frame test.
// Threads: the browser's thread only.
#pragma once

// The high-resolution counter's frequency per second, measured when the
// render window is created; 0 until then (OvGetTickCount then measures it).
extern double g_Frequency;

// The high-resolution counter in milliseconds.
double OvGetTickCount();
// True when there is no render window or its frame counter equals count;
// otherwise count takes the frame counter and the result is false.
bool OvIsSameRenderFrame(unsigned long& count);
