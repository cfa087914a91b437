/*
 * Drives the engine through its life: start, terrain and project, frames, and shut-down. One init
 * record, m_Init, carries flags, stretch and render size; Init hands it over first, and later
 * changes pass it again through ReSetInitParameters. The class-wide flags gate the rest: Close
 * needs a started engine, Render and DrawView need a loaded terrain. The shared default label is
 * made after the project opens and removed before it closes.
 */
#include "app/base/bridge/LomixGeneral.h"

#include "app/base/bridge/DefaultLabel.h"
#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Messages.h"
#include "engine/api/mpt/MPTFileName.h"
#include "wximpl/string/String.h"

int CLomixGeneral::m_bLomixInit = 0;
int CLomixGeneral::m_bTerrainLoaded = 0;
int CLomixGeneral::bInRebder = 0;

namespace {

// The terrain parameter that the open sets to its start.
constexpr int kResolutionPercent = 24;
// The smallest near-clipping distance of a frame, in metres.
constexpr double kMinNearClip = 2.0;
// The graphics libraries whose renderer cannot be switched.
constexpr int kFixedLibraryBits = 0x10 | 0x2;

// Sets a flag for the length of a scope, clearing it on every way out.
class CFlagScope {
 public:
  // Sets the flag without looking at its old value, so the caller must test it first: an inner
  // scope on the same flag would clear it too early.
  explicit CFlagScope(int& flag) : m_flag(flag) { m_flag = 1; }
  ~CFlagScope() { m_flag = 0; }
  CFlagScope(const CFlagScope&) = delete;
  CFlagScope& operator=(const CFlagScope&) = delete;

 private:
  int& m_flag;
};

}  // namespace

int OvSafeIsTerrainLoaded() { return CLomixGeneral::m_bTerrainLoaded; }

// The flags are class-wide, so constructing another bridge resets them for all: construct before
// Init.
CLomixGeneral::CLomixGeneral() {
  m_bLomixInit = 0;
  m_bTerrainLoaded = 0;
}

void CLomixGeneral::ResetForTests() {
  m_bLomixInit = 0;
  m_bTerrainLoaded = 0;
  bInRebder = 0;
  g_OldProgress = -1.0f;
  HideSnapshotCopyright = -1;
}

void CLomixGeneral::RefreshHardwareFlag() {
  int hardware = 0, other = 0;
  // A failed query keeps the last known answer.
  if (Lx().IsWorkingWithHW(&hardware, &other) == 0) m_bHardware = hardware;
}

int CLomixGeneral::Init(PluginWindowInfo* window) {
  if (m_bLomixInit) return 0;
  unsigned flags = m_nForceHel ? kInitSoftware : 0;
  IViewServices& view = ViewServices();
  if (AppServices().IsPolygonalEngineAccepted()) {
    view.SetStretchX(1.0);
    flags |= kInitPolygonal;
  }
  // The flags are built anew here: software and polygonal together give 0x81, and the mode is then
  // 2.
  m_Init.flags = flags;
  m_Init.stretchX = view.GetStretchX();
  m_Init.mode = (flags & kInitPolygonal) ? 2 : 1;
  m_Init.stretchY = 1.0;
  m_Init.window = window;
  const int code = Lx().Initialize(&m_Init);
  if (code != 0) {
    // The text is fetched before UnInit, while the engine that failed has not yet been shut down.
    const CString text = Lx().GetErrorString(code);
    // A failed start leaves what it made before the failure for the
    // engine's shut-down: it goes now, so that nothing is lost and the next
    // start begins from nothing.
    Lx().UnInit();
    OvWarningMessage(text, 32);
    return 0;
  }
  m_bLomixInit = 1;
  RefreshHardwareFlag();
  int morph = 1;
  if (CRegistry* registry = AppServices().GetRegistry()) {
    registry->Read(REGISTRY_GLOBAL, "UseTerrainTextureMorph", morph);
    registry->Write(REGISTRY_GLOBAL, "UseTerrainTextureMorph", morph);
  }
  Lx().MPTSetTerrainTextureMorph(morph);
  return 1;
}

int CLomixGeneral::Init() { return Init(ViewServices().GetNativeWindow()); }

int CLomixGeneral::Close() {
  if (!m_bLomixInit) return 0;
  const int code = TryLomix(Lx().UnInit());
  // Cleared whatever the result, so a second Close returns 0 without calling the engine.
  m_bLomixInit = 0;
  return code;
}

// Changes only the record and the wish; the engine learns of it at the next Init or
// ReSetInitParameters.
void CLomixGeneral::SetForceHel(int on) {
  m_nForceHel = on;
  if (on)
    m_Init.flags |= kInitSoftware;
  else
    m_Init.flags &= ~kInitSoftware;
}

int CLomixGeneral::Go2Hel() {
  int id = 0;
  Lx().GetActiveGraphicLib(&id);
  // Returns the library id, not a result code: with id 2 the answer is 2 and nothing was switched.
  if (id & kFixedLibraryBits) return id;
  if (m_nForceHel == 0) {
    m_Init.flags |= kInitSoftware;
    m_nForceHel = 1;
  }
  const int code = Lx().ReSetInitParameters(&m_Init);
  m_bHardware = 0;
  return code;
}

int CLomixGeneral::Go2Hal() {
  int id = 0;
  Lx().GetActiveGraphicLib(&id);
  if (id & kFixedLibraryBits) return id;
  if (m_nForceHel == 1) {
    m_Init.flags &= ~kInitSoftware;
    m_nForceHel = 0;
  }
  const int code = Lx().ReSetInitParameters(&m_Init);
  m_bHardware = 1;
  return code;
}

int CLomixGeneral::ResizeMPTSurfaces(double stretchX, double stretchY) {
  m_Init.stretchX = stretchX;
  m_Init.stretchY = stretchY;
  return TryLomix(Lx().ReSetInitParameters(&m_Init));
}

int CLomixGeneral::SetCustomRenderSize(int width, int height, int on) {
  m_Init.renderWidth = width;
  m_Init.renderHeight = height;
  if (on)
    m_Init.flags |= kInitCustomSize;
  else
    m_Init.flags &= ~kInitCustomSize;
  return Lx().ReSetInitParameters(&m_Init);
}

int CLomixGeneral::LoadTerrainFile(const char* path) {
  int types = 0;
  int code = TryLomix(Lx().MPTOpen(path, &types));
  if (code == kNoTerrain) return kNoTerrain;
  if (code == 0) {
    const bool polygonal = (AppServices().IsPolygonalEngineAccepted() || AppServices().IsPolygonalEngineRequested()) &&
                           ViewServices().GetDisplayMethod() != 2;
    _MPTGEOCOORD extent{};
    GetTerrainCoords(&extent);
    // Bit 0x2 offers type 2 and bit 0x1 type 1. With types 3 the polygonal wish decides: 2 with
    // it, 1 without. Types 2 gives 2 and types 1 gives 1 whatever the wish.
    const int type = ((polygonal && (types & 0x2)) || !(types & 0x1)) ? 2 : 1;
    code = TryLomix(Lx().MPTSetEngineType(type));
    if (code == 0) {
      m_bTerrainLoaded = 1;
      m_nEngineType = type;
    }
  }
  CMPTFileName name(path);
  m_bNetwork = name.m_Invalid ? 0 : name.m_Net;
  TerrainSetParam(kResolutionPercent, 1.0);
  return code;
}

int CLomixGeneral::UnLoadTerrainFile() {
  // Cleared before the unload, so Render and DrawView already refuse while the terrain goes away.
  m_bTerrainLoaded = 0;
  const int code = TryLomix(Lx().MPTUnload());
  LomixCloseProject();
  return code;
}

int CLomixGeneral::LomixOpenProject(const char* path) {
  const int code = Lx().ProjectOpen(path);
  // The test keeps a single label when a project is opened again without a close.
  if (g_DefaultLabel == nullptr) g_DefaultLabel = MakeDefaultLabel();
  return code;
}

int CLomixGeneral::LomixCloseProject() {
  if (g_DefaultLabel != nullptr) {
    // Detach empties the label first, so the destructor of CDefaultLabel finds nothing and the
    // engine label is removed once.
    if (void* instance = g_DefaultLabel->Detach()) Lx().LabelRemove(instance);
    delete g_DefaultLabel;
  }
  g_DefaultLabel = nullptr;
  return Lx().ProjectClose();
}

int CLomixGeneral::Render(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix) {
  // A nested call answers 0, the same as a drawn frame.
  if (bInRebder) return 0;
  CFlagScope guard(bInRebder);
  if (!OvSafeIsTerrainLoaded()) return kNoTerrain;
  // A failing frame would otherwise show its message again at each repaint; the code is still
  // recorded.
  CLomixSilence silence(*this);
  const int code = TryLomix(Lx().Render(viewpoint, matrix, kMinNearClip));
  RefreshHardwareFlag();
  return code;
}

void CLomixGeneral::DrawView(int fromPaint) {
  IViewServices& view = ViewServices();
  if (!view.HasRenderWindow() || !view.IsNativeWindowValid()) return;
  if (fromPaint && view.WaitsForFirstFrame()) return;
  if (!m_bTerrainLoaded) return;
  view.DrawHud();
  view.DrawToolTip();
  // Asked again because the flag is class-wide and the two drawing calls run in between.
  if (m_bTerrainLoaded) Lx().ViewRender();
}

int CLomixGeneral::SetCameraPosition(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix) {
  return TryLomix(Lx().SetCameraPosition(viewpoint, matrix));
}
