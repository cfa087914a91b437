/*
 * Works on the texture names of building faces in two separate ways that share no state. While a
 * record is read, the name is looked up through the application's controller, whose answer decides
 * whether the path is rewritten, kept or ends the load. When files are gathered for a folder, the
 * faces are walked once and each distinct name goes to CopyOne, which stays quiet about a missing
 * source.
 */
#include "app/primitives/building/BuildingTextures.h"

#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/ResourceCopy.h"
#include "app/primitives/base/ShapeTextureFile.h"
#include "wximpl/file/File.h"
#include "wximpl/file/FileStatus.h"

namespace {

// The controller's answers of a file lookup.
constexpr int kFileFound = 2;
constexpr int kFileGiveUp = 3;
constexpr int kFileMissing = 4;
constexpr int kFileFoundBeside = 5;
constexpr unsigned kWarningStyle = 32;

// The scheme counts wherever it stands in the string, not just at its start.
bool IsWebAddress(const CString& path) { return path.Find("http://") >= 0 || path.Find("https://") >= 0; }

void CopyOne(const CString& name, const CString& folder) {
  const tResourceCopy copy = OvResourceCopyOf(name, folder);
  // A copy that succeeds ends here too, so the destination's status is read only after a failure.
  if (!copy.exists || OvCopyResourceFile(copy)) return;
  CFileStatus existing;
  const bool exists = CFile::GetStatus(copy.destination, existing);
  if (exists && (existing.m_attribute & CFileStatus::kReadOnly)) return;
  CString warning;
  warning.Format("An error occurred while trying to copy \"%s\" to \"%s\".", static_cast<const char*>(copy.source),
                 static_cast<const char*>(copy.destination));
  OvWarningMessage(warning, kWarningStyle);
}

}  // namespace

int ResolveBuildingTexture(CString& path) {
  if (path.IsEmpty() || IsWebAddress(path)) return 1;
  // A name relative to the project is looked up, and handed on, under the
  // project's folder: the process's folder is not the project's.
  const CString lookup = ShapeTextureLookupName(path);
  CString found = lookup;
  switch (AppServices().CheckFile(lookup, found, 0)) {
    case kFileFound:
    case kFileFoundBeside: path = OvConvertRelativeToAbsolutPath(found); return 1;
    case kFileMissing: return 0;
    case kFileGiveUp: throw CProfileError("Abort");
    // An answer not listed above counts as resolved, with the path left as written.
    default: return 1;
  }
}

void CopyBuildingTextures(const std::vector<CFace>& faces, const CString& folder) {
  if (folder.IsEmpty()) return;
  std::vector<CString> done;
  for (const CFace& face : faces) {
    // Both tests are needed: the fill type and the file name are independent fields, so a coloured
    // face can still carry a name.
    if (face.m_nFillType != CFace::kFillTexture || face.m_strTextureFile.IsEmpty()) continue;
    bool seen = false;
    // Names are compared as written, so two spellings of one file are copied twice.
    for (const CString& name : done) seen = seen || name == face.m_strTextureFile;
    if (seen) continue;
    done.push_back(face.m_strTextureFile);
    CopyOne(face.m_strTextureFile, folder);
  }
}
