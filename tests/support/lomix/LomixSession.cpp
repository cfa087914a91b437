/*
 * Runs one engine session on an offscreen window. The constructor only fills the init record;
 * Start brings the engine up, Load opens a database, and DrawComplete repeats frames until the
 * engine's resolution figure reaches 100. Engine failures go through Failed, which keeps their
 * text for Error(), while the frame loop's own failures set that text directly and return 1.
 * m_started tells the destructor whether the engine still has to be unloaded and stopped.
 */
#include "tests/support/lomix/LomixSession.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/net/CurlDQNet.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixDatabase.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "engine/scene/LomixObjectsManager.h"

namespace orvtest {

namespace {
constexpr int kEngineType = 2;
constexpr int kInitMode = 2;
}  // namespace

LomixSession::LomixSession(const tLomixOptions& options)
    : m_options(options), m_window(options.width, options.height) {
  m_init.mode = kInitMode;
  m_init.flags = options.initFlags;
  m_init.stretchX = m_init.stretchY = 1.0;
  m_init.window = m_window.Info();
}

LomixSession::~LomixSession() {
  // Stop clears m_started, so a session that the test stopped itself is not unloaded and shut down
  // again here.
  if (m_started) {
    Unload();
    Stop();
  }
  // Comes after the engine's shutdown. The interface is taken away from the engine before it is
  // deleted, so the engine is not left holding a pointer to a deleted object.
  if (m_net != nullptr) {
    LomixSetNetInterface(nullptr);
    DQNetCurlInstanceDelete(m_net);
  }
}

// Hands the code back so that a caller can report and return in one statement; the text reads like
// "LomixInitialize: <engine's text> (5)" for code 5.
int LomixSession::Failed(const char* what, int code) {
  m_error = std::string(what) + ": " + LomixGetErrorString(code) + " (" + std::to_string(code) + ")";
  std::printf("%s\n", m_error.c_str());
  return code;
}

int LomixSession::Start() {
  const int rc = LomixInitialize(&m_init);
  if (rc != 0) return Failed("LomixInitialize", rc);
  // Set only after success: when LomixInitialize fails, the destructor neither unloads nor stops.
  m_started = true;
  if (m_options.network) {
    // Stop keeps the interface, so a second Start hands the same one to the engine again.
    if (m_net == nullptr) m_net = DQNetCurlInstanceCreate();
    LomixSetNetInterface(m_net);
  }
  return 0;
}

int LomixSession::Load(const std::string& name) {
  int types = 0;
  int rc = LomixMPTOpen(name.c_str(), &types);
  if (rc != 0) return Failed(("LomixMPTOpen " + name).c_str(), rc);
  // When this step fails the database stays open until Unload or the destructor.
  rc = LomixMPTSetEngineType(kEngineType);
  if (rc != 0) return Failed("LomixMPTSetEngineType", rc);
  return 0;
}

int LomixSession::DrawComplete(const _MPTVIEWPOINT& camera) {
  CGraphicsManager* gm = g_pGraphicsManager;
  CLomixObjectsManager* objects = LomixObjects();
  if (gm == nullptr || objects == nullptr) {
    m_error = "the engine is not started";
    return 1;
  }
  // The bound is checked between frames only, so a frame begun just before it still runs to its
  // end and the call can outlast timeoutMs.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_options.timeoutMs);
  // Each frame waits (within the bound) until the blocks it asks for are
  // decoded, so a few frames give the complete view. Streaming, the engine
  // counts the blocks a frame misses only once asked for the figure (as the
  // application asks after opening a database); until then it reads 100
  // from the first frame on.
  if (m_options.fetchInFrame) {
    GetRenderTimings().dataFromDiskCapMs = m_options.timeoutMs;
    LomixMPTGetDataFromDisk(1);
  } else if (const int rc = LomixSetParam(kMptParamResolutionPercent, 1.0); rc != 0) {
    return Failed("LomixSetParam (the resolution figure)", rc);
  }
  // Forgets the figure of an earlier call, so that a failing first frame does not leave an old 100
  // in ResolutionPercent().
  m_resolution = 0;
  while (std::chrono::steady_clock::now() < end) {
    _MPTVIEWPOINT vp = camera;
    int rc = gm->MoveInWorld(&vp, nullptr);
    // A nonzero code from the move skips the scene, yet the frame is still presented and counted.
    // Only a negative code ends the loop below; after a positive one the loop carries on.
    if (rc == 0) rc = objects->RenderScene(nullptr);
    gm->ViewRender();
    ++m_frames;
    if (rc < 0) return Failed("the frame", rc);
    if (const GLenum glError = glGetError(); glError != GL_NO_ERROR) {
      m_error = "OpenGL error " + std::to_string(glError);
      return 1;
    }
    _MPTPARAMSTRUCT params{};
    MPTGetParam(&params);
    // The cast drops a fraction: 99.9 becomes 99 and another frame is drawn.
    m_resolution = static_cast<int>(params.param[kMptParamResolutionPercent]);
    if (m_resolution >= 100) return 0;
  }
  m_error = "the view was not complete (resolution " + std::to_string(m_resolution) + "%) within " +
            std::to_string(m_options.timeoutMs) + " ms";
  return 1;
}

int LomixSession::Unload() {
  const int rc = LomixMPTUnload();
  if (rc != 0) Failed("LomixMPTUnload", rc);
  return rc;
}

int LomixSession::Stop() {
  // Cleared before the call, so a shutdown that fails is not tried a second time by the
  // destructor.
  m_started = false;
  const int rc = LomixUnInit();
  if (rc != 0) Failed("LomixUnInit", rc);
  return rc;
}

}  // namespace orvtest
