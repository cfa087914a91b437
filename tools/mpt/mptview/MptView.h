// mptview: drives the engine through its programming interface as the
// application does: starts it on an offscreen window, opens a terrain
// database by name (a file, "quorr://" or another server name) and sets the
// polygonal engine up on it, renders and presents frames from a camera
// (LomixRender, LomixViewRender) and writes the last as a PNG. A failing
// call is reported with its code and the engine's text for it.
//
// By default the frame runs in data-from-disk mode: it blocks until every
// block the view needs is decoded, so the first frame is the complete view
// and two runs give the same picture. With --stream, ordinary frames run
// while the blocks stream in, until the resolution percent reaches 100 or
// the time is up.
//
// Threads: the tool's main thread draws; the database's update and read
// threads stream meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "tools/mpt/mptview/MptSky.h"

class CGraphicsManager;
class CLomixObjectsManager;

namespace mptview {

struct tOptions {
  std::string name;           // database file, PATH@host:port or serverlist@LIST
  bool hasCamera = false;     // --camera given
  _MPTVIEWPOINT camera = {};  // x, height, y, pitch, yaw, roll as _MPTVIEWPOINT holds them
  int width = 640, height = 480;
  bool stream = false;        // --stream: ordinary frames until the view is complete
  int cacheBlocks = 0;        // the terrain engine's memory cache, in blocks (0: sized from the machine)
  int imagineDepth = 0;       // --imagine: levels made below the database's finest level
  bool trueColourTerrain = true;  // --texels: 32-bit terrain texels (16: 5-6-5, as the plug-in)
  int timeoutMs = 60000;      // how long the whole run may take
  std::string out;            // the frame as PNG
  tMptSkyOptions sky;         // --sky, --time, --sun, --moon
};

// Where the sky put the sun in the last frame (with --sky).
struct tViewSky {
  bool drawn = false;           // the sky was on
  double sunX = 0, sunY = 0;    // the sun's screen place, pixels from the top left
  double sunDepth = 0;          // > 0: in front of the camera
  double sunRadius = 0;         // pixels
  uint32_t clearColour = 0;     // the frame's clear colour (0xAARRGGBB)
  uint32_t bandColour = 0;      // the band's colour before the light
};

// What a run drew.
struct tView {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;     // the last swapped frame: rows top first, red, green, blue
  _MPTVIEWPOINT camera = {};    // the camera it was drawn from
  bool globe = false;           // the database is a globe
  int frames = 0;               // frames drawn
  int boxes = 0;                // terrain boxes drawn in the last frame
  int resolutionPercent = 0;    // of the last frame
  unsigned glError = 0;         // the first OpenGL error found after a frame (0: none)
  tViewSky sky;
  // While the caller's then runs: draws the view again from the same camera
  // (as the first frames were drawn) and takes the new frame into rgb; 0, or
  // 1 when the frames failed.
  std::function<int()> redraw;
  // While the caller's then runs: draws the view from another camera in the
  // same session, as a run of its own would draw and check it (the camera
  // checked, the frames drawn until the view is complete, with a time as
  // long as a whole run's), and takes the camera into camera, the new frame
  // into rgb and the sky into sky; 0, 1 when the frames failed, 2 for a
  // camera the view cannot draw, each with a message in *error. Callers
  // that draw many views of one database save starting the engine and
  // opening the database for each.
  std::function<int(const _MPTVIEWPOINT& camera, std::string* error)> redrawFrom;
};

// Parses the command line; false with a message (or the usage) in *error.
bool ParseArgs(int argc, char** argv, tOptions* options, std::string* error);

// The camera overhead at the centre of the extent: on a globe at 2e7 m
// above (0, 0) the whole disc; on a flat database at the height where the
// whole extent fits the view (the projection spreads the larger side of the
// view over a field of one, so a height of h shows max(width, height) / h
// pixels per metre).
_MPTVIEWPOINT DefaultCamera(const _MPTGEOCOORD& geo, int width, int height);

// Called once the view was drawn completely, while the database, the terrain
// engine and the graphics manager are still open: callers draw more frames
// of the same set-up (the benchmarks do).
using tWithView = std::function<void(CGraphicsManager* gm, CLomixObjectsManager* objects, const tView& view)>;

// Objects a caller puts on the view (mptscene places a scene's): place runs
// once the database is open and the sky is set up, before the first frame,
// and answers 0, or another value with the reason in *error, which ends the
// run; remove runs after the last frame and the caller's then, while the
// engine is still up, also when place or the frames failed.
struct tViewObjects {
  std::function<int(std::string* error)> place;
  std::function<void()> remove;
};

// Opens the database, places the objects (when given), draws the view,
// calls then (when given and the view was drawn) and closes everything
// again. 0 on success (the view is complete and no OpenGL error was left),
// 1 on failure, 2 when the camera or a sky picture is one the view cannot
// draw (a globe camera off the globe's range, below the ground or the
// sea, a sky picture whose sides are not powers of two), each with a
// message in *error; *view holds what was drawn, if anything.
int DrawView(const tOptions& options, tView* view, std::string* error, const tWithView& then = {},
             const tViewObjects& objects = {});

// Writes the view's picture when the run succeeded (rc 0): 0 when written;
// otherwise prints "TOOL: <error>" (with "(OUT not written)" when a frame
// was drawn) or the write's failure, and answers 1, leaving no picture of a
// failed view behind.
int WriteViewPicture(const char* tool, const std::string& out, int rc, const std::string& error, const tView& view);

// The whole tool: parse, draw, write. The exit code: 0 success, 1 failure
// (a message on standard error), 2 bad arguments.
int Run(int argc, char** argv);

extern const char* const kUsage;

}  // namespace mptview
