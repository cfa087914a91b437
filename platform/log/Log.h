// The one logging function of the system: every message goes to standard
// error through it, one line at a time. Never pass a secret to it.
#pragma once

#if defined(__GNUC__)
#define ORV_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ORV_PRINTF(f, a)
#endif

void OrvLog(const char* format, ...) ORV_PRINTF(1, 2);
