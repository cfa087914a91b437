// Analyses arbitrary text as a terrain database name. A valid server name's
// old-style form must analyse again to the same server, port, secure flag
// and database, and give itself back as its old-style name; a local name's
// old-style form is the name itself; an invalid name builds nothing. The
// record handed to the database layer is the old-style name as that layer
// would read it (where the record finds nothing wrong with it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/api/mpt/MPTFileName.h"
#include "engine/streaming/dbname/DatabaseName.h"

namespace {

bool Same(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The name ends at the first NUL, as a caller's text would.
  std::string name(reinterpret_cast<const char*>(data), size);
  name.resize(std::strlen(name.c_str()));

  CMPTFileName n(name.c_str());
  if (n.m_Invalid != 0) {
    if (n.m_Invalid != -1 || n.m_OldName != nullptr) std::abort();
    return 0;
  }
  if (n.m_OldName == nullptr || n.m_MPTName == nullptr || !Same(n.m_FullName, name.c_str())) std::abort();
  if (n.m_Name.Text() != n.m_OldName) std::abort();
  if (n.m_Name.problem.empty()) {
    const tDatabaseName read = ParseDatabaseName(n.m_OldName);
    if (read.source != n.m_Name.source || read.path != n.m_Name.path || read.server != n.m_Name.server ||
        read.address.host != n.m_Name.address.host || read.address.port != n.m_Name.address.port ||
        read.address.secure != n.m_Name.address.secure || read.mps != n.m_Name.mps || !read.problem.empty())
      std::abort();
  }
  if (!n.m_Net) {
    if (n.m_Server != nullptr || n.m_Secure != 0 || !Same(n.m_OldName, name.c_str())) std::abort();
    return 0;
  }
  if (n.m_Server == nullptr) std::abort();

  CMPTFileName again(n.m_OldName);
  if (again.m_Invalid != 0 || again.m_Net != 1 || again.m_Secure != n.m_Secure || again.m_Port != n.m_Port ||
      !Same(again.m_Server, n.m_Server) || !Same(again.m_MPTName, n.m_MPTName) ||
      !Same(again.m_OldName, n.m_OldName))
    std::abort();
  return 0;
}
