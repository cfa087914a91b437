/*
 * Opens a reader and fetches headers for tests, reporting broken expectations through gtest.
 */
#include "tests/engine/streaming/net/support/TestReader.h"

#include <gtest/gtest.h>

#include "engine/streaming/dbname/DatabaseName.h"

namespace nettest {

CIOUnitNet& OpenReader(std::unique_ptr<CIOUnitNet>* unit, CBaseICacheManager* manager, const std::string& name) {
  *unit = std::make_unique<CIOUnitNet>();
  (*unit)->Init();
  (*unit)->SetClientIO(manager, 0);
  // A failed expectation does not stop the function, so the caller still gets the reader.
  EXPECT_EQ(0, (*unit)->OpenIO(ParseDatabaseName(name.c_str()), 0));
  return **unit;
}

int ReadHeader(CIOUnitNet& unit, const std::string& name, std::unique_ptr<CHeader>* out) {
  CHeader* header = nullptr;
  const int rc = unit.GetHeaderIO(ParseDatabaseName(name.c_str()), 0, 0, nullptr, &header);
  // Owned before the checks, so the header is freed even when out is null.
  std::unique_ptr<CHeader> owned(header);
  if (rc != 0) {
    EXPECT_EQ(nullptr, header);
  }
  if (out) *out = std::move(owned);
  return rc;
}

}  // namespace nettest
