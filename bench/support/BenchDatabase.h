// The database the streaming benchmarks read: the test terrain
// (tests/support/mpt/TestTerrain.h) built with the builder's default options
// into a fresh temporary folder.
#pragma once

#include <string>

namespace orvbench {

// Image pixels on each side: a 4-level flat database.
constexpr int kBenchDatabaseSize = 2048;

struct BenchDatabase {
  std::string folder;  // the temporary folder
  std::string path;    // folder + "/view.mpt"
};

// Builds the database in a new folder /tmp/orvbench-<topic>-XXXXXX. Ends the
// process with a message naming bench_<topic> when it cannot.
BenchDatabase BuildBenchDatabase(const char* topic);

// Removes the database and its folder.
void RemoveBenchDatabase(const BenchDatabase& db);

}  // namespace orvbench
