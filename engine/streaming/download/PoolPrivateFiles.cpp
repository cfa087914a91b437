#include "engine/streaming/download/PoolPrivateFiles.h"

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "wximpl/file/Folders.h"

namespace {

constexpr char kPrefix[] = "download-";
// Longest name part kept of a request's file.
constexpr size_t kMaxName = 160;

std::mutex g_lock;  // the folder's making and removal
std::atomic<unsigned> g_counter{0};

// The private temporary folder without its trailing '/'; empty when none.
std::string TempFolder() {
  char temp[FOLDER_PATH_SIZE] = {};
  if (GetTempPath(sizeof temp, temp) == 0 || temp[0] != '/') return std::string();
  std::string folder = temp;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string FolderOf(long pid) {
  const std::string temp = TempFolder();
  return temp.empty() ? temp : temp + "/" + kPrefix + std::to_string(pid);
}

// The request's file name after its last separator, every character other
// than a letter, a digit, '.', '-' and '_' made '_', its end kept when long
// (the extension names the file's kind).
std::string SafeName(const char* file) {
  std::string name = file ? file : "";
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      c = '_';
  if (name.size() > kMaxName) name.erase(0, name.size() - kMaxName);
  return name.empty() ? std::string("file") : name;
}

int RemoveOne(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP)
    ::rmdir(path);
  else
    ::unlink(path);
  return 0;
}

}  // namespace

std::string PoolPrivateFilePath(const char* file) {
  std::lock_guard<std::mutex> hold(g_lock);
  const std::string folder = FolderOf(static_cast<long>(::getpid()));
  if (folder.empty()) return folder;
  struct stat st {};
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  // Only a folder of this user, never a link planted in its place.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::string();
  const std::string path = folder + "/" + std::to_string(g_counter.fetch_add(1)) + "-" + SafeName(file);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::string();
  ::close(fd);
  return path;
}

void RemovePoolPrivateFolder() {
  std::lock_guard<std::mutex> hold(g_lock);
  // Only a temporary folder that is there already: the removal makes none
  // (GetTempPath would), so a pool that fetched nothing leaves nothing.
  char product[FOLDER_PATH_SIZE] = {};
  struct stat st {};
  if (!GetTempPathX(product) || ::lstat(product, &st) != 0) return;
  const std::string folder = FolderOf(static_cast<long>(::getpid()));
  if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  ::nftw(folder.c_str(), &RemoveOne, 8, FTW_DEPTH | FTW_PHYS);
}

bool IsEndedPoolPrivateFolder(const std::string& name) {
  if (name.size() <= sizeof kPrefix - 1 || name.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return false;
  long pid = 0;
  for (size_t i = sizeof kPrefix - 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return false;
    pid = pid * 10 + (name[i] - '0');
  }
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  // One of another user counts as running.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
