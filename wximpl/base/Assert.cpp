#include "wximpl/base/Assert.h"

#include <cstdio>
#include <unistd.h>

void OvAssertFail(const char* file, unsigned line) {
  std::fprintf(stderr, "ASSERT ERROR on %s:%d\n", file ? file : "", static_cast<int>(line));
  std::fflush(stderr);
  // _exit skips static destructors and atexit handlers: the process is in an
  // undefined state and must not run more of its own code.
  _exit(-1);
}

int OvAssert(int condition, const char* file, unsigned line, const char*) {
  if (!condition) OvAssertFail(file, line);
  return condition;
}
