/*
 * Turns the texture name of a shape record into a path that can be opened. Names that stand for no
 * file are set aside first, the rest become a path, and the caller's string is replaced only after
 * stat has found a regular file there.
 */
#include "app/primitives/base/ShapeTextureFile.h"

#include <sys/stat.h>

#include <string>

#include "app/base/services/AppServices.h"
#include "app/base/shared/Paths.h"

namespace {

bool IsWebAddress(const CString& name) { return name.Find("http://") >= 0 || name.Find("https://") >= 0; }

// Names that stand for no file on disk.
bool NamesNoFile(const CString& name) {
  const char* text = name;
  return name.IsEmpty() || IsWebAddress(name) || text[0] == '<' || (text[0] == '&' && text[1] == '&');
}

bool IsRegularFile(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

CString ShapeTextureLookupName(const CString& name) {
  if (NamesNoFile(name)) return name;
  const char* text = name;
  if (text[0] == '/') return name;
  const CString project = AppServices().GetProjectPath();
  if (project.IsEmpty()) return OvConvertRelativeToAbsolutPath(name);
  std::string rest = text;
  // The size test keeps a bare "./" whole. With it ".\tex\a.png" loses two characters and, after
  // the loop, reads "tex/a.png".
  if (rest.size() > 2 && rest[0] == '.' && (rest[1] == '\\' || rest[1] == '/')) rest.erase(0, 2);
  for (char& c : rest)
    if (c == '\\') c = '/';
  return OvGetPath(project) + CString(rest.c_str());
}

bool ResolveShapeTextureFile(CString& name) {
  if (NamesNoFile(name)) return false;
  const CString lookup = ShapeTextureLookupName(name);
  if (!IsRegularFile(lookup)) return false;
  name = lookup;
  return true;
}
