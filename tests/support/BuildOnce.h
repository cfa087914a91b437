// Files that many tests need alike and that are slow to make (databases from
// the builder): made once per ctest run instead of once per test process.
//
// ctest runs every test case in its own process, so a cache inside the
// process would not help. When ORV_TEST_BUILD_CACHE names a folder (ctest
// sets it for every test and empties the folder at the start of each run),
// the first process that asks for a key makes the files into a folder of
// that name, and every later one copies them from there; processes asking
// for the same key meanwhile wait on the key's file lock. Without the
// variable (a test binary run by hand) the files are made afresh each time.
//
// Thread rules: call from one thread per process; processes share the cache
// through the key's lock file.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

// What to copy out of a made folder: a file name in it, and where it goes.
using tBuiltFiles = std::vector<std::pair<std::string, std::string>>;

// Copies each of files from the folder that make(folder) filled for key,
// making it first when the cache has none. key names everything the files
// depend on (sizes, options) and is a valid file name. make returns false
// with error set on failure; nothing is kept then. Each caller gets its own
// copies, so a test may change its files freely.
bool BuildOnce(const std::string& key, const tBuiltFiles& files,
               const std::function<bool(const std::string& folder, std::string* error)>& make, std::string* error);

}  // namespace orvtest
