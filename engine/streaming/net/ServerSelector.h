// CServerSelector: the servers of a server list file and the choice among
// them. The list names the database (the map name sent to the servers) and
// any number of servers, each with a priority; the selector chooses among the
// servers that are not excluded, at random with probability proportional to
// priority, or keeps its current server when the list says not to randomise.
//
// The list file (a key tree):
//   <Brevant>
//     <ServerList name="MAP" randomize="0|1">
//       <Server priority="3">host[$][:port]</Server> ...
//     </ServerList>
//   </Brevant>
#pragma once

#include <functional>

class CServerSelector {
 public:
  struct tServer {
    int nPriority = 1;
    char* pServer = nullptr;  // heap copy
    int nExcluded = 0;
  };

  CServerSelector() = default;
  virtual ~CServerSelector();
  CServerSelector(const CServerSelector&) = delete;
  CServerSelector& operator=(const CServerSelector&) = delete;

  // Loads the list from a location: a local file (a leading "file://" is
  // skipped); a location with "http://" or "https://" is requested through
  // the HTTP file layer, which delivers no data, so it ends with the
  // platform's last error code (-1 when that is 0). 0 on success, -1 when
  // the file cannot be read or parsed.
  int LoadSelectionFile(const char* location);
  // Parses length bytes of text. 0, or -1 when it does not parse or is not a
  // list.
  int LoadSelectionBuffer(const char* text, int length);
  // Reads the list from a parsed key tree (a CXMLTree*). 0, or -1 when the
  // "name" attribute is missing or a server cannot be read; the selector is
  // then unloaded.
  int LoadSelectionXml(void* tree);

  const char* GetMapName() const { return m_pMapName; }
  // The chosen server's text, which becomes current; null when no server can
  // be chosen (an empty list, or every server excluded or of priority 0).
  const char* SelectServer();
  // Excludes the first server whose text contains text, or the current one
  // when text is null. Never excludes the last usable server; nothing when
  // no server is current. Returns 0.
  int SetExclusionServer(const char* text);
  void ResetExculsions();
  // -1 for a list without servers, else the servers neither excluded nor of
  // priority 0.
  int GetIncludeServerCount() const;

  // The random draw of SelectServer: given the sum of the usable priorities,
  // a number from 0 to sum - 1. By default the C library's generator seeded
  // from the clock; tests and the fuzz target set a fixed one so that a run
  // replays the same choices. An empty function restores the default.
  using tChooser = std::function<long long(long long sum)>;
  void SetChooser(tChooser chooser) { m_Chooser = std::move(chooser); }

  int IsLoaded() const { return m_nLoaded; }
  int GetServerCount() const { return m_nServers; }
  int GetCurrentIndex() const { return m_nCurrent; }
  int GetRandomize() const { return m_nRandomize; }
  const tServer* GetServer(int i) const { return i >= 0 && i < m_nServers ? &m_pServers[i] : nullptr; }

 private:
  void Clear();

  char* m_pMapName = nullptr;
  tServer* m_pServers = nullptr;
  int m_nServers = 0;
  int m_nLoaded = 0;
  int m_nCurrent = -1;
  int m_nRandomize = 1;
  tChooser m_Chooser;
};
