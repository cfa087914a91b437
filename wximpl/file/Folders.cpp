#include "wximpl/file/Folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/folders/UserFolders.h"
#include "platform/log/Log.h"

namespace {

std::string g_posixTempRoot = "/tmp";

bool IsFolder(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that only this user can change: owned by the user and not
// writable by group or others. With noLink the path itself must not be a
// symbolic link (for folders in places other users can write to, such as
// /tmp, where a link could send our files anywhere).
bool IsPrivateFolder(const char* path, bool noLink) {
  struct stat st;
  int r = noLink ? ::lstat(path, &st) : ::stat(path, &st);
  if (r != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    OrvLog("Refusing folder %s: not a private folder of this user", path);
    return false;
  }
  return true;
}

// KosherPath of a per-user folder, which must also be private.
int PrivatePath(const char* path, bool noLink, unsigned long size, char* out) {
  if (!path) return 0;
  char buffer[FOLDER_PATH_SIZE + 1];
  int n = KosherPath(path, sizeof buffer, buffer);
  if (n == 0 || !IsPrivateFolder(path, noLink)) return 0;
  if (size <= static_cast<unsigned long>(n)) return 0;
  std::memcpy(out, buffer, static_cast<size_t>(n) + 1);
  return n;
}

// Writes folder + "/" + product name into out; null when the folder is
// unknown or the result does not fit.
char* ProductFolder(const std::string& folder, char* out) {
  if (!out || folder.empty()) return nullptr;
  int n = std::snprintf(out, FOLDER_PATH_SIZE, "%s/%s", folder.c_str(), ORVANDEL_PRODUCT_FOLDER);
  if (n < 0 || n >= FOLDER_PATH_SIZE) {
    out[0] = 0;
    return nullptr;
  }
  return out;
}

struct PasswdEntry {
  std::string name;
  std::string home;
  bool found = false;
};

PasswdEntry LookUpUser() {
  PasswdEntry e;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found) {
    e.found = true;
    e.name = found->pw_name ? found->pw_name : "";
    e.home = found->pw_dir ? found->pw_dir : "";
  }
  return e;
}

// Deletes everything inside the open folder dfd (which it closes), files
// first, then sub-folders, stopping at the first failure. Entries are looked
// at without following links, and sub-folders are opened with O_NOFOLLOW, so
// a link is deleted as a link and its target is never touched.
bool DeleteContents(int dfd) {
  DIR* dir = ::fdopendir(dfd);
  if (!dir) {
    ::close(dfd);
    return false;
  }
  std::vector<std::string> files, folders;
  bool ok = true;
  while (struct dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      ok = false;
      break;
    }
    (S_ISDIR(st.st_mode) ? folders : files).push_back(e->d_name);
  }
  for (size_t i = 0; ok && i < files.size(); ++i) ok = ::unlinkat(dfd, files[i].c_str(), 0) == 0;
  for (size_t i = 0; ok && i < folders.size(); ++i) {
    int sub = ::openat(dfd, folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ok = sub >= 0 && DeleteContents(sub) && ::unlinkat(dfd, folders[i].c_str(), AT_REMOVEDIR) == 0;
  }
  ::closedir(dir);
  return ok;
}

}  // namespace

int KosherPath(const char* path, unsigned long size, char* out) {
  if (!path || !*path || !out) return 0;
  size_t len = std::strlen(path);
  if (size <= len + 1) return 0;
  if (!IsFolder(path)) {
    if (::mkdir(path, 0700) != 0 && !(errno == EEXIST && IsFolder(path))) return 0;
  }
  std::memcpy(out, path, len);
  out[len] = '/';
  out[len + 1] = 0;
  return static_cast<int>(len + 1);
}

char* GetTempPathX(char* out) { return ProductFolder(orvfolders::TempFolder(), out); }

char* GetPrefsPathX(char* out) { return ProductFolder(orvfolders::ConfigFolder(), out); }

char* GetCachePathX(char* out) { return ProductFolder(orvfolders::CacheFolder(), out); }

char* GetOrvandelPathX(char* out) {
  if (!out) return nullptr;
  // The resources lie beside the library that holds this code.
  std::string folder = orvfolders::ResourcesFolder(reinterpret_cast<const void*>(&GetOrvandelPathX));
  if (folder.empty() || folder.size() >= FOLDER_PATH_SIZE) return nullptr;
  std::memcpy(out, folder.c_str(), folder.size() + 1);
  return out;
}

const char* posix_get_user_name() {
  thread_local std::string name;
  PasswdEntry e = LookUpUser();
  name = e.found && !e.name.empty() ? e.name : "uid" + std::to_string(::geteuid());
  return name.c_str();
}

const char* posix_get_home_dir() {
  thread_local std::string home;
  PasswdEntry e = LookUpUser();
  if (!e.found || e.home.empty()) return nullptr;
  home = e.home;
  return home.c_str();
}

char* posix_tmp_path(char* out) {
  if (!out) return nullptr;
  std::string product = g_posixTempRoot + "/" + ORVANDEL_PRODUCT_FOLDER;
  int n = std::snprintf(out, FOLDER_PATH_SIZE, "%s-%s", product.c_str(), posix_get_user_name());
  if (n < 0 || n >= FOLDER_PATH_SIZE) out[0] = 0;
  return out;
}

void SetPosixTempRoot(const char* root) { g_posixTempRoot = root ? root : "/tmp"; }

int GetPosixTempPath(unsigned long size, char* out) {
  char path[FOLDER_PATH_SIZE];
  posix_tmp_path(path);
  return PrivatePath(path, true, size, out);
}

int GetTempPath(unsigned long size, char* out) {
  char path[FOLDER_PATH_SIZE];
  int n = GetTempPathX(path) ? PrivatePath(path, true, size, out) : 0;
  return n ? n : GetPosixTempPath(size, out);
}

int GetPrefsPath(unsigned long size, char* out) {
  char path[FOLDER_PATH_SIZE];
  return GetPrefsPathX(path) ? PrivatePath(path, false, size, out) : 0;
}

int GetCachePath(unsigned long size, char* out) {
  char path[FOLDER_PATH_SIZE];
  int n = GetCachePathX(path) ? PrivatePath(path, false, size, out) : 0;
  return n ? n : GetPosixTempPath(size, out);
}

int GetCacheDataPath(unsigned long size, char* out) {
  char cache[FOLDER_PATH_SIZE + 1];
  if (GetCachePath(sizeof cache, cache) == 0) return 0;
  char data[FOLDER_PATH_SIZE + 8];
  std::snprintf(data, sizeof data, "%s%s", cache, "data");
  int n = PrivatePath(data, false, size, out);
  return n ? n : GetPosixTempPath(size, out);
}

int GetOrvandelPath(unsigned long size, char* out) {
  char path[FOLDER_PATH_SIZE];
  return GetOrvandelPathX(path) ? KosherPath(path, size, out) : 0;
}

std::string ResourceFolderPath() {
  char folder[FOLDER_PATH_SIZE + 1];
  const int n = GetOrvandelPath(sizeof folder, folder);
  if (n <= 0) return std::string();
  return std::string(folder, static_cast<size_t>(n)) + "res";
}

namespace {

// A function-local holder: InitResource may run while a program's statics
// are being made.
std::string& ResourcePathHolder() {
  static std::string resource_path;
  return resource_path;
}

}  // namespace

std::string GetResourceFolder() { return ResourcePathHolder(); }

void SetResourceFolder(const std::string& path) { ResourcePathHolder() = path; }

int CreateDirectory(const char* path, void*) { return wxCreateDirectory(path, 0700); }

int wxCreateDirectory(const char* path, int mode) {
  if (!path || !*path) return 0;
  if (IsFolder(path)) return 1;
  return ::mkdir(path, static_cast<mode_t>(mode)) == 0 ? 1 : 0;
}

int wxCreateFilePath(const char* path) {
  if (!path || !*path) return 0;
  return orvfolders::MakeFolders(path, 0700) ? 1 : 0;
}

int WxDirExists(const char* path) { return IsFolder(path) ? 1 : 0; }

int WxDeleteDirectoryWithFiles(const char* path, int removeSelf) {
  if (!path || !*path) return 0;
  std::string folder = path;
  // A trailing slash would make the open below follow a link.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The file system's root is never emptied: a path that cut down to "/"
  // (an empty setting joined to a slash) would wipe every file the user can delete.
  if (folder == "/") return 0;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  bool ok = DeleteContents(fd);
  if (ok && removeSelf) ok = ::rmdir(folder.c_str()) == 0;
  return ok ? 1 : 0;
}
