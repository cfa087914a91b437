// mptcat: streams the blocks of a terrain database around a position through
// the engine's own streaming (the database render object, the block cache
// manager and its read threads) and writes the colour of one level as a PNG,
// and optionally its heights as a 16-bit grey PNG of metres.
//
// The view is the square of blocks that the synchronous fill of a new
// position asks for at that level (from two blocks before to one block
// after the camera's block), cut to the database's extent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mptcat {

struct tOptions {
  std::string name;          // database file (or server name)
  bool hasAt = false;        // --at given
  double atX = 0, atY = 0;   // database units (degrees on a globe: longitude, latitude)
  int level = -1;            // 0 the root; -1 the finest
  std::string out;           // colour PNG
  std::string heightsOut;    // heights PNG (empty: none)
  int cacheBlocks = 64;      // pool slots per level
  int timeoutMs = 30000;     // how long the whole run may take
};

// The view that was streamed.
struct tView {
  int levels = 0;  // L of the database
  int level = 0;   // the level written (0 the root)
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // its pixels [x0, x1) x [y0, y1) at that level
  std::vector<uint8_t> rgb;            // (x1 - x0) x (y1 - y0) pixels, red, green, blue
  std::vector<uint16_t> heights;       // metres, rounded and held to 0..65535
  int subBlocks = 0;                   // sub-blocks decoded
  int outside = 0;                     // sub-blocks that do not exist (outside the data)
  int failed = 0;                      // sub-blocks that did not arrive or did not decode
};

// Parses the command line; false with a message (or the usage) in *error.
bool ParseArgs(int argc, char** argv, tOptions* options, std::string* error);

// Opens the database, streams the view and closes it again. 0 on success
// (the view is complete), 1 on failure with a message in *error; *view is
// filled as far as it got.
int StreamView(const tOptions& options, tView* view, std::string* error);

// The whole tool: parse, stream, write. The exit code: 0 success, 1 failure
// (a message on standard error), 2 bad arguments.
int Run(int argc, char** argv);

extern const char* const kUsage;

}  // namespace mptcat
