// mptview's run: the graphics manager offscreen, the database opened, the
// terrain engine set up on it, the frames drawn and the picture written.
// The command line and the default camera are in MptViewArgs.cpp.
#include "tools/mpt/mptview/MptView.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/api/extradata/LomixExtraData.h"
#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/TextureManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/scene/SceneVisuals.h"
#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/render/terrain/globe/GlbModelState.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/render/terrain/factory/MptObj.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "engine/world/WorldManager.h"
#include "engine/world/WorldManagerAdapters.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/cli/OpenFailure.h"
#include "tools/mpt/cli/ToolSession.h"
#include "tools/mpt/mptview/ViewWindow.h"

namespace mptview {

namespace {

using mptcat::CodeText;
using mptcat::tDeadline;

constexpr int kEngineType = 2;           // the polygonal engine
constexpr int kBlockManagerBlocks = 60;  // pool slots per level of the database's block manager
constexpr int kStreamPollMs = 5;         // between two streamed frames
constexpr int kSteadyFrames = 10;        // streamed frames in a row that show a complete view

int Fail(std::string* error, const std::string& text) {
  *error = text;
  return 1;
}

// A failure's text, saying so when the run's time was up: a server that
// stalls or trickles ends the run there, whatever step it was at.
std::string LateText(const tOptions& o, const tDeadline& deadline, const std::string& text) {
  return deadline.Passed() ? text + " (the time was up: --timeout " + std::to_string(o.timeoutMs) + " ms)" : text;
}

// The graphics manager made by the world manager, as the engine makes it at
// start-up, on the tool's window; deleted last.
struct tGraphics {
  explicit tGraphics(CViewWindow* window) {
    init.window = window->Info();
    init.stretchX = init.stretchY = 1.0;
  }
  int Create() { return world.CreateGraphicManager(nullptr, 0, &init); }
  _LomixInit init;
  CWorldManager world;
};

// The terrain set-up that follows the opening of a database for the
// polygonal engine: the terrain drawer, the terrain textures, the engine,
// then the graphics manager's view of the database (drawing flags, fog,
// globe and coordinate modes). 0, or 1 with the error set.
int SetUpTerrain(const tOptions& o, CGraphicsManager* gm, _MPTGEOCOORD* geo, std::string* error) {
  int rc = gm->CreateTerrainGM(o.cacheBlocks);
  if (rc != 0) return Fail(error, "the graphics manager makes no terrain drawer: " + std::to_string(rc));
  CTextureManager* textures = gm->m_pRenderDevice ? gm->m_pRenderDevice->GetTextureManager() : nullptr;
  if (textures == nullptr) return Fail(error, "the graphics manager has no texture manager");
  rc = textures->InitTerrainTextures(kEngineType, static_cast<uint16_t>(o.cacheBlocks + 1));
  if (rc != 0) return Fail(error, "cannot make the terrain textures: " + std::to_string(rc));
  if ((rc = MPTInitEngine(kEngineType, o.cacheBlocks)) != 0)
    return Fail(error, "cannot start the terrain engine: " + CodeText(rc));
  CMPTEngine* engine = MPTTerrainEngine();
  if (engine == nullptr) return Fail(error, "the database has no drawing terrain engine");
  _MPTPARAMSTRUCT params{};
  engine->GetParam(&params);
  std::memset(geo, 0, sizeof *geo);
  if ((rc = MPTGetGeoCoords(geo)) != 0) return Fail(error, "the database has no extent: " + CodeText(rc));
  gm->SetUpDatabaseView(kEngineType, &params, *geo);
  return 0;
}

// Opens the database on the graphics manager (the terrain engine draws with
// it) and sets the terrain up. 0, or 1 with the error set.
int OpenDatabase(const tOptions& o, const tDeadline& deadline, CGraphicsManager* gm, _MPTGEOCOORD* geo,
                 std::string* error) {
  if (MPTCreateInstance() != 0) return Fail(error, "cannot create the database render object");
  MPTSetTerrainGM(gm);
  int types = 0, rc = 0;
  {
    const mptcat::tWaitsWithin waits(deadline);
    rc = MPTOpen(o.name.c_str(), kBlockManagerBlocks, nullptr, &types);
  }
  if (rc != 0) {
    const std::string reason = mptcat::OpenFailureReason(o.name, rc, int(deadline.LeftMsAtLeastOne()));
    return Fail(error, LateText(o, deadline, "cannot open " + o.name + ": " + reason));
  }
  if (deadline.Passed()) return Fail(error, "opened " + o.name + ", and the time is up");
  return SetUpTerrain(o, gm, geo, error);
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

int ResolutionPercent() {
  _MPTPARAMSTRUCT params{};
  if (CMPTEngine* engine = MPTTerrainEngine()) engine->GetParam(&params);
  return static_cast<int>(params.param[kMptParamResolutionPercent]);
}

// One frame as the engine draws it: the camera moved, the scene rendered
// and swapped. The scene's code (0, or the first failure or warning).
int DrawFrame(CGraphicsManager* gm, CLomixObjectsManager* objects, const _MPTVIEWPOINT& camera, tView* view) {
  _MPTVIEWPOINT vp = camera;
  gm->MoveInWorld(&vp, nullptr);
  const int rc = objects->RenderScene(nullptr);
  gm->ViewRender();
  const GLenum glError = glGetError();
  if (view->glError == 0) view->glError = glError;
  ++view->frames;
  view->boxes = DrawnBoxes();
  view->resolutionPercent = ResolutionPercent();
  return rc;
}

// The frames: one data-from-disk frame, or streamed frames until the view
// is complete or the time is up. 0, or 1 with the error set.
int DrawFrames(const tOptions& o, const tDeadline& deadline, CGraphicsManager* gm, CLomixObjectsManager* objects,
               tView* view, std::string* error) {
  CMPTEngine* engine = MPTTerrainEngine();
  int rc = 0;
  bool complete = false;
  if (!o.stream) {
    GetRenderTimings().dataFromDiskCapMs = deadline.LeftMs();
    engine->GetDataFromDisk(1);
    rc = DrawFrame(gm, objects, view->camera, view);
    complete = view->resolutionPercent >= 100;
  } else {
    _MPTPARAMSTRUCT params{};
    engine->GetParam(&params);
    params.param[kMptParamResolutionPercent] = 1;
    engine->SetParam(&params);
    // The percent a frame reports is counted while the frame before it was
    // modelled (the first frame counts nothing and says 100), and it covers
    // only the boxes the model asked for so far. The view is complete once
    // frames keep saying 100 with the same boxes.
    int steady = 0, lastBoxes = -1;
    do {
      rc = DrawFrame(gm, objects, view->camera, view);
      const bool same = view->resolutionPercent >= 100 && view->boxes == lastBoxes;
      steady = same ? steady + 1 : 0;
      lastBoxes = view->boxes;
      complete = steady >= kSteadyFrames;
      if (rc < 0 || complete) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(kStreamPollMs));
    } while (!deadline.Passed());
  }
  if (rc < 0) return Fail(error, LateText(o, deadline, "the frame failed: " + CodeText(rc)));
  if (view->glError != 0) return Fail(error, "OpenGL reported error " + std::to_string(view->glError));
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

// The process's extra-data manager while a view is drawn.
struct tCurrentExtraData {
  explicit tCurrentExtraData(CExtraDataManager* manager) { SetExtraDataManager(manager); }
  ~tCurrentExtraData() { SetExtraDataManager(nullptr); }
  tCurrentExtraData(const tCurrentExtraData&) = delete;
  tCurrentExtraData& operator=(const tCurrentExtraData&) = delete;
};

}  // namespace

int DrawView(const tOptions& o, tView* view, std::string* error, const tWithView& then) {
  *view = tView();
  static const bool installed = (InstallTerrainEngine(), InstallSkyVisual(), true);
  (void)installed;
  const tDeadline deadline(o.timeoutMs);
  const mptcat::tNetwork network(IsServerName(o.name.c_str()), deadline);
  CViewWindow window(o.width, o.height);
  tGraphics graphics(&window);
  int rc = graphics.Create();
  if (rc != 0) return Fail(error, "cannot make the offscreen graphics manager: " + std::to_string(rc));
  CGraphicsManager* gm = g_pGraphicsManager;
  const mptcat::tSession session;
  _MPTGEOCOORD geo;
  if (OpenDatabase(o, deadline, gm, &geo, error) != 0) return 1;
  // Primitives painted into the terrain: the extra-data manager files each
  // decoded block and has the objects manager's painter draw into it.
  CExtraDataManager extraData;
  const tCurrentExtraData current(&extraData);
  auto objects = std::make_unique<CLomixObjectsManager>();
  CLomixObjectsManager* objectsSeen = objects.get();
  extraData.SetPainterLookup(
      [objectsSeen] { return dynamic_cast<PrimObj*>(objectsSeen->GetObject(kVisualPaintedPrimitives, 0)); });
  InstallTerrainBuildings(&extraData, objectsSeen);
  if ((rc = LomixSetUpExtraData()) != 0) return Fail(error, "cannot set the extra data up: " + CodeText(rc));
  auto* terrain = dynamic_cast<CMptObj*>(objects->CreateVisualObject(kVisualTerrain));
  if (terrain == nullptr) return Fail(error, "the objects manager makes no terrain visual object");
  terrain->SetEngineType(kEngineType);
  CMptSky sky;
  const std::string skyProblem = sky.Start(objects.get(), o.sky);
  if (!skyProblem.empty()) return Fail(error, skyProblem);

  view->globe = gm->m_LatLongEngine != 0;
  view->camera = o.hasCamera ? o.camera : DefaultCamera(geo, o.width, o.height);
  rc = DrawFrames(o, deadline, gm, objects.get(), view, error);
  if (const CSkyObj* s = sky.Sky()) {
    view->sky = tViewSky{true, s->SunScreen()[0], s->SunScreen()[1], s->SunScreen()[2], s->SunRadius(),
                         s->ClearColour(), s->BandColour()};
  }
  view->width = window.Width();
  view->height = window.Height();
  view->rgb = window.FrameRgb();
  if (rc == 0 && then) {
    view->redraw = [&]() {
      std::string problem;
      const int r = DrawFrames(o, deadline, gm, objects.get(), view, &problem);
      view->rgb = window.FrameRgb();
      return r;
    };
    then(gm, objects.get(), *view);
    view->redraw = nullptr;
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
  if (view.rgb.empty()) {
    std::fprintf(stderr, "mptview: %s\n", error.c_str());
    return 1;
  }
  mpt::CRgbImage image;
  image.width = view.width;
  image.height = view.height;
  image.rgb = view.rgb;
  std::string writeError;
  if (!mpt::SavePngRgb(o.out, image, &writeError)) {
    std::fprintf(stderr, "mptview: %s\n", writeError.c_str());
    return 1;
  }
  std::printf("mptview: wrote %s: %d x %d, %d frames, %d boxes drawn, resolution %d%%\n", o.out.c_str(), view.width,
              view.height, view.frames, view.boxes, view.resolutionPercent);
  if (rc != 0) {
    std::fprintf(stderr, "mptview: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace mptview
