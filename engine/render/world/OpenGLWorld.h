// COpenGLWorld: the graphics manager on OpenGL. It makes the rendering
// context on the browser's window record through the AGL layer, chooses the
// texture formats from the driver's extensions, keeps the viewport, the
// perspective and pixel projections, the near and far planes, the depth bias
// and the fog, begins every frame by bringing the context to the window and
// clearing it to the sky colour, ends it with a buffer swap, and draws large
// pictures tile by tile (poster rendering). Everything without OpenGL (the
// camera, coordinates, fog by altitude, view-volume tests) is the base's.
//
// The perspective matrix takes the view depth as w and maps the depth from 0
// at the near plane to 1 at the far plane; where the driver can, clip-space
// depth runs from 0 to 1 too, so the depth buffer holds that value directly
// (GetZBufferVal). The model-view matrix holds only the camera's rotation:
// positions handed to OpenGL are relative to the camera. The GL viewport is
// placed so that pixel (x, y) from the window's top left is where
// TransformVertex puts a point: viewport offsets and a render size larger
// than the window keep the top-left corner in place.
//
// Sources: OpenGLWorld.cpp (set-up, shut-down and the fixed slots),
// OpenGLWorldView.cpp (viewport, projections, planes, depth bias, fog, the
// frame, poster tiles and buffer reads).
//
// Threads: the browser's thread only; every entry that touches OpenGL makes
// the world's context current first.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/ScreenProjection.h"
#include "platform/agl/Agl.h"

struct PluginWindowInfo;

class COpenGLWorld : public CGraphicsManager {
 public:
  COpenGLWorld();
  ~COpenGLWorld() override;

  // --- Overridden slots ---
  int Initialize(void* init, int, int, int, int, int) override;
  int SetViewPort(void* init) override;
  int ResizeStart() override { return 0; }
  int ResizeEnd(void* init) override;
  int ReInitialize(void*) override { return 0; }
  int CreateTerrainGM(int type) override;
  int BeforeRender(void* context, int flag) override;
  int AfterRender() override { return AfterRenderBase(); }
  int ViewRender() override;
  int MoveInWorld(const _MPTVIEWPOINT* viewpoint, const double* matrix3x3) override;
  int SetFrontBackClip() override;
  void SetDepthBias(double bias) override;
  void RemoveDepthBias(double bias) override;
  void RestoreMatrices() override;
  int SetField(double field) override;
  int SetMptZbufferScale(double far, double, double) override;
  int SetSceneFog(_MPTPARAMSTRUCT* parameters) override;
  int GetFloatZbufferValue(int x, int y, float* out) override;
  // Colour rows from the bottom of the window up, 8-bit blue, green, red,
  // pitch bytes apart (0: 3 x width). A pitch shorter than a row gives -1.
  int GetRenderBuffer(int kind, int width, int height, void* buffer, int pitch) override;
  int SetFrustumAsymmetry(double x, double y) override;
  void SetPosterRenderSize(int width, int height) override;
  void SetPosterRenderMatrix(int tileWidth, int tileHeight, int x, int y) override;
  double GetPosterRenderRatio() override;
  int IsMorphAvailable() override;
  int SetTerrainTextureMorph(int flag) override;
  int StartOcclusionQuery() override;
  // Shadow meshes (OpenGLWorldShadow.cpp): a triangle mesh whose shadow is
  // cast along the light direction (m_LightDir, the camera's frame) onto the
  // level ground through the mesh's position. Vertices are stVector triples
  // (x, height, z, the engine's frame) about the position; the position's
  // height is the ground's, vertex heights are above it. A mesh is placed by
  // position, rotation (pitch about x, yaw about the vertical, roll about z,
  // degrees; applied roll, pitch, yaw) and scale, and drawn shown. Handles
  // are 2 or more; null when the mesh is refused (no vertex, no triangle, an
  // index beyond the vertices).
  void* CreateShadowFromBuildingMesh(void* vertices, int n, void* triangles, int nTriangles, void* position) override;
  void DeleteShadowBuildingMesh(void* handle) override;
  void ShowShadowMesh(void* handle, int show) override;
  void SetShadowMeshPosition(void* handle, double x, double y, double z) override;
  void SetShadowMeshRotation(void* handle, double pitch, double yaw, double roll) override;
  void SetShadowMeshScale(void* handle, double sx, double sy, double sz) override;
  // The pass: its state (blending a translucent black, depth-tested and
  // written once a pixel, pulled towards the viewer), the meshes' shadows
  // (a row-major world matrix applied after the mesh's own placement, null
  // for none), and the state back. Models draw no shadow here: 0.
  int PreRenderShadow() override;
  int RenderXFilesShadow() override { return 0; }
  int RenderMeshShadow(void* handle, void* matrix) override;
  int PostRenderShadow() override;
  // The alpha of a shadow (a darkening to 1 - alpha of the ground's colour).
  static constexpr int kShadowAlpha = 128;
  int ShadowMeshCount() const { return static_cast<int>(m_ShadowMeshes.size()); }
  int EndOcclusionQuery(int* count) override;
  int Release() override;

  int GetSupportedEngineTypes() override { return 2; }
  int IsUsingUvis() override { return 0; }
  int PerformClipping() override { return 0; }
  int RenderVoxelTerrain() override { return 0; }
  void* GetDevice() override { return nullptr; }
  double GetTextureScreenBias() override { return 0.0; }
  double* MoveTransVZ() override { return m_Rot[2]; }
  int AddView(void*, void*) override { return LOMIX_ERR_NO_VIEWS; }
  int SetCurrentView(int index) override;
  int IsWorkingWithHW(int*, int*) override { return -1; }
  int IsRenderVisible(int* out) override;
  int GetRenderDC(void**) override { return -1; }
  int ReleaseRenderDC(void*) override { return -1; }
  int SetVSyncInterval(int) override { return LOMIX_ERR_NO_VSYNC; }
  int RemoveAllNotVisible() { return 1; }

  // --- Non-virtual operations ---
  // Makes the context current; the context layer's error code (0 on success).
  int MakeCurrent();
  // The pixel format with RGBA, double buffer and a 24-bit depth buffer;
  // null when none can be had.
  AGLPixelFormat setupPixelFormat();
  // 1 when name is one whole blank-separated token of list; 0 for a null list.
  static int CheckExtension(const char* name, const char* list);
  void SetProjection();
  void SetOrthoProjection();
  void SetFrustumPoster();
  // Loads the projection in use (perspective or pixel) with the depth bias.
  void LoadActiveProjection();

  // --- Members ---
  PluginWindowInfo* m_pWindow = nullptr;  // owned by the plug-in instance
  AGLContext m_Context = nullptr;         // owned
  AGLPixelFormat m_PixelFormat = nullptr; // owned
  float m_Identity[16] = {};
  int m_Const4096 = 4096;
  float m_Perspective[16] = {};  // column-major, as OpenGL takes it
  float m_Ortho[16] = {};
  float m_ModelView[16] = {};
  int m_PerspectiveActive = 0;
  float m_ScaleX = 1, m_ScaleY = 1;
  int m_PosterWidth = 0, m_PosterHeight = 0;
  int m_PosterTileWidth = 0, m_PosterTileHeight = 0;
  int m_PosterX = 0, m_PosterY = 0;
  GLuint m_Query = 0;
  int m_QueryAvailable = 0;
  int m_CurrentView = 0;
  std::string m_Extensions;      // read once at initialisation
  int m_ClipDepthZeroToOne = 0;  // clip-space depth runs from 0 to 1
  int m_WindowViewport[2] = {};  // the viewport size before poster mode
  double m_WindowProjectionWidth = 0;
  double m_DepthBias = 1;        // 1: none

 private:
  // Switches projections for the render device's vertex objects.
  class CProjectionSwitch : public CScreenProjection {
   public:
    explicit CProjectionSwitch(COpenGLWorld* world) : m_world(world) {}
    void SetOrthoProjection() override { m_world->SetOrthoProjection(); }
    int RestoreMatrices() override {
      m_world->RestoreMatrices();
      return 0;
    }

   private:
    COpenGLWorld* m_world;
  };

  int AttachContext();
  void ReadCapabilities();
  void ApplyViewport();
  void SetBufferRect();
  bool Posting() const { return m_PosterWidth != 0 && m_PosterHeight != 0; }

  CProjectionSwitch m_ProjectionSwitch{this};

  struct tShadowMesh {
    std::vector<double> vertices;  // 3 a vertex
    std::vector<uint16_t> triangles;
    double position[3] = {};
    double rotation[3] = {};  // pitch, yaw, roll, degrees
    double scale[3] = {1, 1, 1};
    bool shown = true;
  };
  tShadowMesh* ShadowMesh(void* handle);
  std::map<uintptr_t, std::unique_ptr<tShadowMesh>> m_ShadowMeshes;
  uintptr_t m_NextShadowMesh = 2;
  bool m_ShadowLit = false;  // the light is above the ground this pass
  std::vector<float> m_ShadowPoints;
};

// Makes the OpenGL world (engine kind 2); the argument is not read.
CGraphicsManager* NewGraphicsManager(int);
