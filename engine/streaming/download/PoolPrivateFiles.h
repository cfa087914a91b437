// Files of the download pool too large for the URL disk cache (a model
// package, a model, a picture): downloaded instead into this process's
// folder "download-<process id>" in the private temporary folder (mode
// 0700), each under a name of its own that keeps the file's name and
// extension. They take room outside the cache's limit, so the folder goes
// when the pool stops (a terrain closes, the engine ends), and the folders
// of processes that ended without that go at the next start (the package
// unpacker's sweep).
//
// Threads: PoolPrivateFilePath on any download thread; the others on the
// browser's thread.
#pragma once

#include <string>

// A new, empty file for file (the request's file name) in the folder, made
// with it when missing; its path, or empty when none can be made.
std::string PoolPrivateFilePath(const char* file);
// Removes this process's folder with its files.
void RemovePoolPrivateFolder();
// Whether name, an entry of the private temporary folder, is the folder of
// a process that no longer runs.
bool IsEndedPoolPrivateFolder(const std::string& name);
