/*
 * Keeps a weighted list of servers read from XML and picks one by random draw. Both loaders parse
 * into a tree and pass it to LoadSelectionXml, which replaces the list. SelectServer records its
 * pick in m_nCurrent, which SetExclusionServer relies on, so a server has to be selected before
 * one can be excluded.
 */
#include "engine/streaming/net/ServerSelector.h"

#include <strings.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/streaming/urlcache/HttpNetFile.h"
#include "wximpl/sync/LastError.h"
#include "wximpl/xml/XMLTree.h"

namespace {

// A number from 0 to sum - 1 from the C library's generator, seeded from the
// clock in milliseconds at each draw.
long long ClockSeededDraw(long long sum) {
  // sum must be above zero, since it is the divisor below. The two draws combine to less than
  // 2^62, so the unsigned arithmetic can't overflow.
  timeval now{};
  gettimeofday(&now, nullptr);
  std::srand(static_cast<unsigned>(static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000));
  const unsigned long long r1 = static_cast<unsigned long long>(std::rand());
  const unsigned long long r2 = static_cast<unsigned long long>(std::rand());
  return static_cast<long long>((r1 + r2 * 2147483647ull) % static_cast<unsigned long long>(sum));
}

char* Copy(const char* text) {
  const size_t n = std::strlen(text);
  char* out = new char[n + 1];
  std::memcpy(out, text, n + 1);
  return out;
}

}  // namespace

CServerSelector::~CServerSelector() { Clear(); }

// Frees the server texts while m_nServers still counts them, then returns to the unloaded state.
// m_Chooser is kept.
void CServerSelector::Clear() {
  delete[] m_pMapName;
  m_pMapName = nullptr;
  for (int i = 0; i < m_nServers; ++i) delete[] m_pServers[i].pServer;
  delete[] m_pServers;
  m_pServers = nullptr;
  m_nServers = 0;
  m_nLoaded = 0;
  m_nCurrent = -1;
  m_nRandomize = 1;
}

int CServerSelector::LoadSelectionFile(const char* location) {
  if (location == nullptr) return -1;
  if (std::strstr(location, "http://") != nullptr || std::strstr(location, "https://") != nullptr) {
    CHttpNetFile file;
    if (file.Open(location) != nullptr) {
      file.Send(0);
      char* buffer = nullptr;
      int length = 0;
      file.ReceiveToBuffer(&buffer, &length);
    }
    file.Abort();
    file.Close();
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : -1;
  }
  if (strncasecmp(location, "file://", 7) == 0) location += 7;
  CXMLTree tree;
  if (!tree.ReadFromFile(location)) return -1;
  return LoadSelectionXml(&tree);
}

int CServerSelector::LoadSelectionBuffer(const char* text, int length) {
  if (text == nullptr || length <= 0) return -1;
  CXMLTree tree;
  if (!tree.ReadFromBuffer(text, length)) return -1;
  return LoadSelectionXml(&tree);
}

// The old list is dropped first, so a failure in here leaves the selector empty, whereas text that
// doesn't parse never gets this far and leaves the old list in place.
int CServerSelector::LoadSelectionXml(void* treePointer) {
  Clear();
  CXMLTree* tree = static_cast<CXMLTree*>(treePointer);
  if (tree == nullptr || tree->m_pRoot == nullptr) return -1;
  CXMLNode* root = tree->m_pRoot;
  char* name = nullptr;
  if (root->GetAttrib("Brevant\\ServerList", "name", &name) == nullptr || name == nullptr) return -1;
  char* randomize = nullptr;
  int random = 1;
  if (root->GetAttrib("Brevant\\ServerList", "randomize", &randomize) != nullptr && randomize != nullptr)
    random = std::atoi(randomize);

  char path[64];
  int count = 0;
  // Indexes start at 0 and the first missing one ends the list.
  for (;; ++count) {
    std::snprintf(path, sizeof(path), "Brevant\\ServerList\\Server[%d]", count);
    if (root->GetNode(path) == nullptr) break;
  }

  tServer* servers = new tServer[count > 0 ? count : 1];
  int loaded = 0;
  bool ok = true;
  long long sum = 0;
  for (int i = 0; i < count; ++i) {
    std::snprintf(path, sizeof(path), "Brevant\\ServerList\\Server[%d]", i);
    char* text = nullptr;
    if (!root->GetKey(path, &text) || text == nullptr) {
      ok = false;
      break;
    }
    servers[i].pServer = Copy(text);
    ++loaded;
    // A missing or non-numeric priority counts as 1; a negative one becomes 0, which SelectServer
    // passes over.
    int priority = 1;
    char* value = nullptr;
    if (root->GetAttrib(path, "priority", &value) != nullptr && value != nullptr &&
        std::sscanf(value, "%d", &priority) != 1)
      priority = 1;
    servers[i].nPriority = priority < 0 ? 0 : priority;
    servers[i].nExcluded = 0;
    sum += servers[i].nPriority;
  }
  // Only the first loaded entries own a text; the rest of the array was never filled.
  if (!ok) {
    for (int i = 0; i < loaded; ++i) delete[] servers[i].pServer;
    delete[] servers;
    return -1;
  }
  // If every priority is 0 the servers get equal weight, as otherwise none could be drawn.
  if (sum == 0)
    for (int i = 0; i < count; ++i) servers[i].nPriority = 1;

  m_pMapName = Copy(name);
  m_pServers = servers;
  m_nServers = count;
  m_nRandomize = random;
  m_nLoaded = 1;
  m_nCurrent = -1;
  return 0;
}

const char* CServerSelector::SelectServer() {
  // Without randomizing, the first draw sticks until that server is excluded.
  if (m_nRandomize == 0 && m_nCurrent >= 0 && m_nCurrent < m_nServers && !m_pServers[m_nCurrent].nExcluded)
    return m_pServers[m_nCurrent].pServer;
  long long sum = 0;
  for (int i = 0; i < m_nServers; ++i)
    if (!m_pServers[i].nExcluded) sum += m_pServers[i].nPriority;
  // Nothing to choose from: no server, or none usable.
  if (sum <= 0) return nullptr;

  long long d = m_Chooser ? m_Chooser(sum) : ClockSeededDraw(sum);
  if (d < 0 || d >= sum) d = 0;  // a chooser out of range takes the first usable server

  // Each server owns a span of the draw as wide as its priority. With priorities 2, 0, 3 the sum
  // is 5: d of 0 or 1 picks the first, 2 to 4 the third.
  long long total = 0;
  for (int i = 0; i < m_nServers; ++i) {
    if (m_pServers[i].nExcluded || m_pServers[i].nPriority <= 0) continue;
    total += m_pServers[i].nPriority;
    if (total > d) {
      m_nCurrent = i;
      return m_pServers[i].pServer;
    }
  }
  return nullptr;
}

int CServerSelector::SetExclusionServer(const char* text) {
  // The last usable server is never excluded, so SelectServer still has one to return.
  if (GetIncludeServerCount() == 1) return 0;
  if (m_nCurrent < 0) return 0;
  if (text != nullptr) {
    // Matches by substring and excludes only the first hit; a null text excludes the current
    // server instead.
    for (int i = 0; i < m_nServers; ++i) {
      if (std::strstr(m_pServers[i].pServer, text) != nullptr) {
        m_pServers[i].nExcluded = 1;
        break;
      }
    }
  } else if (m_nCurrent < m_nServers) {
    m_pServers[m_nCurrent].nExcluded = 1;
  }
  return 0;
}

void CServerSelector::ResetExculsions() {
  for (int i = 0; i < m_nServers; ++i) m_pServers[i].nExcluded = 0;
}

// Returns -1 for an empty list, which differs from 0, where servers exist but none is usable.
int CServerSelector::GetIncludeServerCount() const {
  if (m_nServers == 0) return -1;
  int n = 0;
  for (int i = 0; i < m_nServers; ++i)
    if (!m_pServers[i].nExcluded && m_pServers[i].nPriority > 0) ++n;
  return n;
}
