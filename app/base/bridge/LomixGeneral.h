// CLomixGeneral: the application's one connection to the engine as a whole.
// It starts and stops the engine on the browser's window record, opens and
// closes the terrain database and the engine's project, renders and
// presents every frame, switches between the software and the hardware
// renderer, reads and sets the terrain parameters by name, asks heights,
// projects world points to the window, picks under a window point, and
// writes the picture as TIFF or BMP. Every engine result passes the funnel
// (CLomix::TryLomix); reads that fail in ordinary use are silenced.
//
// States: engine not started -> Init -> started (m_bLomixInit) -> Close.
// Terrain: none -> LoadTerrainFile (engine type set) -> loaded
// (m_bTerrainLoaded) -> UnLoadTerrainFile -> none.
// Threads: the browser's thread only.
#pragma once

#include <array>

#include "app/base/bridge/Lomix.h"
#include "engine/api/stubs/LomixStubs.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/mapdata/AbortCallback.h"

// The projections of World2Screen: 0 projects and tells whether the point
// is in the client rectangle; 1 also reports a point hidden behind the
// terrain or an object as not inside.
enum WORLD_TO_SCREE_MODE { WORLD_TO_SCREEN_IN_WINDOW = 0, WORLD_TO_SCREEN_VISIBLE = 1 };

class CLomixGeneral : public CLomix {
 public:
  // The init record's flags this bridge sets.
  static constexpr unsigned kInitSoftware = 0x1;
  static constexpr unsigned kInitPolygonal = 0x80;
  static constexpr unsigned kInitCustomSize = 0x800;
  // The answers of Render without terrain, and of an open abandoned through
  // the abort callback.
  static constexpr int kNoTerrain = -41;

  CLomixGeneral();
  // Releases nothing and does not stop the engine.
  ~CLomixGeneral() override = default;
  CLomixGeneral(const CLomixGeneral&) = delete;
  CLomixGeneral& operator=(const CLomixGeneral&) = delete;

  // --- Engine start and stop ---
  // 1 when the engine was started now; 0 when it was running or failed (the
  // engine's text is then shown, and what the failed start made is shut
  // down).
  int Init(PluginWindowInfo* window);
  // Init on the render window's native window record.
  int Init();
  // Stops the engine when it runs: the engine's result (0 when not running).
  int Close();
  int IsLomixInitialized() const { return m_bLomixInit; }
  void SetForceHel(int on);
  int Go2Hel();
  int Go2Hal();
  int ResizeMPTSurfaces(double stretchX, double stretchY);
  int SetCustomRenderSize(int width, int height, int on);

  // --- Terrain and project ---
  int LoadTerrainFile(const char* path);
  int UnLoadTerrainFile();
  int LomixOpenProject(const char* path);
  int LomixCloseProject();

  // --- Frame ---
  int Render(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix);
  void DrawView(int fromPaint);
  int SetCameraPosition(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix);

  // --- State ---
  int IsNetworkMPT() const { return m_bTerrainLoaded ? m_bNetwork : 0; }
  int IsUsingHardwareAccel() const { return m_bHardware; }
  int GetBitsPerPixel() const { return m_nBitsPerPixel; }
  int GetEngineType() const { return m_nEngineType; }
  const _LomixInit& GetInitRecord() const { return m_Init; }

  // --- Parameters ---
  // Silenced: failures of reading are never shown.
  int TerrainGetParam(int id, double* value);
  int TerrainSetParam(int id, double value);
  // 1024.0 and -1 while the controller names no database.
  int GetMPTMaxHorizonDist(double* value);
  int GetTerrainQuality(double* v) { return TerrainGetParam(0, v); }
  int SetTerrainQuality(double v) { return TerrainSetParam(0, v); }
  int GetTerrainSkyColor(double* v) { return TerrainGetParam(1, v); }
  int SetTerrainSkyColor(double v) { return TerrainSetParam(1, v); }
  int GetTerrainSkyFront(double* v) { return TerrainGetParam(2, v); }
  int SetTerrainSkyFront(double v) { return TerrainSetParam(2, v); }
  int GetTerrainSkyAlpha(double* v) { return TerrainGetParam(3, v); }
  int SetTerrainSkyAlpha(double v) { return TerrainSetParam(3, v); }
  int GetTerrainYDivision(double* v) { return TerrainGetParam(4, v); }
  int SetTerrainYDivision(double v) { return TerrainSetParam(4, v); }
  int GetTerrainImagineDepth(double* v) { return TerrainGetParam(7, v); }
  int SetTerrainImagineDepth(double v) { return TerrainSetParam(7, v); }
  int GetTerrainMaxDepth(double* v) { return TerrainGetParam(8, v); }
  int SetTerrainMaxDepth(double v) { return TerrainSetParam(8, v); }
  int GetTerrainHorizonDist(double* v) { return TerrainGetParam(10, v); }
  int SetTerrainHorizonDist(double v) { return TerrainSetParam(10, v); }
  int GetTerrainMetersPerPixel(double* v) { return TerrainGetParam(13, v); }
  int SetTerrainMetersPerPixel(double v) { return TerrainSetParam(13, v); }
  int GetTerrainCorrectClip(double* v) { return TerrainGetParam(15, v); }
  int SetTerrainCorrectClip(double v) { return TerrainSetParam(15, v); }
  int GetTerrainDiskCache(double* v) { return TerrainGetParam(20, v); }
  int SetTerrainDiskCache(double v) { return TerrainSetParam(20, v); }
  int GetTerrainAtmosphere(double* v) { return TerrainGetParam(21, v); }
  int SetTerrainAtmosphere(double v) { return TerrainSetParam(21, v); }
  int GetTerrainActualTransferRate(double* v) { return TerrainGetParam(23, v); }
  int SetTerrainActualTransferRate(double v) { return TerrainSetParam(23, v); }
  int GetTerrainResolutionPercent(double* v) { return TerrainGetParam(24, v); }
  int SetTerrainResolutionPercent(double v) { return TerrainSetParam(24, v); }
  int GetTerrainFogColor(double* v) { return TerrainGetParam(26, v); }
  int SetTerrainFogColor(double v) { return TerrainSetParam(26, v); }

  // --- Heights, positions and picking ---
  int GetTerrainHeight(_MPTVIEWPOINT* viewpoint, double* height, int depth, double value, double* extra,
                       int objectFlags, void** object);
  int GetTerrainType(_MPTVIEWPOINT* viewpoint, unsigned char* type);
  int GetTerrainCoords(_MPTGEOCOORD* extent);
  int ScreenToWorld(int x, int y, _LomixVec* point, int* type, void** object);
  // 1 when the point lies in front of the camera.
  int World2Screen(double x, double height, double y, double* screenX, double* screenY, WORLD_TO_SCREE_MODE mode,
                   int* inside);

  // --- Depth buffer, drawing context, view ---
  int LockZBuffer();
  int UnlockZBuffer();
  int GetZBufferValue(int x, int y, int* value);
  int GetZBufferScale(double* scale);
  // 0 with a drawing context, else 0x80000000.
  int GetDeviceContext(void** dc);
  int ReleaseDeviceContext(void* dc);
  // True when the engine reports the render area as not visible; false when
  // it cannot tell (the window then keeps drawing).
  bool IsClipperEmpty();
  int Zoom(double) { return 0; }
  int ChangeYOffset(int) { return 0; }

  // --- Exposure and callbacks ---
  int SetExposureTimeParams(int count, int* thresholds, int flag);
  int ResetExposureTime();
  int SetLomixProgressCB(tLomixProgressCallback callback);
  int SetLomixSetAbortCB(MPTAbortCallback callback);

  // --- Snapshots and overlay ---
  // Pixel types: 32 (blue, green, red, unused), 24 (blue, green, red), 16
  // (5-6-5), 15 (5-5-5), 0 (pixels is a drawing context). A pitch of -1 is
  // the width's bytes. Another type, a size that is not positive or a null
  // path give -1 and write nothing; a file that cannot be written shows
  // message 57718 and gives -1.
  int CreateTIFFile(int type, void* pixels, int width, int height, const char* path, int pitch);
  // A new buffer holding a 24-bit BMP file (its length in *size), which the
  // caller frees with delete[]; null (size 0) for what CreateTIFFile refuses.
  unsigned char* CreateBMPBuffer(int type, void* pixels, int width, int height, int* size, int pitch);
  int CreateBMPFile(int type, void* pixels, int width, int height, const char* path, int pitch);
  // The engine's poster progress: one message text per whole percent.
  static int PosterProgressStatusCallBack(float progress, unsigned char*, int);
  int DrawCopyRight(int customSize);

  // The engine was started; a terrain database is open.
  static int m_bLomixInit;
  static int m_bTerrainLoaded;
  // Set while Render runs, so a nested Render does nothing.
  static int bInRebder;
  // The TIFF header of the snapshot writer (228 bytes; pixel data follows
  // it): a template whose four size fields each file fills in.
  static constexpr int kTif24HeaderSize = 228;
  static const std::array<unsigned char, kTif24HeaderSize> tif24Header;
  // The last poster progress reported (-1.0 at start).
  static float g_OldProgress;
  // The cached "HideSnapshotCopyright" setting (-1: not read yet).
  static int HideSnapshotCopyright;

  // Puts the class-wide words back to their start. For tests.
  static void ResetForTests();

 private:
  void RefreshHardwareFlag();

  _LomixInit m_Init;
  int m_nForceHel = 0;
  int m_bHardware = 0;
  int m_nEngineType = 2;
  int m_bNetwork = 0;
  int m_nBitsPerPixel = 0;
};

// The terrain bridge's terrain-loaded flag.
int OvSafeIsTerrainLoaded();
