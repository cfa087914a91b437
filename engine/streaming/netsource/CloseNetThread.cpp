/*
 * Carries the goodbye to a streaming server from a thread of its own, so the caller need not wait
 * for it. MakeCloseNetText packs server and user id into a text, StartCloseNetThread gives the
 * thread a heap copy, and ReadCloseNetText unpacks it there. The client lives on the thread;
 * g_client only points at it, under g_clientLock, so that AbortCloseNetThread can reach it from
 * outside.
 */
#include "engine/streaming/netsource/CloseNetThread.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/net/MptNetClient.h"
#include "platform/log/Log.h"
#include "wximpl/sync/Threads.h"
#include "wximpl/xml/XMLTree.h"

namespace {

constexpr const char* kServerKey = "Normal\\QRServer";
constexpr const char* kUserKey = "Normal\\UserID";

// The connection of the running close thread, for an abort at shut-down.
std::mutex g_clientLock;
CMptNetClient* g_client = nullptr;

unsigned CloseNetThreadFunc(void* parameter) {
  std::unique_ptr<std::string> text(static_cast<std::string*>(parameter));
  std::string server;
  long long user = 0;
  if (!ReadCloseNetText(*text, &server, &user)) return 0;
  text.reset();
  auto client = std::make_unique<CMptNetClient>();
  {
    // Published before the stop check below, so an abort that comes after that check finds the
    // connection.
    std::lock_guard<std::mutex> lock(g_clientLock);
    g_client = client.get();
  }
  // Asked to stop before it began: nothing is sent.
  if (!IsThreadStopRequested()) {
    client->Connect(server.c_str());
    if (client->DisconnectUser(static_cast<unsigned long>(user)) != 0)
      OrvLog("streaming: the server %s was not told that this client leaves\n", server.c_str());
  }
  {
    // Withdrawn before client is destroyed on return. AbortCloseNetThread holds the same lock
    // during its call, so it cannot be left using a deleted client.
    std::lock_guard<std::mutex> lock(g_clientLock);
    g_client = nullptr;
  }
  return 0;
}

}  // namespace

// On false, server is left untouched but user has already been set to 0.
bool ReadCloseNetText(const std::string& text, std::string* server, long long* user) {
  *user = 0;
  if (text.size() > size_t(INT_MAX)) return false;
  CXMLTree tree;
  if (tree.ReadFromBuffer(text.data(), static_cast<int>(text.size())) == 0) return false;
  char* value = nullptr;
  if (tree.m_pRoot->GetKey(kServerKey, &value) == 0 || value == nullptr) return false;
  *server = value;
  tree.m_pRoot->GetKey(kUserKey, user);
  return true;
}

std::string MakeCloseNetText(const std::string& host, int secure, int port, uint32_t userId) {
  // The 16 extra characters cover "$", ":", a port of up to 11 characters and the terminator. Host
  // "a", secure, port 80 gives "a$:80".
  char server[CMptNetClient::kTextSize + 16];
  std::snprintf(server, sizeof server, "%s%s:%d", host.c_str(), secure ? "$" : "", port);
  CXMLTree tree;
  tree.m_pRoot->SetKey(kServerKey, server);
  tree.m_pRoot->SetKey(kUserKey, static_cast<long long>(userId));
  std::vector<char> text(size_t(tree.GetTextSize(0)) + 1);
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  return std::string(text.data(), size_t(length));
}

bool StartCloseNetThread(const std::string& text) {
  auto* owned = new std::string(text);
  unsigned id = 0;
  HANDLE thread = _beginthreadex(nullptr, 0, &CloseNetThreadFunc, owned, 0, &id);
  if (thread == nullptr) {
    // The thread function takes ownership of the copy, so it is deleted here only when no thread
    // started.
    delete owned;
    return false;
  }
  SetCloseNetThread(thread, &AbortCloseNetThread);
  return true;
}

void AbortCloseNetThread() {
  std::lock_guard<std::mutex> lock(g_clientLock);
  if (g_client != nullptr) g_client->Abort();
}
