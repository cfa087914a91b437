/*
 * Generates test terrain, builds it into a database in a fresh temporary folder, and later deletes
 * both from the paths kept in the returned struct.
 */
#include "bench/support/BenchDatabase.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace orvbench {

BenchDatabase BuildBenchDatabase(const char* topic) {
  BenchDatabase db;
  std::string pattern = std::string("/tmp/orvbench-") + topic + "-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so the folder's real name can be read from it
  // only after this call.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  db.folder = pattern;
  db.path = db.folder + "/view.mpt";
  const mpt::CRgbImage image = orvtest::MakeTestImage(kBenchDatabaseSize, kBenchDatabaseSize);
  const mpt::CHeightGrid heights = orvtest::MakeTestHeights(kBenchDatabaseSize, kBenchDatabaseSize);
  mpt::tBuildOptions options;
  mpt::tBuildReport report;
  std::string error;
  if (mpt::BuildDatabase(image, &heights, options, db.path, &report, &error) != 0) {
    std::fprintf(stderr, "bench_%s: %s\n", topic, error.c_str());
    std::abort();
  }
  return db;
}

void RemoveBenchDatabase(const BenchDatabase& db) {
  // The file goes first because rmdir removes only an empty folder.
  std::remove(db.path.c_str());
  rmdir(db.folder.c_str());
}

}  // namespace orvbench
