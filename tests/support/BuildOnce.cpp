#include "tests/support/BuildOnce.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orvtest {

namespace {

bool CopyOut(const std::string& folder, const tBuiltFiles& files, std::string* error) {
  for (const auto& [name, destination] : files) {
    std::error_code ec;
    fs::copy_file(fs::path(folder) / name, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + name + " from " + folder + " to " + destination + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// Makes the files in a fresh folder of its own, copies them out and removes it.
bool BuildUncached(const tBuiltFiles& files,
                   const std::function<bool(const std::string&, std::string*)>& make, std::string* error) {
  std::string folder = (fs::temp_directory_path() / "orvbuild-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    *error = "cannot make a temporary folder";
    return false;
  }
  const bool ok = make(folder, error) && CopyOut(folder, files, error);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return ok;
}

// Holds an exclusive lock on a file for its lifetime.
class CFileLock {
 public:
  explicit CFileLock(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~CFileLock() {
    if (m_fd >= 0) close(m_fd);  // closing releases the lock
  }
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd;
};

}  // namespace

bool BuildOnce(const std::string& key, const tBuiltFiles& files,
               const std::function<bool(const std::string& folder, std::string* error)>& make, std::string* error) {
  const char* cache = std::getenv("ORV_TEST_BUILD_CACHE");
  if (cache == nullptr || *cache == '\0') return BuildUncached(files, make, error);

  std::error_code ec;
  fs::create_directories(cache, ec);
  const fs::path made = fs::path(cache) / key;
  CFileLock lock((fs::path(cache) / (key + ".lock")).string());
  if (!lock.Held()) {
    *error = "cannot lock " + made.string() + ".lock";
    return false;
  }
  if (!fs::is_directory(made)) {
    // Made under another name and renamed when complete, so a process that
    // failed half-way leaves no folder that looks made.
    const fs::path partial = fs::path(cache) / (key + ".partial");
    fs::remove_all(partial, ec);
    fs::create_directories(partial, ec);
    if (ec) {
      *error = "cannot make " + partial.string() + ": " + ec.message();
      return false;
    }
    if (!make(partial.string(), error)) {
      fs::remove_all(partial, ec);
      return false;
    }
    fs::rename(partial, made, ec);
    if (ec) {
      *error = "cannot rename " + partial.string() + ": " + ec.message();
      return false;
    }
  }
  return CopyOut(made.string(), files, error);
}

}  // namespace orvtest
