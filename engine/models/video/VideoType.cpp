/*
 * Decides from folder and name whether something is a video and makes the type that holds its
 * address. IsVideoName judges the text alone, while LoadVideoType does not repeat that test and
 * only checks that a local file is there.
 */
#include "engine/models/video/VideoType.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/lomix/LomixResultCodes.h"

namespace {

constexpr int kVideoFileMissing = 40210;

std::string Lower(const char* text) {
  std::string s = text != nullptr ? text : "";
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// An address with a scheme ("mms://host/...", "http://...") or a capture or
// external source.
bool IsAddress(const std::string& lower) {
  static const char* const kSources[] = {"capture:", "external:", "axrtpm:/", "axrtpu:/", "axrtsp:/",
                                         "axrtsphttp:/", "axmpeghttp:/", "axsdp:/"};
  // The scheme mark may stand anywhere in the text, whereas the listed sources must stand at its
  // start.
  if (lower.find("://") != std::string::npos) return true;
  for (const char* source : kSources)
    if (StartsWith(lower, source)) return true;
  return false;
}

bool HasVideoExtension(const std::string& lower) {
  static const char* const kExtensions[] = {"avi", "mpg", "mpeg", "mpe", "mp4", "m4v", "wmv", "asf", "mov",
                                            "mkv", "webm", "ogv", "flv", "ts",  "m2ts", "3gp", "vob", "dv"};
  const size_t dot = lower.rfind('.');
  // A name without a dot, or with the dot as its last character, has no extension.
  if (dot == std::string::npos || dot + 1 >= lower.size()) return false;
  const std::string extension = lower.substr(dot + 1);
  for (const char* e : kExtensions)
    if (extension == e) return true;
  return false;
}

}  // namespace

CVideoType::CVideoType(const char* folder, const char* name) : CLomixLoadable(LOADABLE_VIDEO) {
  SetPath(folder != nullptr ? folder : "", name != nullptr ? name : "");
  SetLoadState(LOAD_STATE_READY);
}

int IsVideoName(const char* folder, const char* name) {
  const std::string file = Lower(name);
  // The folder counts only when there is no file name. With one, the extension decides alone, even
  // under a server address.
  if (file.empty()) return IsAddress(Lower(folder)) ? 1 : 0;
  return HasVideoExtension(file) ? 1 : 0;
}

int LoadVideoType(void** type, const char* folder, const char* name) {
  if (type == nullptr) return LOMIX_OBJECT_IS_NULL;
  const std::string where = folder != nullptr ? folder : "";
  const std::string file = name != nullptr ? name : "";
  // Only a named file outside an address is looked up on disk. A directory of that name counts as
  // missing, and on failure *type is left untouched.
  if (!file.empty() && !IsAddress(Lower(folder))) {
    const std::string path = where.empty() ? file : where + "/" + file;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return kVideoFileMissing;
  }
  *type = new CVideoType(where.c_str(), file.c_str());
  return 0;
}
