/*
 * Reads one database header through a reader and cache manager that live only for the call. The
 * steps run in a fixed order: attach the client, open, connect when streamed, fetch the header,
 * then disconnect and close.
 */
#include "engine/api/mpt/UnloadedMPT.h"

#include <memory>
#include <string>

#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/local/ComUnitIOLocal.h"
#include "engine/streaming/mpt/BaseICacheManagerImpl.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/net/ComIOUnitNet.h"

namespace {
constexpr int kCannotOpen = -1;
}

int UnloadedMPTOpen(const tDatabaseName& parsed, void** header) {
  if (header == nullptr) return kCannotOpen;
  *header = nullptr;
  if (!parsed.problem.empty()) return kCannotOpen;
  const std::string text = parsed.Text();
  const char* name = text.c_str();
  const bool network = parsed.Streamed();
  std::unique_ptr<IUnitIO> reader;
  if (network)
    reader = std::make_unique<CComIOUnitNet>();
  else
    reader = std::make_unique<CComUnitIOLocal>();
  auto client = std::make_unique<CBaseICacheManagerImpl>();
  int rc = reader->SetClientIO(client.get(), 0);
  if (rc == 0) rc = reader->OpenIO(parsed, 0);
  if (rc != 0) return rc;
  if (network && (rc = reader->ConnectIO(name, 0, 0)) != 0) {
    reader->CloseIO(name, 0);
    return rc;
  }
  IUnknown* made = nullptr;
  rc = reader->GetHeaderIO(parsed, 0, 0, nullptr, &made);
  // The reader is shut down before rc is examined, so a failed header read is closed too, and rc
  // still holds the read's code.
  if (network) reader->DisconnectIO(name, 0, 0);
  reader->CloseIO(name, 0);
  auto* got = static_cast<CHeader*>(made);
  if (rc != 0 || got == nullptr) {
    delete got;
    return rc != 0 ? rc : kCannotOpen;
  }
  *header = got;
  // The caller now owns the header; on every failure after the null check *header stays null.
  return 0;
}
