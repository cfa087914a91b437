/*
 * Finds the user's folders from environment variables with fallbacks, and the resources folder
 * from the location of loaded code. Cache and configuration folders go through StandardFolder,
 * which creates them with MakeFolders; the temporary and resources folders must already exist.
 * Failure comes back as an empty string, so a caller must test for it before appending a name. The
 * anchor is the one piece of shared state, and it is atomic.
 */
#include "platform/folders/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace orvfolders {
namespace {

bool IsFolder(const std::string& path) {
  // stat follows symbolic links, so a link to a folder counts as one.
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An environment value that is an absolute path, or empty.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return std::string();
  // Trailing slashes go, so "/cache//" becomes "/cache" and appended parts do not double them; the
  // root "/" stays.
  std::string s = v;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string StandardFolder(const char* variable, const char* underHome) {
  std::string folder = AbsoluteEnv(variable);
  if (folder.empty()) {
    std::string home = HomeFolder();
    if (home.empty()) return std::string();
    folder = home + underHome;
  }
  // The mode applies to folders created here; an existing one keeps its own.
  return MakeFolders(folder, 0700) ? folder : std::string();
}

}  // namespace

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  // A user without an entry yields 0 with found left null, so both must be checked.
  if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || found->pw_dir[0] != '/')
    return std::string();
  // pw_dir points into buffer; the returned string copies it before the buffer goes.
  return found->pw_dir;
}

std::string CacheFolder() { return StandardFolder("XDG_CACHE_HOME", "/.cache"); }

std::string ConfigFolder() { return StandardFolder("XDG_CONFIG_HOME", "/.config"); }

std::string TempFolder() {
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
    std::string folder = AbsoluteEnv(name);
    if (IsFolder(folder)) return folder;
  }
  return std::string();
}

namespace {

// The code of the file whose side holds the resources when the code asking
// lies in another (set by the plug-in file as it is loaded).
std::atomic<const void*> g_resourcesAnchor{nullptr};

// The folder "resources" beside the file that holds address; empty unless
// it is an existing folder.
std::string ResourcesBeside(const void* address) {
  Dl_info info;
  if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return std::string();
  char resolved[PATH_MAX];
  // Links are resolved first, so the folder is sought beside the real file and not beside a link
  // to it.
  if (!::realpath(info.dli_fname, resolved)) return std::string();
  std::string path = resolved;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  std::string folder = path.substr(0, slash) + "/resources";
  return IsFolder(folder) ? folder : std::string();
}

}  // namespace

void SetResourcesAnchor(const void* codeAddress) { g_resourcesAnchor.store(codeAddress); }

std::string ResourcesFolder(const void* codeAddress) {
  const char* overridden = std::getenv("ORVANDEL_RESOURCES");
  // A non-empty override is final: if it names no folder, the result is empty and the search
  // beside the code is not tried.
  if (overridden && *overridden) {
    std::string folder = overridden;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return IsFolder(folder) ? folder : std::string();
  }
  const void* address = codeAddress ? codeAddress : reinterpret_cast<const void*>(&ResourcesFolder);
  std::string folder = ResourcesBeside(address);
  if (folder.empty()) folder = ResourcesBeside(g_resourcesAnchor.load());
  return folder;
}

bool MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  // Create each missing component from the top down.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    // A component ends at a slash or at the end of the path, so "/a/b" creates "/a" and then
    // "/a/b". Starting at 1 keeps a leading slash from giving an empty name.
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    // EEXIST is accepted because parents may exist already or be created meanwhile by another
    // process. A plain file of that name passes here too, and the final IsFolder rejects it.
    if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(path);
}

}  // namespace orvfolders
