/*
 * Routes web addresses to the blocking download and passes other names through.
 */
#include "app/base/stubs/UrlCache.h"

#include "app/base/shared/Download.h"

CString CUrlCache::GetOvhPath(CString name) {
  // Only this copy is lowered; the download gets the name's original case.
  CString lower = name;
  lower.MakeLower();
  if (lower.Find("http://") == 0 || lower.Find("https://") == 0) return OvURLDownloadToCacheFile(name);
  return name;
}
