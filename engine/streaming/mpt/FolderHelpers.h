// Folder helpers of the streaming side, used when model packages are
// unpacked and when files are written into folders that may not exist yet,
// and the bounded wait for a thread.
#pragma once

#include "wximpl/base/Win32Types.h"

// 1 when the folder "<folder>/<name>" exists, else 0.
int FindFolderInsideDir(const char* name, const char* folder);

// Deletes the folder with everything in it and the folder itself
// (WxDeleteDirectoryWithFiles with removeSelf). 1 when everything was
// deleted, 0 otherwise (also for a missing folder).
int DeleteDirectoryWithFiles(const char* folder);

// Creates the folders of a file path (mode 0700, parents included): the part
// before the last '\' or, when there is none, before the last '/'. 1 when
// they exist afterwards or the path names no folder, 0 on failure.
int CreateFilePath(const char* path);

// Waits up to seconds x 1000 ms for a thread handle; 1 when the thread
// ended, else 0.
int WaitForThread2(HANDLE thread, int seconds);
