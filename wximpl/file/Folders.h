// The per-user folders of the product ("Orvandel" inside the user's
// temporary, preferences and caches folders, with "data" inside the caches
// folder for the disk caches), the resources folder, and folder creation,
// existence tests and recursive deletion.
//
// The Get...Path functions write a folder path with a trailing slash into the
// caller's buffer of `size` characters and return its length, or 0 on
// failure. The Get...PathX functions write the path without the slash into a
// buffer of FOLDER_PATH_SIZE characters and return it, or null.
//
// Every per-user folder is created with mode 0700 and must be a folder owned
// by the user and not writable by group or others; the temporary folders must
// also not be symbolic links. The temporary and caches folders fall back to
// "/tmp/Orvandel-<login name>" under the same checks; the preferences and
// resources folders have no fallback.
#pragma once

#include <string>

#define ORVANDEL_PRODUCT_FOLDER "Orvandel"
#define FOLDER_PATH_SIZE 1024

// Creates path (not its parents) with mode 0700 unless it is a folder
// already, then writes path + "/" into out and returns that length. 0 when
// path is null or empty, size is not greater than the length + 1, or the
// folder cannot be created.
int KosherPath(const char* path, unsigned long size, char* out);

char* GetTempPathX(char* out);
char* GetPrefsPathX(char* out);
char* GetCachePathX(char* out);
char* GetOrvandelPathX(char* out);

// The login name of the current user ("uid<number>" when the user has no
// entry) and that user's home folder (null when unknown). The texts stay
// valid until the next call on the same thread.
const char* posix_get_user_name();
const char* posix_get_home_dir();
// Writes the fallback folder path "/tmp/Orvandel-<login name>" into out
// (FOLDER_PATH_SIZE characters) and returns out.
char* posix_tmp_path(char* out);
// Replaces "/tmp" as the place of the fallback folder; null restores it.
// For tests.
void SetPosixTempRoot(const char* root);

int GetPosixTempPath(unsigned long size, char* out);
int GetTempPath(unsigned long size, char* out);
int GetPrefsPath(unsigned long size, char* out);
int GetCachePath(unsigned long size, char* out);
int GetCacheDataPath(unsigned long size, char* out);
int GetOrvandelPath(unsigned long size, char* out);

// The place of the resource folder, GetOrvandelPath() + "res" (no trailing
// slash); empty when the resources folder is unknown. Whether "res" exists is
// the caller's test (InitResource).
std::string ResourceFolderPath();

// The resource folder in use, where the string table "strings.xml" and the
// resource index "BVResource.xml" lie: empty until InitResource finds it and
// sets it here. It is kept below the string table, which reads it and so
// reads nothing before the folder is known. Browser's thread only.
std::string GetResourceFolder();
void SetResourceFolder(const std::string& path);

// wxCreateDirectory(path, 0700); the attributes are ignored.
int CreateDirectory(const char* path, void* attributes);
// 1 when path is a folder already, else whether creating it (its parent
// must exist) succeeded.
int wxCreateDirectory(const char* path, int mode);
// Creates the folder and every missing parent with mode 0700; 1 on success.
int wxCreateFilePath(const char* path);
int WxDirExists(const char* path);
// Deletes every file and, recursively, every sub-folder in the folder, and
// with removeSelf the folder itself. Stops at the first failure. Symbolic
// links are deleted as links and never followed, also when path itself is
// one (then nothing is deleted). 1 when every deletion succeeded, else 0
// (also for a missing folder).
int WxDeleteDirectoryWithFiles(const char* path, int removeSelf);
