// Level-of-detail model packages: copying a package with its level files
// into a folder, and unpacking its last level. The packages and their
// "lod.xml" come from downloads: the temporary folder is made fresh with
// mkdtemp and removed on every path, level names must be plain file names,
// and paths are joined with '/'.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/media/package/ModelPackage.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "platform/log/Log.h"
#include "wximpl/file/Folders.h"
#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLTree.h"

namespace {

// The package path split at its last backslash or, failing that, its last
// slash.
bool SplitPath(const char* path, std::string* folder, std::string* file) {
  if (!path) return false;
  const std::string p = path;
  size_t at = p.find_last_of('\\');
  if (at == std::string::npos) at = p.find_last_of('/');
  if (at == std::string::npos) return false;
  *folder = p.substr(0, at);
  *file = p.substr(at + 1);
  return true;
}

// A level file name from "lod.xml": one plain name inside the package's
// folder.
bool IsPlainFileName(const char* name) {
  return name && *name && std::strcmp(name, "..") != 0 && std::strcmp(name, ".") != 0 &&
         !std::strchr(name, '/') && !std::strchr(name, '\\');
}

// The level file names of "lod.xml" in folder, in order; false when it
// cannot be read.
bool ReadLevels(const std::string& folder, std::vector<std::string>* levels) {
  CXMLTree tree;
  if (!tree.ReadFromFile((folder + "/lod.xml").c_str())) return false;
  for (int i = 0;; ++i) {
    char key[64];
    std::snprintf(key, sizeof(key), "D3Model\\LOD\\Level[%d]\\File", i);
    char* value = nullptr;
    if (!tree.m_pRoot->GetKey(key, &value) || !tree.m_pRoot->GetNode(key)) break;
    levels->emplace_back(value ? value : "");
  }
  return true;
}

bool CopyFile(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;)
    ok = std::fwrite(buffer, 1, n, out) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  if (out && std::fclose(out) != 0) ok = false;
  return ok;
}

// A fresh private folder under the temporary folder, deleted with its
// files when the holder goes.
class CTempFolder {
 public:
  CTempFolder() {
    char base[1024];
    if (!GetTempPath(sizeof(base), base)) return;
    std::string pattern = std::string(base) + std::to_string(getpid()) + "_lod_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data())) m_Path = buffer.data();
  }
  ~CTempFolder() {
    if (!m_Path.empty()) WxDeleteDirectoryWithFiles(m_Path.c_str(), 1);
  }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;
  bool Made() const { return !m_Path.empty(); }
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
};

}  // namespace

int CGraphicsManager::CopyLODXFile(const char* path, const char* folder) {
  std::string home, file;
  if (!folder || !SplitPath(path, &home, &file) || !IsCompressed(path)) return -1;
  CTempFolder temp;
  if (!temp.Made()) return -1;
  UnCompressAllFiles(temp.Path().c_str(), path, nullptr);
  std::vector<std::string> levels;
  if (!ReadLevels(temp.Path(), &levels)) return -1;
  int result = CopyFile(path, std::string(folder) + "/" + file) ? 0 : -1;
  for (const std::string& level : levels) {
    if (!IsPlainFileName(level.c_str())) {
      OrvLog("level-of-detail package %s: level file \"%s\" refused\n", file.c_str(), level.c_str());
      result = -1;
      continue;
    }
    if (!CopyFile(home + "/" + level, std::string(folder) + "/" + level)) result = -1;
  }
  return result;
}

int CGraphicsManager::UncompressLODXFile(const char* path, const char* folder) {
  std::string home, file;
  if (!folder || !SplitPath(path, &home, &file) || !IsCompressed(path)) return -1;
  UnCompressAllFiles(folder, path, nullptr);
  std::vector<std::string> levels;
  if (!ReadLevels(folder, &levels)) return -1;
  std::remove((std::string(folder) + "/lod.xml").c_str());
  const std::string last = levels.empty() ? file : levels.back();
  if (!IsPlainFileName(last.c_str())) {
    OrvLog("level-of-detail package %s: level file \"%s\" refused\n", file.c_str(), last.c_str());
    return -1;
  }
  UnCompressAllFiles(folder, (home + "/" + last).c_str(), nullptr);
  return 0;
}
