// mptview's command line and its default camera.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/mpt/cli/ToolSession.h"
#include "tools/mpt/mptview/MptView.h"

namespace mptview {

// The text leaves through *error: ParseArgs returns it alone for -h or --help, and after a line
// with the reason for an unknown option or a missing NAME or -o. Its ranges are plain text, so a
// change to kMaxImagineDepth or to the bounds of --cache must be repeated here.
const char* const kUsage =
    "usage: mptview NAME [--camera X Y HEIGHT PITCH YAW ROLL] [--size WxH] [--stream] [--cache N]\n"
    "               [--imagine LEVELS] [--texels 16|32] [--timeout MS] [--sky] [--time SECONDS] [--sun IMAGE.png]\n"
    "               [--moon IMAGE.png] -o OUT.png\n"
    "  NAME       a terrain database: a file, PATH@SERVER on a streaming server\n"
    "             (SERVER: host[$][:port], '$' for a secure one) or serverlist@LIST\n"
    "  --camera   where the camera is and where it looks, six numbers:\n"
    "             X Y     on a globe longitude (-180 to 360, east positive) and latitude\n"
    "                     (-90 to 90, north positive) in degrees; on a flat map metres\n"
    "                     east of its left edge (0 to its width) and north of its top\n"
    "                     edge (0 at the top, down to minus its height at the bottom)\n"
    "             HEIGHT  metres above the height zero of the database\n"
    "             PITCH   degrees above the horizon: -90 looks straight down, 0 at the\n"
    "                     horizon, 90 straight up\n"
    "             YAW     degrees the view turns from north, counter-clockwise seen from\n"
    "                     above: 0 looks north, 90 west, 180 south, -90 (or 270) east;\n"
    "                     on a flat map north is up the map (towards Y = 0)\n"
    "             ROLL    degrees the camera turns about its line of sight, counter-\n"
    "                     clockwise seen from behind (the picture turns clockwise)\n"
    "             default: straight down on the centre of the database, high enough to\n"
    "             see all of it\n"
    "  --size     the picture's width and height in pixels (default 640x480)\n"
    "  --stream   draw ordinary frames while the blocks stream in, until the view is\n"
    "             complete; by default each frame waits until every block it needs is read,\n"
    "             and frames are drawn until one draws the same terrain boxes as the last\n"
    "  --cache    the terrain engine's memory cache, in blocks (at least 200, and no fewer than the\n"
    "             default, which is sized from the machine's memory)\n"
    "  --imagine  levels the terrain engine makes below the database's finest level by\n"
    "             enlarging its finest blocks, 0 to 8 (default 0); shapes draped on the\n"
    "             ground are painted into them at their own resolution, so their edges\n"
    "             stay sharp when the view comes closer than the database's detail\n"
    "  --texels   bits of the terrain's texels: 32 (the default) keeps the decoded colour,\n"
    "             16 draws 5-6-5 texels as the plug-in does\n"
    "  --timeout  how long the whole run may take, in ms (default 60000)\n"
    "  --sky      draw the sky: its colour, the band along the horizon and the ground disc\n"
    "  --time     the sky's moment for the sun and moon, in seconds since 1970-01-01 UTC\n"
    "             (default 0: now); the engine breaks a given time down in the local time\n"
    "             zone, so run with TZ=UTC for the sun and moon of that UTC moment\n"
    "  --sun      the sun's picture (PNG; sides that are powers of two); without it no sun\n"
    "  --moon     the moon's picture (PNG); without it no moon\n"
    "  -o         the picture, as PNG\n"
    "Prints one line: the picture written, the terrain boxes drawn and the resolution\n"
    "percent of the view (100: every block at the detail the view needs).\n";

namespace {

// The message for --size spells this limit out as 4096, while the one for --imagine is built from
// its constant, so a new value here needs a new text there and nothing else.
constexpr int kMaxSide = 4096;
// Each level doubles the picture's side in the engine's block positions.
constexpr int kMaxImagineDepth = 8;

// The answer is fixed at false, so a parser can set its message and fail in a single return
// statement.
bool Refuse(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

// Six significant digits: 95.5 gives "95.5", 1234567 gives "1.23457e+06". The longest such text
// fits well within the 32 bytes.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Splits at the first 'x', so "640x480" is read as "640" and "480". The range is tested after the
// numbers were read, so a refused size can already have changed *width and *height.
bool ParseSize(const char* text, int* width, int* height) {
  const char* x = std::strchr(text, 'x');
  if (x == nullptr) return false;
  const std::string w(text, x);
  return mptcat::ParseInteger(w.c_str(), width) && mptcat::ParseInteger(x + 1, height) && *width >= 1 &&
         *height >= 1 && *width <= kMaxSide && *height <= kMaxSide;
}

// --camera X Y HEIGHT PITCH YAW ROLL into the viewpoint's own order.
bool ParseCamera(char** args, _MPTVIEWPOINT* vp) {
  // Collected here first, so *vp stays untouched when one of the six is not a number. The height
  // moves from third to second place: 10 50 2000 -90 0 0 becomes {10, 2000, 50, -90, 0, 0}.
  double v[6];
  for (int k = 0; k < 6; ++k)
    if (!mptcat::ParseNumber(args[k], &v[k])) return false;
  *vp = _MPTVIEWPOINT{v[0], v[2], v[1], v[3], v[4], v[5]};
  return true;
}

// One option at argv[*i]; false with the error set.
bool ParseOption(int argc, char** argv, int* i, tOptions* o, std::string* error) {
  // The sky options are tried first. A negative answer is a failure, 0 means the argument is not
  // one of them, and a positive answer is the number of arguments used, the option included.
  const int took = ParseMptSkyOption(argc, argv, *i, &o->sky, error);
  if (took < 0) return false;
  // One less than was used, because the loop in ParseArgs steps on by one itself: two arguments
  // used at index 3 leave *i at 4, and the loop goes on at 5. The branches below keep the same
  // rule and leave *i on the last argument they used.
  if (took > 0) {
    *i += took - 1;
    return true;
  }
  const std::string a = argv[*i];
  // Whether n more arguments follow: with argc 5 and *i 3, need(1) holds and need(2) does not. It
  // is tested before argv is read past *i. It does not look at the arguments themselves, so
  // negative numbers pass as values.
  auto need = [&](int n) { return *i + n < argc; };
  if (a == "-o") {
    if (!need(1)) return Refuse(error, "-o needs a file name");
    o->out = argv[++*i];
  } else if (a == "--camera") {
    if (!need(6) || !ParseCamera(argv + *i + 1, &o->camera))
      return Refuse(error, "--camera needs six numbers X Y HEIGHT PITCH YAW ROLL");
    // Switches on the pitch check at the end of ParseArgs; without it the camera's zeros stand for
    // "none given".
    o->hasCamera = true;
    *i += 6;
  } else if (a == "--size") {
    if (!need(1) || !ParseSize(argv[*i + 1], &o->width, &o->height))
      return Refuse(error, "--size needs WIDTHxHEIGHT, each from 1 to 4096 pixels");
    ++*i;
  } else if (a == "--stream") {
    o->stream = true;
  } else if (a == "--cache") {
    if (!need(1) || !mptcat::ParseInteger(argv[*i + 1], &o->cacheBlocks) || o->cacheBlocks < 200 ||
        o->cacheBlocks > 100000)
      return Refuse(error, "--cache needs a number of blocks from 200 to 100000");
    ++*i;
  } else if (a == "--imagine") {
    if (!need(1) || !mptcat::ParseInteger(argv[*i + 1], &o->imagineDepth) || o->imagineDepth < 0 ||
        o->imagineDepth > kMaxImagineDepth)
      return Refuse(error, "--imagine needs a number of levels from 0 to " + std::to_string(kMaxImagineDepth));
    ++*i;
  } else if (a == "--texels") {
    // Parsed into a local because the option keeps only a yes or no: 32 gives true, 16 false.
    int bits = 0;
    if (!need(1) || !mptcat::ParseInteger(argv[*i + 1], &bits) || (bits != 16 && bits != 32))
      return Refuse(error, "--texels needs 16 or 32");
    o->trueColourTerrain = bits == 32;
    ++*i;
  } else if (a == "--timeout") {
    if (!need(1) || !mptcat::ParseInteger(argv[*i + 1], &o->timeoutMs) || o->timeoutMs < 0)
      return Refuse(error, "--timeout needs a number of milliseconds");
    ++*i;
  } else {
    return Refuse(error, "unknown option " + a + "\n" + kUsage);
  }
  return true;
}

}  // namespace

// Starts from the defaults, so nothing of an earlier parse remains, and a repeated option takes
// its last value. Checks that involve several options wait until the loop is over, so the options
// may come in any order: --sun may stand before --sky.
bool ParseArgs(int argc, char** argv, tOptions* o, std::string* error) {
  *o = tOptions();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") return Refuse(error, kUsage);
    // Values of options never get here, as ParseOption steps over them. A database file whose name
    // begins with '-' has to be given with a path, such as ./-name.
    if (!a.empty() && a[0] == '-') {
      if (!ParseOption(argc, argv, &i, o, error)) return false;
    } else if (o->name.empty()) {
      o->name = a;
    } else {
      return Refuse(error, "more than one database given (" + o->name + ", " + a + ")");
    }
  }
  if (o->name.empty() || o->out.empty())
    return Refuse(error, std::string("a database NAME and -o OUT.png are needed\n") + kUsage);
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
  // position is not checked here, since its limits depend on the database, which is not open yet.
  if (o->hasCamera && !(o->camera.pitch >= -90 && o->camera.pitch <= 90))
    return Refuse(error, "--camera: a PITCH of " + Number(o->camera.pitch) +
                             " degrees cannot be drawn: it runs from -90 (straight down) to 90 (straight up)");
  // When both pictures are given without --sky, the message names --sun.
  if (!o->sky.enabled && (!o->sky.sunPng.empty() || !o->sky.moonPng.empty()))
    return Refuse(error, std::string(o->sky.sunPng.empty() ? "--moon" : "--sun") +
                             " draws a picture in the sky: it needs --sky");
  return true;
}

_MPTVIEWPOINT DefaultCamera(const _MPTGEOCOORD& geo, int width, int height) {
  const double x = (geo.x1 + geo.x2) / 2, y = (geo.y1 + geo.y2) / 2;
  if (std::strcmp(geo.units, "LatLongGlobe") == 0) return _MPTVIEWPOINT{x, 2e7, y, -90, 0, 0};
  // Example: 1000 by 500 m in 640x480 has a focal of 640. The width needs 1000 * 640/640 = 1000 m
  // and the height 500 * 640/480 = 667 m, so h is 1000, and at 0.64 pixels per metre the map fills
  // the 640 columns. The absolute values allow for extents whose second edge is the smaller one.
  const double focal = std::max(width, height);
  // The ratio first: a side near the largest double must not overflow to
  // infinity, which the engine refuses as a camera.
  const double h = std::max(std::abs(geo.x2 - geo.x1) * (focal / width), std::abs(geo.y2 - geo.y1) * (focal / height));
  return _MPTVIEWPOINT{x, h, y, -90, 0, 0};
}

}  // namespace mptview
