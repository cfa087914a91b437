#include "tools/mpt/mptscene/MptScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/scene/SceneLomixCalls.h"
#include "wximpl/util/LayerInit.h"

namespace mptscene {

const char* const kUsage =
    "usage: mptscene NAME --scene SCENE [mptview's options] -o OUT.png\n"
    "  NAME       a terrain database, as mptview takes it\n"
    "  --scene    the scene file: one object per line (the README's \"Scene files\");\n"
    "             models and frames named by relative paths are found beside it\n"
    "  --camera, --size, --stream, --cache, --imagine, --texels, --timeout, --sky, --time,\n"
    "  --sun, --moon\n"
    "             as mptview takes them (mptview --help); --imagine defaults to 6 here, so that\n"
    "             shapes draped on the ground keep sharp edges down to 1/64 of the database's\n"
    "             finest detail\n"
    "  -o         the picture, as PNG\n"
    "Exit codes: 0 success, 1 a failure (a scene file or database that cannot be read, a\n"
    "scene line that does not read, a failing interface call: its text and the scene\n"
    "line), 2 bad arguments or a camera or sky picture the view cannot draw.\n";

namespace {

// Levels made below the database's finest one when --imagine is not given:
// draped shapes are painted into each at its own resolution, so a draped edge
// stays a few pixels wide in views 64 times closer than the database's detail.
constexpr int kDrapedImagineDepth = 6;

int Usage(const std::string& error) {
  std::fprintf(stderr, "mptscene: %s\n%s", error.c_str(), kUsage);
  return mpttool::kExitUsage;
}

// mptview's command line without --scene, which is taken out first.
int ParseSceneArgs(int argc, char** argv, mptview::tOptions* o, std::string* scene) {
  std::vector<char*> rest;
  bool imagineGiven = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0 && a == "--imagine") imagineGiven = true;
    if (i > 0 && (a == "-h" || a == "--help")) {
      std::fputs(kUsage, stdout);
      return mpttool::kExitSuccess;
    }
    if (a == "--scene") {
      if (i + 1 >= argc) return Usage("--scene needs a scene file");
      *scene = argv[++i];
      continue;
    }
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
  if (!imagineGiven) o->imagineDepth = kDrapedImagineDepth;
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

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

mptview::tViewObjects SceneObjects(const std::vector<tSceneObject>& objects, const std::string& scenePath,
                                   std::vector<tPlacedObject>* placed) {
  const tSceneCalls calls = LomixSceneCalls();
  mptview::tViewObjects hooks;
  hooks.place = [&objects, scenePath, calls, placed](std::string* error) {
    std::string problem;
    if (PlaceScene(objects, FolderOf(scenePath), calls, placed, &problem) == 0) return 0;
    *error = scenePath + ":" + problem;
    return 1;
  };
  hooks.remove = [calls, placed]() { RemoveScene(calls, placed); };
  return hooks;
}

int Run(int argc, char** argv) {
  mptview::tOptions o;
  std::string scenePath;
  const int parsed = ParseSceneArgs(argc, argv, &o, &scenePath);
  if (parsed >= 0) return parsed;

  std::vector<tSceneObject> objects;
  tSceneError sceneError;
  // A scene that cannot be read, like a database that cannot be opened, is
  // input the run fails on (1); bad arguments are 2.
  if (!ReadSceneFile(scenePath, &objects, &sceneError)) {
    if (sceneError.line == 0)
      std::fprintf(stderr, "mptscene: %s\n", sceneError.message.c_str());
    else
      std::fprintf(stderr, "mptscene: %s:%d: %s\n", scenePath.c_str(), sceneError.line, sceneError.message.c_str());
    return mpttool::kExitFailure;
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
  // Without a display the toolkit has no drawing surfaces: a label's text
  // would be placed and never drawn, so the picture would lack it silently.
  const auto label = std::find_if(objects.begin(), objects.end(),
                                  [](const tSceneObject& object) { return object.kind == eSceneKind::kLabel; });
  if (label != objects.end() && !WxImplHasGui()) {
    const char* display = std::getenv("DISPLAY");
    const std::string missing = display == nullptr || *display == '\0'
                                    ? std::string("DISPLAY is not set")
                                    : "the display " + std::string(display) + " does not answer";
    std::fprintf(stderr,
                 "mptscene: %s:%d: a label's text needs an X display, and %s: run under a virtual one "
                 "(xvfb-run -a mptscene ...)\n",
                 scenePath.c_str(), label->line, missing.c_str());
    return mpttool::kExitFailure;
  }
  std::vector<tPlacedObject> placed;
  mptview::tView view;
  std::string error;
  const int rc = mptview::DrawView(o, &view, &error, {}, SceneObjects(objects, scenePath, &placed));
  if (mptview::WriteViewPicture("mptscene", o.out, rc, error, view) != 0)
    return rc != 0 ? rc : mpttool::kExitFailure;
  std::printf("mptscene: wrote %s: %d x %d, %zu objects, %d frames, resolution %d%%\n", o.out.c_str(), view.width,
              view.height, objects.size(), view.frames, view.resolutionPercent);
  return mpttool::kExitSuccess;
}

}  // namespace mptscene
