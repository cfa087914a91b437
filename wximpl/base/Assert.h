// The one fatal assertion of the system: a violated precondition prints
// "ASSERT ERROR on <file>:<line>" to standard error and ends the process with
// exit code -1 at once, without running static destructors.
#pragma once

[[noreturn]] void OvAssertFail(const char* file, unsigned line);

// Returns the condition when it holds; otherwise ends the process.
int OvAssert(int condition, const char* file, unsigned line, const char* text = nullptr);

#define OV_ASSERT(cond)                           \
  do {                                            \
    if (!(cond)) OvAssertFail(__FILE__, __LINE__); \
  } while (0)

#ifndef ASSERT
#define ASSERT(cond) OV_ASSERT(cond)
#endif
