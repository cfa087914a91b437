// One download request of the download pool: a file relative to a folder URL,
// the loadable to hand the downloaded file to, and what kind of request it is.
#pragma once

#include <atomic>
#include <string>

class CLomixLoadable;

// What a request is for.
enum tObjectToLoad : int {
  OBJECT_WITHDRAWN = 0,    // its object has gone; the request is dropped
  OBJECT_CHECK_CACHE = 1,  // a loadable whose URL cache entry is checked before downloading
  OBJECT_LOADABLE = 3,     // any other loadable
};

class CQueueItem {
 public:
  static constexpr int kFileChars = 512;
  static constexpr int kFolderUrlChars = 2048;

  CQueueItem();
  // Texts longer than their fields are cut (always terminated).
  CQueueItem(const char* folderUrl, const char* file, CLomixLoadable* loadable, int kind);
  CQueueItem(const CQueueItem& other);
  CQueueItem& operator=(const CQueueItem& other);

  char m_szFile[kFileChars];            // the file name relative to the folder URL
  char m_szFolderUrl[kFolderUrlChars];  // the URL of the folder that holds the file
  CLomixLoadable* m_pLoadable;          // the object to notify, or null
  // tObjectToLoad. The browser's thread clears it to withdraw a request that
  // a download thread is working on.
  std::atomic<int> m_nKind;
  int m_nResult;  // -1 until a result is known; read for point-cloud packages
  // What the download thread found: 0 (the file is in the URL cache) or
  // the failure's code, with its text. The download thread writes them
  // before it hands the item over; the browser's thread reports them.
  int m_nDownloadResult = 0;
  std::string m_DownloadError;
  // A file too large for the URL cache was downloaded here instead (the
  // pool's private folder); empty when the file is in the cache.
  std::string m_LocalPath;
};
