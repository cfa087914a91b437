// Copying a feature layer's files beside the project's resources
// (CGroupData::CopyLayerResources, CopyResource, DisplayWarning).
//
// The copy reads only the files the layer description names and writes
// only into the object store's resource folder, each file under the file
// name part of its source: a layer name with folder steps ("../") cannot
// lead a copy elsewhere. Only regular files are copied: a device, a FIFO or
// a socket is never opened for reading (its open could block), a folder copy
// neither follows symbolic links nor descends into subfolders, and a
// symbolic link planted at a destination is not written through. A file is
// never copied onto itself.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/LayerXML.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/tree/TreeData.h"

namespace {

constexpr UINT kMsgCopyFailed = 20124;
constexpr UINT kWarningStyle = 32;

// Plug types whose files the layer can copy.
constexpr int kPlugShape = 1;
constexpr int kPlugTiles = 4;
constexpr int kPlugDatabase = 6;

class CFd {
 public:
  explicit CFd(int fd) : m_fd(fd) {}
  ~CFd() {
    if (m_fd >= 0) close(m_fd);
  }
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// Copies the regular file source over destination. The source is opened
// without waiting (a FIFO or device is refused before any read), and with
// noFollow a symbolic link is not opened at all.
bool CopyRegularFile(const CString& source, const CString& destination, bool noFollow) {
  const int followFlag = noFollow ? O_NOFOLLOW : 0;
  CFd in(open(source, O_RDONLY | O_NONBLOCK | O_CLOEXEC | followFlag));
  struct stat from {};
  if (in.get() < 0 || fstat(in.get(), &from) != 0 || !S_ISREG(from.st_mode)) return false;
  // The destination is opened without truncating, so that copying a file
  // onto itself (a resource folder that is the source folder) is seen
  // before anything is lost.
  CFd out(open(destination, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
  struct stat to {};
  if (out.get() < 0 || fstat(out.get(), &to) != 0 || !S_ISREG(to.st_mode)) return false;
  if (from.st_dev == to.st_dev && from.st_ino == to.st_ino) return true;
  if (ftruncate(out.get(), 0) != 0) return false;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out.get(), buffer, n)) return false;
  }
}

// A path of the layer description on this platform: a doubled backslash
// stands for one separator, and a backslash separates like a slash.
CString LocalPath(CString path) {
  path.Replace("\\\\", "\\");
  path.Replace('\\', '/');
  return path;
}

CString JoinPath(const CString& folder, const CString& name) {
  if (folder.IsEmpty() || folder.Right(1) == "/") return folder + name;
  return folder + "/" + name;
}

// The store's resource folder; empty when there is no store or no folder.
CString ResourceFolder() {
  auto* store = dynamic_cast<CArmy2*>(ObjectStore());
  return store ? store->GetSaveFolder() : CString();
}

}  // namespace

int CGroupData::DisplayWarning(const CString& source, const CString& destination) {
  CString text;
  text.Format(kMsgCopyFailed, static_cast<const char*>(source), static_cast<const char*>(destination));
  OvWarningMessage(text, kWarningStyle);
  return 0;
}

int CGroupData::CopyResource(const CString& source, const CString& destination, int folder) {
  if (!folder) {
    // A source that does not exist counts as copied.
    struct stat status {};
    if (stat(source, &status) != 0) return 1;
    return CopyRegularFile(source, destination, false) ? 1 : 0;
  }
  if (mkdir(destination, 0755) != 0) {
    if (errno != EEXIST) {
      OvDisplayLastError();
      return 0;
    }
    struct stat status {};
    if (lstat(destination, &status) != 0 || !S_ISDIR(status.st_mode)) {
      OvDisplayLastError();
      return 0;
    }
  }
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(source), &closedir);
  if (!listing) return 0;
  while (const dirent* entry = readdir(listing.get())) {
    const CString name = entry->d_name;
    // "." and ".." name no file to copy and come in no fixed place of the
    // listing here, so both are passed over by name.
    if (name == "." || name == "..") continue;
    const CString from = JoinPath(source, name);
    struct stat status {};
    // Only the folder's own regular files: no links, subfolders or devices.
    if (lstat(from, &status) != 0 || !S_ISREG(status.st_mode)) continue;
    const CString to = JoinPath(destination, name);
    if (!CopyRegularFile(from, to, true)) return DisplayWarning(from, to);
  }
  return 1;
}

int CGroupData::CopyLayerResources(CString& clientData) {
  const CString description = GetLayerBaseInfoStr();
  if (description.IsEmpty()) return 0;
  CLayerXML view(static_cast<const char*>(description));
  const CString layerName = LocalPath(view.GetLayerName());
  // The base is the name without its extension; a name shorter than an
  // extension is taken whole.
  const CString base = layerName.GetLength() >= 4 ? layerName.Left(layerName.GetLength() - 4) : layerName;
  const CString folder = ResourceFolder();
  const auto destinationOf = [&folder](const CString& source) {
    return JoinPath(folder, OvGetFileName(source));
  };
  const auto copyMain = [&](const CString& source) {
    const CString destination = destinationOf(source);
    // Without a resource folder a copy would land in the working folder.
    if (folder.IsEmpty() || OvGetFileName(source).IsEmpty()) return DisplayWarning(source, destination);
    return CopyResource(source, destination, 0) ? 1 : DisplayWarning(source, destination);
  };
  const auto copyFurther = [&](const CString& source, int isFolder) {
    if (!folder.IsEmpty() && !OvGetFileName(source).IsEmpty()) CopyResource(source, destinationOf(source), isFolder);
  };

  CString newName;
  switch (view.GetPlugType()) {
    case kPlugShape: {
      const CString main = base + ".shp";
      if (!copyMain(main)) return 0;
      for (const char* extension : {".dbf", ".shx", ".sht", ".prj"}) copyFurther(base + extension, 0);
      newName = OvGetSavedResourceName(main, 0);
      break;
    }
    case kPlugTiles: {
      const CString main = base + ".tlf";
      if (!copyMain(main)) return 0;
      copyFurther(base + "_tiles", 1);
      copyFurther(base + "_data", 1);
      newName = OvGetSavedResourceName(main, 0);
      break;
    }
    case kPlugDatabase:
      if (!copyMain(base + ".mdb")) return 0;
      break;
    default:
      break;
  }
  if (newName.IsEmpty()) return 1;
  view.Set("LayerName", static_cast<const char*>(newName));
  CString ns = kLayerBaseInfo;
  CTreeData::SetClientDataNamespace(clientData, view.GetXML(), ns);
  return 1;
}
