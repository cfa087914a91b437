#include "tools/mpt/mptscene/MptScene.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixDatabase.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/cli/ToolSession.h"
#include "tools/mpt/mptview/MptView.h"
#include "tools/mpt/mptview/ViewWindow.h"
#include "tools/mpt/scene/SceneLomixCalls.h"
#include "tools/mpt/scene/ScenePlacement.h"
#include "tools/mpt/scene/SceneReader.h"
#include "wximpl/util/LayerInit.h"

namespace mptscene {

const char* const kUsage =
    "usage: mptscene NAME --scene SCENE [--camera X Y HEIGHT PITCH YAW ROLL] [--size WxH]\n"
    "                [--timeout MS] -o OUT.png\n"
    "  NAME       a terrain database, as mptview takes it\n"
    "  --scene    the scene file: one object per line (the README's \"Scene files\");\n"
    "             models and frames named by relative paths are found beside it\n"
    "  --camera, --size, --timeout   as mptview takes them (mptview --help)\n"
    "  -o         the picture, as PNG\n"
    "Exit codes: 0 success, 1 a failure (a failing interface call prints its text and\n"
    "the scene line), 2 bad arguments or a scene line that does not read.\n";

namespace {

constexpr int kEngineType = 2;  // the polygonal engine
constexpr int kInitMode = 2;    // as the application initialises the engine
constexpr double kMinNearClip = 2;    // metres, as the application passes it

int Usage(const std::string& error) {
  std::fprintf(stderr, "mptscene: %s\n%s", error.c_str(), kUsage);
  return mpttool::kExitUsage;
}

// mptview's command line without --scene, which is taken out first.
int ParseSceneArgs(int argc, char** argv, mptview::tOptions* o, std::string* scene) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0 && (a == "-h" || a == "--help")) {
      std::fputs(kUsage, stdout);
      return mpttool::kExitSuccess;
    }
    if (a == "--scene") {
      if (i + 1 >= argc) return Usage("--scene needs a scene file");
      *scene = argv[++i];
      continue;
    }
    if (a == "--stream" || a == "--sky" || a == "--time" || a == "--sun" || a == "--moon")
      return Usage(a + " is mptview's only");
    rest.push_back(argv[i]);
  }
  std::string error;
  if (!mptview::ParseArgs(static_cast<int>(rest.size()), rest.data(), o, &error)) {
    const size_t usage = error.find(mptview::kUsage);
    if (usage != std::string::npos) error.erase(usage);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return Usage(error);
  }
  if (scene->empty()) return Usage("a scene is needed (--scene SCENE)");
  return -1;
}

// The toolkit, started as the plug-in starts it at load: label texts are
// drawn with its fonts and drawing surfaces (those need a display).
struct tToolkit {
  tToolkit() : started(WxImplInitialize() == 1) {}
  ~tToolkit() {
    if (started) WxImplUninitialize();
  }
  tToolkit(const tToolkit&) = delete;
  tToolkit& operator=(const tToolkit&) = delete;
  bool started;
};

// The engine through its interface for one run: started, the database
// opened, and everything closed again at the end.
class CEngineRun {
 public:
  explicit CEngineRun(CViewWindow* window) {
    m_init.mode = kInitMode;
    m_init.stretchX = m_init.stretchY = 1.0;
    m_init.window = window->Info();
  }
  ~CEngineRun() {
    if (m_opened) LomixMPTUnload();
    if (m_started) LomixUnInit();
    if (m_net) LomixSetNetInterface(nullptr);
  }
  CEngineRun(const CEngineRun&) = delete;
  CEngineRun& operator=(const CEngineRun&) = delete;

  // 0, or the failing call's code with "CALL: TEXT (CODE)" in *error.
  int Open(const std::string& name, IDQNet* net, std::string* error) {
    int rc = LomixInitialize(&m_init);
    if (rc != 0) return Failed("LomixInitialize", rc, error);
    m_started = true;
    if (net != nullptr) {
      LomixSetNetInterface(net);
      m_net = true;
    }
    int types = 0;
    if ((rc = LomixMPTOpen(name.c_str(), &types)) != 0) return Failed("LomixMPTOpen", rc, error);
    m_opened = true;
    if ((rc = LomixMPTSetEngineType(kEngineType)) != 0) return Failed("LomixMPTSetEngineType", rc, error);
    return 0;
  }

 private:
  static int Failed(const char* call, int code, std::string* error) {
    *error = std::string(call) + ": " + LomixGetErrorString(code) + " (code " + std::to_string(code) + ")";
    return code;
  }

  _LomixInit m_init;
  bool m_started = false, m_opened = false, m_net = false;
};

// Frames from the camera as the application draws them (LomixRender, then
// LomixViewRender) until every block the view needs is in: each frame waits,
// within the run's time, for the blocks it asks for. 0, or 1 with the
// reason in *error.
int DrawComplete(const _MPTVIEWPOINT& camera, const mptcat::tDeadline& deadline, int* frames, int* resolution,
                 std::string* error) {
  GetRenderTimings().dataFromDiskCapMs = static_cast<int>(deadline.LeftMsAtLeastOne());
  LomixMPTGetDataFromDisk(1);
  do {
    _MPTVIEWPOINT vp = camera;
    const int rc = LomixRender(&vp, nullptr, kMinNearClip);
    LomixViewRender();
    ++*frames;
    if (rc != 0) {
      *error = "the frame failed: " + mptcat::CodeText(rc);
      return 1;
    }
    if (const GLenum glError = glGetError(); glError != GL_NO_ERROR) {
      *error = "OpenGL error " + std::to_string(glError);
      return 1;
    }
    double percent = 0;
    LomixGetParam(kMptParamResolutionPercent, &percent);
    *resolution = static_cast<int>(percent);
    if (*resolution >= 100) return 0;
  } while (!deadline.Passed());
  *error = "the view was not complete (resolution " + std::to_string(*resolution) + "%) within the time";
  return 1;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int Run(int argc, char** argv) {
  mptview::tOptions o;
  std::string scenePath;
  const int parsed = ParseSceneArgs(argc, argv, &o, &scenePath);
  if (parsed >= 0) return parsed;

  std::vector<tSceneObject> objects;
  tSceneError sceneError;
  if (!ReadSceneFile(scenePath, &objects, &sceneError)) {
    if (sceneError.line == 0) return Usage(sceneError.message);
    std::fprintf(stderr, "mptscene: %s:%d: %s\n", scenePath.c_str(), sceneError.line, sceneError.message.c_str());
    return mpttool::kExitUsage;
  }
  const std::string unwritable = mpttool::CannotWrite({o.out});
  if (!unwritable.empty()) {
    std::fprintf(stderr, "mptscene: %s\n", unwritable.c_str());
    return mpttool::kExitFailure;
  }

  const tToolkit toolkit;
  if (!toolkit.started) {
    std::fprintf(stderr, "mptscene: the toolkit did not start\n");
    return mpttool::kExitFailure;
  }
  const mptcat::tDeadline deadline(o.timeoutMs);
  const mptcat::tNetwork network(IsServerName(o.name.c_str()), deadline);
  CViewWindow window(o.width, o.height);
  std::string error;
  int rc = 0;
  std::vector<tPlacedObject> placed;
  const tSceneCalls calls = LomixSceneCalls();
  int frames = 0, resolution = 0;
  {
    CEngineRun engine(&window);
    if (engine.Open(o.name, network.net, &error) != 0) {
      std::fprintf(stderr, "mptscene: %s: %s\n", o.name.c_str(), error.c_str());
      return mpttool::kExitFailure;
    }
    if (PlaceScene(objects, FolderOf(scenePath), calls, &placed, &error) != 0) {
      std::fprintf(stderr, "mptscene: %s:%s\n", scenePath.c_str(), error.c_str());
      RemoveScene(calls, &placed);
      return mpttool::kExitFailure;
    }
    _MPTVIEWPOINT camera = o.camera;
    if (!o.hasCamera) {
      _MPTGEOCOORD geo{};
      if ((rc = LomixMPTGetGeoCoords(&geo)) != 0) {
        std::fprintf(stderr, "mptscene: the database has no extent: %s\n", mptcat::CodeText(rc).c_str());
        RemoveScene(calls, &placed);
        return mpttool::kExitFailure;
      }
      camera = mptview::DefaultCamera(geo, o.width, o.height);
    }
    rc = DrawComplete(camera, deadline, &frames, &resolution, &error);
    RemoveScene(calls, &placed);
  }
  mpt::CRgbImage image;
  image.width = o.width;
  image.height = o.height;
  image.rgb = window.FrameRgb();
  if (image.rgb.empty()) {
    std::fprintf(stderr, "mptscene: no frame was drawn: %s\n", error.c_str());
    return mpttool::kExitFailure;
  }
  std::string writeError;
  if (!mpt::SavePngRgb(o.out, image, &writeError)) {
    std::fprintf(stderr, "mptscene: %s\n", writeError.c_str());
    return mpttool::kExitFailure;
  }
  std::printf("mptscene: wrote %s: %d x %d, %zu objects, %d frames, resolution %d%%\n", o.out.c_str(), o.width,
              o.height, objects.size(), frames, resolution);
  if (rc != 0) {
    std::fprintf(stderr, "mptscene: %s\n", error.c_str());
    return mpttool::kExitFailure;
  }
  return mpttool::kExitSuccess;
}

}  // namespace mptscene
