// The database builder: makes a terrain database (MPT) from a colour image
// and an optional height grid. It writes the whole quadtree, finest level
// first so that every father knows its sons' positions:
//  - per block a BIGBOX with its four son links (all ones where a son does
//    not exist), the side data (level-0 blocks: the eight side links to
//    their neighbours) and 16 sub-block streams (BlockLayout.h);
//  - per existing sub-block the channels C (colour at the chosen quality),
//    H (heights, quality 100) and T (types, all 0, quality 100) and the end
//    marker E; a sub-block outside the data is empty (not existing);
//  - the header (FillHeader) at the end, packed when that pays.
// The output goes to a temporary file that replaces OUT only when
// everything was written, so a failed build leaves OUT as it was.
#pragma once

#include <cmath>
#include <string>

#include "tools/mpt/mptbuild/BlockLayout.h"
#include "tools/mpt/mptbuild/GridLayout.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptbuild/Pyramid.h"
#include "wximpl/base/Win32Types.h"

class CXMLTree;

namespace mpt {

// Deliberate breaches of the readers' rules, for tests.
struct tBuildFaults {
  tLayoutFaults layout;
  bool omitMaxBlockSize = false;  // write no "MaxBlockSize"
  bool skipLayoutCheck = false;   // write blocks that break the rules
  bool noHeightChannel = false;   // every sub-block's H channel is empty (0 bytes)
};

struct tBuildOptions {
  tPlacement placement;
  // Colour quality, 1 to 100. The default is the lowest that gives at least
  // 38 dB PSNR on the demo's earth picture (38.0; 75 gave 35.7 and left the
  // codec's 8 x 8 blocks visible wherever a block is magnified).
  int quality = 89;
  tBlockLimits limits;
  int threads = 0;  // encoding threads; 0: the machine's processors (at most 8)
  // The terrain's coordinate-system text (the header key "GeoCoordSys");
  // empty: no key.
  std::string coordSys;
  tBuildFaults faults;
};

struct tBuildReport {
  tGridLayout layout;
  tHeightStorage heights;
  int blocks = 0;
  int subBlocks = 0;          // sub-blocks with data
  int emptySubBlocks = 0;     // sub-blocks outside the data (size 0)
  int loweredQuality = 0;     // sub-blocks whose colour quality was lowered to fit a pool slot
  int lowestQuality = 100;
  long long fileBytes = 0;
  long long entryOffset = 0;
  int entrySize = 0;
  int maxBlockSize = 0;
  int levelZeroBlocks = 0;
  GUID mapHandle = {};
  std::string headerText;     // the header as written, indented
  // The finest level's colour decoded back by the engine's codec against the
  // pixels it was coded from (the source image there): the summed squared
  // difference over red, green and blue, and the pixels counted.
  double colourSquares = 0;
  long long colourPixels = 0;
  // Its peak signal-to-noise ratio in dB (255 the peak); 99 when exact.
  double ColourPsnr() const {
    if (colourPixels <= 0) return 0;
    const double mse = colourSquares / (3.0 * double(colourPixels));
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
  }
};

// What the header says besides the layout.
struct tHeaderFacts {
  std::string mapName;
  long long entryOffset = 0;
  int entrySize = 0;
  int maxBlockSize = 0;  // 0: no "MaxBlockSize" key
  GUID mapHandle = {};
  std::string coordSys;  // empty: no "GeoCoordSys" key
};

// The header keys of a single-map database: "Header\Version" 1,
// "Header\OldFormat" 0, "Header\GeoCoords" (units and corners),
// "Header\MaxDepth", "Header\MPP", "Header\MapListCount" 1, and the map as
// "Header\Map0" and again as "Header\Map1" (see HeaderKeys.h on map
// numbering): Id 0, MapName, MapHandle, Channels "C0H0T0E0",
// EntryBlockOffset, EntryBlockSize, MaxBlockSize, UnitIO (the local unit
// reader's class, its source name, version 100), UnitData (the current data
// unit's class, source name, version 102) and Extra (HeightScale,
// HeightOffset). Identifiers are written in the key tree's form. A
// coordinate-system text becomes the key "GeoCoordSys" at the root.
void FillHeader(CXMLTree& tree, const tGridLayout& layout, const tHeightStorage& heights, const tHeaderFacts& facts);

// Builds the database at outPath. heights may be null (flat at 0 m).
// 0, or -1 with a message in *error.
int BuildDatabase(const CRgbImage& image, const CHeightGrid* heights, const tBuildOptions& options,
                  const std::string& outPath, tBuildReport* report, std::string* error);

}  // namespace mpt
