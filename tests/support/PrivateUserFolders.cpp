// Linked into every test program: the process starts with a home folder of
// its own, made in the temporary folder and removed at exit. ctest runs the
// cases as processes side by side, and the code under test keeps files under
// fixed names in the user's folders (the URL cache's summary, which opening
// the cache reads, deletes, and empties the folder without; the proxy log;
// the navigation control's pictures): in one shared home a case would empty
// or overwrite what another case beside it had just written. The XDG folder
// variables are removed, so the folders follow HOME; a test that points HOME
// elsewhere (orvtest::UseTempHome, or a child started with its own HOME)
// still gets its own.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

class PrivateUserFolders {
 public:
  PrivateUserFolders() {
    const char* tmp = ::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/orv-test-home-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return;  // the shared home, as before
    m_home = name.data();
    ::setenv("HOME", m_home.c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
  }
  ~PrivateUserFolders() {
    if (m_home.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
  }
  PrivateUserFolders(const PrivateUserFolders&) = delete;
  PrivateUserFolders& operator=(const PrivateUserFolders&) = delete;

 private:
  std::string m_home;
};

// Made before main, ahead of anything a test starts.
PrivateUserFolders g_privateUserFolders;

}  // namespace
