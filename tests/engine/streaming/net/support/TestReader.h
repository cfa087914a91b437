// Driving the network unit reader in tests as the block cache manager drives
// it: a fresh reader bound to a manager and opened, and header requests.
#pragma once

#include <memory>
#include <string>

#include "engine/streaming/mpt/BaseICacheManager.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/net/IOUnitNet.h"

namespace nettest {

// Replaces *unit with a fresh reader bound to manager and opened with name;
// an open that fails fails the test.
CIOUnitNet& OpenReader(std::unique_ptr<CIOUnitNet>* unit, CBaseICacheManager* manager, const std::string& name);

// Asks the reader for the header of name: GetHeaderIO's result, the header
// in *out when out is not null. A failed request must leave no header.
int ReadHeader(CIOUnitNet& unit, const std::string& name, std::unique_ptr<CHeader>* out = nullptr);

}  // namespace nettest
