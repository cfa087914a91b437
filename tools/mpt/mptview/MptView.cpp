// mptview's run through the engine interface, as the application drives it:
// the engine started on the offscreen window, the database opened and its
// terrain engine set up, the frames rendered and presented, the picture
// written, the database unloaded and the engine stopped.
// The command line and the default camera are in MptViewArgs.cpp.
#include "tools/mpt/mptview/MptView.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "engine/api/graphics/LomixGraphics.h"
#include "engine/api/mpt/MPTFileName.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixDatabase.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "engine/render/terrain/globe/GlbModelState.h"
#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/cli/OpenFailure.h"
#include "tools/mpt/cli/ToolSession.h"
#include "tools/mpt/mptview/ViewWindow.h"

namespace mptview {

namespace {

using mptcat::tDeadline;

constexpr int kEngineType = 2;           // the polygonal engine
constexpr int kInitMode = 2;             // the polygonal engine drawn with OpenGL
constexpr unsigned kFlagNoSky = 0x20;    // the init record's flag that forbids the sky
constexpr int kRefusedName = -1;         // LomixMPTOpen: the name is not a database name
constexpr int kEngineDepthRefused = -32;  // LomixMPTSetEngineType: the picture is too large
constexpr double kBlockBytes = 25600;    // parameter 6 counts the memory cache in bytes of blocks
constexpr double kMinNearClip = 2;       // metres, as the application passes it
constexpr int kStreamPollMs = 5;         // between two streamed frames
constexpr int kSteadyFrames = 10;        // streamed frames in a row that show a complete view
constexpr int kMaxDiskFrames = 40;       // frames from disk until the boxes stay the same

int Fail(std::string* error, const std::string& text) {
  *error = text;
  return 1;
}

// A camera or a picture the view cannot draw: a usage error.
int RefuseView(std::string* error, const std::string& text) {
  *error = text;
  return mpttool::kExitUsage;
}

// A failure's text, saying so when the run's time was up: a server that
// stalls or trickles ends the run there, whatever step it was at.
std::string LateText(const tOptions& o, const tDeadline& deadline, const std::string& text) {
  return deadline.Passed() ? text + " (the time was up: --timeout " + std::to_string(o.timeoutMs) + " ms)" : text;
}

// The engine started through its interface on the tool's window, with the
// process's network interface handed to it for a server name; LomixMPTUnload
// and LomixUnInit at the end, whatever happened.
struct tEngine {
  tEngine(CViewWindow* window, IDQNet* net, bool sky) : m_net(net) {
    init.mode = kInitMode;
    // Without the sky options the start-up forbids the sky, so the picture
    // is the terrain alone on the clear colour.
    if (!sky) init.flags |= kFlagNoSky;
    init.window = window->Info();
    init.stretchX = init.stretchY = 1.0;
  }
  ~tEngine() {
    if (!started) return;
    LomixMPTUnload();
    LomixUnInit();
    if (m_net != nullptr) LomixSetNetInterface(nullptr);
  }
  tEngine(const tEngine&) = delete;
  tEngine& operator=(const tEngine&) = delete;
  int Start() {
    const int rc = LomixInitialize(&init);
    started = true;  // a failed start-up leaves parts for LomixUnInit
    if (rc == 0 && m_net != nullptr) LomixSetNetInterface(m_net);
    return rc;
  }
  _LomixInit init;
  bool started = false;

 private:
  IDQNet* m_net;
};

// A failed interface call: the engine's text for its code, or the caller's
// words where the engine has none, and the code.
std::string LomixFailure(const std::string& what, int rc, const char* words = "the call failed") {
  const char* engineText = LomixGetErrorString(rc);
  std::string text = engineText != nullptr ? engineText : "";
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return what + ": " + (text.empty() ? std::string(words) : text) + " (code " + std::to_string(rc) + ")";
}

// OpenGL's name for one of its error codes.
const char* GlErrorText(unsigned code) {
  switch (code) {
    case GL_INVALID_ENUM: return "invalid enum";
    case GL_INVALID_VALUE: return "invalid value";
    case GL_INVALID_OPERATION: return "invalid operation";
    case GL_STACK_OVERFLOW: return "stack overflow";
    case GL_STACK_UNDERFLOW: return "stack underflow";
    case GL_OUT_OF_MEMORY: return "out of memory";
    default: return "an error OpenGL 1.2 does not name";
  }
}

bool PowerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

// The width and height a PNG's header gives; false when the bytes do not
// start like a PNG.
bool PngSize(const std::vector<unsigned char>& bytes, unsigned* width, unsigned* height) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
  auto be32 = [&](size_t at) {
    return unsigned(bytes[at]) << 24 | unsigned(bytes[at + 1]) << 16 | unsigned(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  *width = be32(16);
  *height = be32(20);
  return true;
}

// A globe camera's place the view can draw: 0 or 2 with the reason.
int CheckGlobeCamera(const _MPTVIEWPOINT& c, std::string* error) {
  char text[200];
  if (!(c.x >= -180 && c.x <= 360)) {
    std::snprintf(text, sizeof text, "--camera: a longitude of %g degrees cannot be drawn: it runs from -180 to 360", c.x);
    return RefuseView(error, text);
  }
  if (!(c.y >= -90 && c.y <= 90)) {
    std::snprintf(text, sizeof text, "--camera: a latitude of %g degrees cannot be drawn: it runs from -90 to 90", c.y);
    return RefuseView(error, text);
  }
  return 0;
}

// After the frame: a camera below the ground under it (or below the height
// zero, the sea) sees the terrain from inside: 0 or 2 with the reason.
int CheckCameraAboveGround(const _MPTVIEWPOINT& c, std::string* error) {
  char text[240];
  if (c.height < 0) {
    std::snprintf(text, sizeof text,
                  "--camera: a camera at height %g m stands below the height zero of the database (the sea): "
                  "it sees the terrain from below",
                  c.height);
    return RefuseView(error, text);
  }
  _MPTVIEWPOINT at = c;
  double ground = 0;
  if (LomixMPTGetHeight(&at, &ground, 0, 0, nullptr, 0, nullptr, nullptr) != 0 || !(c.height < ground)) return 0;
  std::snprintf(text, sizeof text,
                "--camera: a camera at height %g m stands below the ground under it (%.0f m there): it sees the "
                "terrain from below",
                c.height, ground);
  return RefuseView(error, text);
}

// Opens the database through the interface and sets the polygonal engine up
// on it. 0, or 1 with the error set.
int OpenDatabase(const tOptions& o, const tDeadline& deadline, _MPTGEOCOORD* geo, std::string* error) {
  if (o.cacheBlocks != 0) {
    if (const int rc = LomixSetParam(kMptParamMemoryCache, o.cacheBlocks * kBlockBytes); rc != 0)
      return Fail(error, LomixFailure("--cache " + std::to_string(o.cacheBlocks), rc));
  }
  // Set on every run: a depth left from an earlier run in the same process
  // must not carry over.
  if (const int rc = LomixSetParam(kMptParamImagineDepth, o.imagineDepth); rc != 0)
    return Fail(error, LomixFailure("--imagine " + std::to_string(o.imagineDepth), rc));
  int types = 0, rc = 0;
  {
    const mptcat::tWaitsWithin waits(deadline);
    rc = LomixMPTOpen(o.name.c_str(), &types);
  }
  if (rc != 0) {
    if (rc == kRefusedName) return Fail(error, LomixFailure("cannot open " + o.name + ": the name is refused", rc));
    const std::string reason = mptcat::OpenFailureReason(rc, int(deadline.LeftMsAtLeastOne()));
    return Fail(error, LateText(o, deadline, "cannot open " + o.name + ": " + reason));
  }
  if (deadline.Passed()) return Fail(error, "opened " + o.name + ", and the time is up");
  if ((rc = LomixMPTSetEngineType(kEngineType)) != 0) {
    // The engine refuses a sub-level depth whose block positions, in the
    // finest pixels, would pass 32 bits: a picture far too large to draw.
    if (rc == kEngineDepthRefused)
      return Fail(error, "cannot set the terrain engine up for " + o.name +
                             ": its picture is too large for the engine's block positions (code -32)");
    return Fail(error, LomixFailure("cannot set the terrain engine up", rc));
  }
  std::memset(geo, 0, sizeof *geo);
  if ((rc = LomixMPTGetGeoCoords(geo)) != 0) return Fail(error, LomixFailure("the database has no extent", rc));
  return 0;
}

// A picture of the sky's sun or moon from a PNG file, handed to the sky
// through the interface: "" (also for no file), or why not (*refused set
// when the picture is one the sky cannot draw).
std::string LoadSkyPicture(const std::string& path, tLomixSkyObject body, const char* what, bool* refused) {
  if (path.empty()) return "";
  const std::string head = std::string("cannot read the ") + what + " picture " + path + ": ";
  const std::string problem = mpttool::FileProblem(path);
  if (!problem.empty()) return head + problem;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  unsigned width = 0, height = 0;
  if (PngSize(bytes, &width, &height) && !(PowerOfTwo(width) && PowerOfTwo(height))) {
    *refused = true;
    return head + std::to_string(width) + " x " + std::to_string(height) +
           " pixels: the sky draws pictures whose sides are powers of two (64 x 64, 128 x 256, ...)";
  }
  const int rc = LomixLoadSkyImage(bytes.data(), static_cast<int>(bytes.size()), body);
  return rc == 0 ? "" : LomixFailure(head + "not a readable PNG", rc, "the engine cannot decode it");
}

// "x, y, height" of a camera.
std::string Coordinates(const _MPTVIEWPOINT& c) {
  char text[96];
  std::snprintf(text, sizeof text, "%g, %g, height %g", c.x, c.y, c.height);
  return text;
}

// The terrain boxes in the earth model's render lists.
int DrawnBoxes() {
  int boxes = 0;
  for (GlbBox* head : GlbModelState().renderList)
    for (GlbBox* b = head; b != nullptr; b = b->next) ++boxes;
  return boxes;
}

// The boxes drawn, each by its level, column, row and block: two frames
// with the same boxes give the same value.
uint64_t DrawnBoxSignature() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int64_t v) { h = (h ^ uint64_t(v)) * 1099511628211ull; };
  for (GlbBox* head : GlbModelState().renderList)
    for (GlbBox* b = head; b != nullptr; b = b->next) {
      mix(b->Level()), mix(b->Column()), mix(b->Row()), mix(b->blockIndex);
    }
  return h;
}

int ResolutionPercent() {
  double percent = 0;
  LomixGetParam(kMptParamResolutionPercent, &percent);
  return static_cast<int>(percent);
}

// One frame as the application draws it: LomixRender, then LomixViewRender.
// LomixRender's code.
int DrawFrame(const _MPTVIEWPOINT& camera, tView* view) {
  _MPTVIEWPOINT vp = camera;
  const int rc = LomixRender(&vp, nullptr, kMinNearClip);
  LomixViewRender();
  const GLenum glError = glGetError();
  if (view->glError == 0) view->glError = glError;
  ++view->frames;
  view->boxes = DrawnBoxes();
  view->resolutionPercent = ResolutionPercent();
  return rc;
}

// The frames: one data-from-disk frame, or streamed frames until the view
// is complete or the time is up. 0, or 1 with the error set.
int DrawFrames(const tOptions& o, const tDeadline& deadline, tView* view, std::string* error) {
  int rc = 0;
  bool complete = false;
  if (!o.stream) {
    // A box below the database's finest level splits where shapes were
    // painted into its block, and the painted mark comes with the block's
    // colour, which is asked for while the box is drawn: each frame can go
    // one level further down. The frames go on, all reading from disk,
    // until one draws the same boxes as the frame before it.
    LomixMPTGetDataFromDisk(1);
    uint64_t last = 0;
    for (int k = 0; k < kMaxDiskFrames; ++k) {
      GetRenderTimings().dataFromDiskCapMs = deadline.LeftMs();
      rc = DrawFrame(view->camera, view);
      const uint64_t boxes = DrawnBoxSignature();
      if (rc < 0 || (k > 0 && boxes == last) || deadline.Passed()) break;
      last = boxes;
    }
    complete = view->resolutionPercent >= 100;
  } else {
    LomixSetParam(kMptParamResolutionPercent, 1);
    // The percent a frame reports is counted while the frame before it was
    // modelled (the first frame counts nothing and says 100), and it covers
    // only the boxes the model asked for so far. The view is complete once
    // frames keep saying 100 with the same boxes.
    int steady = 0, lastBoxes = -1;
    do {
      rc = DrawFrame(view->camera, view);
      const bool same = view->resolutionPercent >= 100 && view->boxes == lastBoxes;
      steady = same ? steady + 1 : 0;
      lastBoxes = view->boxes;
      complete = steady >= kSteadyFrames;
      if (rc < 0 || complete) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(kStreamPollMs));
    } while (!deadline.Passed());
  }
  if (rc != 0) return Fail(error, LateText(o, deadline, LomixFailure("the frame failed", rc)));
  if (view->glError != 0)
    return Fail(error, "OpenGL reported error " + std::to_string(view->glError) + " (" + GlErrorText(view->glError) + ")");
  if (!complete)
    return Fail(error, "the view was not complete (resolution " + std::to_string(view->resolutionPercent) +
                           "%) when the time was up (--timeout " + std::to_string(o.timeoutMs) + " ms)");
  // The default camera looks down on the whole extent: a complete view of
  // it without a single terrain box means that the extent holds no block
  // the engine can draw. (A camera of the caller's may look at the sky.)
  if (view->boxes == 0 && !o.hasCamera)
    return Fail(error, "nothing of " + o.name + " was drawn: its extent holds no block the engine can draw " +
                           "(camera at " + Coordinates(view->camera) + ")");
  return 0;
}

// Whether NAME names a database on a server, in the old form
// ("NAME.mpt@HOST:PORT") or as an address ("quorr://HOST:PORT/NAME.mpt"):
// the network is then set up before the open.
bool NamesAServer(const std::string& name) {
  const CMPTFileName analysed(name.c_str());
  return analysed.m_Invalid == 0 && analysed.m_Name.Streamed();
}

}  // namespace

int DrawView(const tOptions& o, tView* view, std::string* error, const tWithView& then,
             const tViewObjects& objects) {
  *view = tView();
  const tDeadline deadline(o.timeoutMs);
  const mptcat::tNetwork network(NamesAServer(o.name), deadline);
  CViewWindow window(o.width, o.height);
  tEngine engine(&window, network.net != nullptr ? network.net : GetMptNetInterface(), o.sky.enabled);
  int rc = engine.Start();
  if (rc != 0) return Fail(error, LomixFailure("cannot start the engine", rc));
  // The terrain's texels as the database decodes them, 8 bits a channel:
  // the 5-6-5 texels the plug-in draws with cost some 2 levels in red and
  // blue.
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->m_TrueColourTerrain = o.trueColourTerrain ? 1 : 0;
  _MPTGEOCOORD geo;
  if (OpenDatabase(o, deadline, &geo, error) != 0) return 1;
  const bool globe = g_bUseLatLongEngine != 0;
  if (o.hasCamera && globe && CheckGlobeCamera(o.camera, error) != 0) return mpttool::kExitUsage;
  // The sky's set-up, then its pictures through the interface.
  tMptSkyOptions skyOptions = o.sky;
  skyOptions.sunPng.clear();
  skyOptions.moonPng.clear();
  CMptSky sky;
  std::string skyProblem = sky.Start(LomixObjects(), skyOptions);
  bool pictureRefused = false;
  if (skyProblem.empty() && o.sky.enabled) skyProblem = LoadSkyPicture(o.sky.sunPng, kSkySun, "sun", &pictureRefused);
  if (skyProblem.empty() && o.sky.enabled)
    skyProblem = LoadSkyPicture(o.sky.moonPng, kSkyMoon, "moon", &pictureRefused);
  if (!skyProblem.empty()) return pictureRefused ? RefuseView(error, skyProblem) : Fail(error, skyProblem);
  // The caller's objects, taken away again before the engine stops.
  struct tRemoval {
    const std::function<void()>& remove;
    ~tRemoval() {
      if (remove) remove();
    }
  } removal{objects.remove};
  if (objects.place && objects.place(error) != 0) return 1;

  view->globe = globe;
  view->camera = o.hasCamera ? o.camera : DefaultCamera(geo, o.width, o.height);
  rc = DrawFrames(o, deadline, view, error);
  if (rc == 0 && o.hasCamera) rc = CheckCameraAboveGround(o.camera, error);
  // The last frame's sky, size and pixels into the view.
  const auto takeFrame = [&]() {
    if (const CSkyObj* s = sky.Sky()) {
      view->sky = tViewSky{true, s->SunScreen()[0], s->SunScreen()[1], s->SunScreen()[2], s->SunRadius(),
                           s->ClearColour(), s->BandColour()};
    }
    view->width = window.Width();
    view->height = window.Height();
    view->rgb = window.FrameRgb();
  };
  takeFrame();
  if (rc == 0 && then) {
    view->redraw = [&]() {
      std::string problem;
      const int r = DrawFrames(o, deadline, view, &problem);
      view->rgb = window.FrameRgb();
      return r;
    };
    view->redrawFrom = [&](const _MPTVIEWPOINT& camera, std::string* problem) {
      if (globe && CheckGlobeCamera(camera, problem) != 0) return int(mpttool::kExitUsage);
      tOptions from = o;
      from.hasCamera = true;
      from.camera = camera;
      const tDeadline own(o.timeoutMs);
      view->camera = camera;
      int r = DrawFrames(from, own, view, problem);
      if (r == 0) r = CheckCameraAboveGround(camera, problem);
      takeFrame();
      return r;
    };
    then(g_pGraphicsManager, LomixObjects(), *view);
    view->redraw = nullptr;
    view->redrawFrom = nullptr;
  }
  return rc;
}

int Run(int argc, char** argv) {
  tOptions o;
  std::string error;
  if (!ParseArgs(argc, argv, &o, &error)) {
    const bool help = error == kUsage;
    std::fprintf(help ? stdout : stderr, "%s%s%s", help ? "" : "mptview: ", error.c_str(),
                 (!error.empty() && error.back() == '\n') ? "" : "\n");
    return help ? 0 : 2;
  }
  const std::string unwritable = mpttool::CannotWrite({o.out});
  if (!unwritable.empty()) {
    std::fprintf(stderr, "mptview: %s\n", unwritable.c_str());
    return mpttool::kExitFailure;
  }
  tView view;
  const int rc = DrawView(o, &view, &error);
  if (WriteViewPicture("mptview", o.out, rc, error, view) != 0) return rc != 0 ? rc : mpttool::kExitFailure;
  std::printf("mptview: wrote %s: %d x %d, %d frames, %d boxes drawn, resolution %d%%\n", o.out.c_str(), view.width,
              view.height, view.frames, view.boxes, view.resolutionPercent);
  return 0;
}

int WriteViewPicture(const char* tool, const std::string& out, int rc, const std::string& error, const tView& view) {
  if (rc != 0 || view.rgb.empty()) {
    // A frame drawn by a failed run is not the view asked for: say that it
    // was not written.
    const std::string notWritten = view.rgb.empty() ? "" : " (" + out + " not written)";
    std::fprintf(stderr, "%s: %s%s\n", tool, error.c_str(), notWritten.c_str());
    return 1;
  }
  mpt::CRgbImage image;
  image.width = view.width;
  image.height = view.height;
  image.rgb = view.rgb;
  std::string writeError;
  if (!mpt::SavePngRgb(out, image, &writeError)) {
    std::fprintf(stderr, "%s: %s\n", tool, writeError.c_str());
    return 1;
  }
  return 0;
}

}  // namespace mptview
