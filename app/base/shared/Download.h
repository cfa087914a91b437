// A file fetched by URL for the application (a project named by URL): first
// into the URL disk cache; when the cache cannot keep the file, into this
// process's private download folder. An address whose transfer failed (the
// server's refusal, a time-out, a reply too large) is not fetched a second
// time: the download fails at once with the reason, in words for the user.
//
// The private folder is made with mkdtemp inside the user's cache folder
// (mode 0700, "download-<process id>-XXXXXX"), so no other user can plant a
// link in it or see the file, and two viewers never share a name. Its files
// take room outside the cache's limit, so none outlives its use: the load
// that reads one releases it (OvReleaseDownload), the folder goes with its
// last file and at the plug-in's end (OvRemoveDownloadFolder), and the
// folders of viewers that ended without that go at the next start
// (OvSweepDownloadFolders). The file keeps the URL's
// file name and extension (the extension decides the project's kind), with
// every character other than a letter, a digit, ".", "-" and "_" replaced by
// "_"; an empty name, "." or ".." becomes "download". The file is created
// anew and exclusively, never through a link.
//
// Every transfer ends within the network interface's time limit. A
// download may run on a thread of its own (CUrlDownloadJob) and be handed
// to the browser's thread, whose OvURLDownloadToCacheFile then takes it
// instead of fetching the address again.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "engine/streaming/urlcache/HttpNetFile.h"
#include "wximpl/string/String.h"

// The outcome of one download: the local path, or (empty path) the reason
// it failed, one or more sentences for the user.
struct tUrlDownload {
  CString path;
  CString reason;
};

// Downloads url (cache first, then the private folder as above) through
// file, whose Abort from another thread ends it as stopped. The copy the
// cache holds serves only when the server cannot give the file. Any thread.
tUrlDownload OvDownloadUrl(const char* url, CHttpNetFile& file);

// The caller has read the downloaded file at local: a file of the private
// folder is removed (the folder too once empty); any other path is left
// alone. Any thread.
void OvReleaseDownload(const char* local);
// Removes this process's private folder with its files and drops a
// hand-over not taken: at the plug-in's end.
void OvRemoveDownloadFolder();
// Removes the private folders of viewers that no longer run (their process
// id in the name is gone, or the name has none) from the user's cache
// folder: at the plug-in's start. The number removed.
int OvSweepDownloadFolders();

// The browser's thread: the local path of the downloaded file; empty when
// the download failed (OvTakeDownloadFailure then says why). A download of
// url handed over by a job is taken instead of a new one. Blocks until the
// download ends.
CString OvURLDownloadToCacheFile(const char* url);
// The reason the browser thread's last OvURLDownloadToCacheFile failed,
// when that was of url; empty otherwise. Forgets it.
CString OvTakeDownloadFailure(const char* url);

// A download of one address on a thread of its own; the browser's thread
// polls Done() and then hands the outcome over with HandOver(), so that the
// next OvURLDownloadToCacheFile of the address takes it. Destroying a job
// that runs stops its transfer and waits for the thread (a stopped transfer
// ends at once).
class CUrlDownloadJob {
 public:
  explicit CUrlDownloadJob(const CString& url);
  ~CUrlDownloadJob();
  CUrlDownloadJob(const CUrlDownloadJob&) = delete;
  CUrlDownloadJob& operator=(const CUrlDownloadJob&) = delete;

  const CString& Url() const { return m_url; }
  bool Done() const { return m_done.load(); }
  // After Done(): makes the outcome the next OvURLDownloadToCacheFile's of
  // the address (an earlier hand-over not taken is dropped).
  void HandOver();

 private:
  void Run();

  CString m_url;
  CHttpNetFile m_file;
  tUrlDownload m_result;
  std::atomic<bool> m_done{false};
  // The outcome went to the browser's thread: its file is the load's.
  bool m_bHanded = false;
  std::thread m_thread;
};

// The file name under which url is kept in the private folder.
std::string OvDownloadFileName(const char* url);
// Forgets the private folder and every hand-over (a later download makes a
// new folder). For tests.
void ResetDownloadFolderForTests();
