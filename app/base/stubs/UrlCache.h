// CUrlCache: the application's URL cache object. Of its operations only the
// mapping of a project URL to a downloaded local file works on this
// platform; the others do nothing and answer fixed values (a project never
// counts as coming from the internet, nothing is connected or cached here).
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class COVProfile;
class COVHttpFile;

class CUrlCache {
 public:
  explicit CUrlCache(unsigned long) {}
  virtual ~CUrlCache() = default;

  // A name beginning with "http://" or "https://" (in any case) is
  // downloaded (OvURLDownloadToCacheFile) and its local path returned (empty
  // when the download failed); any other name comes back unchanged.
  CString GetOvhPath(CString name);

  int Init() { return 0; }
  void UnInit() {}
  void UnLoad() {}
  int Load(COVProfile&) { return 0; }
  int IsOvhFromInternet() { return 0; }
  int IsConnected() { return 0; }
  int OpenInternetConnection(CString) { return 0; }
  void CloseInternetConnection() {}
  COVHttpFile* OpenInternetFile(CString) { return nullptr; }
  void CloseInternetFile(COVHttpFile*) {}
  int GetInternetFileSize(COVHttpFile*) { return 0; }
  // url is left untouched.
  int GetUrlFromPath(CString, CString&) { return 0; }
  CString GetSite(CString) { return CString(); }
  CString GetOvhUrl() { return CString(); }
  CString GetPathToCache(CString) { return CString(); }
  CString CustomFileName(CString) { return CString(); }
  CString DownLoad(CString) { return CString(); }
  CString DownLoad(CString, CString) { return CString(); }
  CString GetLocal(CString, int) { return CString(); }
};
