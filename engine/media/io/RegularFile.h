// Opening a file that outside input names (a project's model, picture or
// video path) for reading. Only a regular file is opened, and it is opened
// without blocking first: a pipe named as a model would make a plain fopen
// wait for a writer for ever, and a device could stall the reader; either is
// refused with a log line naming it.
// Threads: any.
#pragma once

#include <cstdio>

// A stream ("rb") over path when it is a regular file that can be opened;
// null otherwise (errno tells why; EINVAL for a file that is not regular).
FILE* OpenRegularFile(const char* path);
