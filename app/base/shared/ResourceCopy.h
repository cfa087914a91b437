// Copying a resource file that a saved project refers to (a texture, a
// video, a telemetry file) into the folder the project keeps its resources
// in: the file, named as the record names it, goes to the folder under its
// own file name, over whatever is there.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

struct tResourceCopy {
  // The file as named, made absolute (a ".\\" name lies in the project's
  // folder), and folder followed by its file name.
  CString source;
  CString destination;
  // The source exists (its status can be read).
  bool exists = false;
};

// The copy of name into folder (folder ends in its separator).
tResourceCopy OvResourceCopyOf(const char* name, const char* folder);

// Copies the source, a regular file, over the destination; true when it is
// copied, or when the destination is the source itself (saving into the
// folder the file already lies in). On failure the process's last error is
// set to a failure, for OvDisplayLastError.
bool OvCopyResourceFile(const tResourceCopy& copy);
