// The OpenGL world's set-up and shut-down, the terrain drawer, the vertex
// devices, occlusion queries and the slots with fixed answers.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/world/OpenGLWorld.h"

#include <cstring>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/image/ImageLoader.h"
#include "engine/render/world/GlbDeviceOpenGL.h"
#include "engine/render/gfx/OpenGLRenderDevice.h"
#include "engine/render/terrain/globegl/GlbDeviceOpenGLMorph.h"
#include "engine/render/terrain/globegl/OpenGLGlobe.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "platform/carbon/PluginWindowInfo.h"

namespace {

const GLint kPixelAttributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_DEPTH_SIZE, 24, AGL_NONE};

// The context layer's pending error, reported to the debugger once; a
// failure that left none still fails.
int ContextFailure() {
  const int code = CMPTRender::MyAGLReportError();
  return code != 0 ? code : LOMIX_GENERIC_ERROR;
}

}  // namespace

CGraphicsManager* NewGraphicsManager(int) { return new COpenGLWorld; }

COpenGLWorld::COpenGLWorld() : CGraphicsManager(2) {
  for (int i = 0; i < 4; ++i) m_Identity[5 * i] = 1;
  std::memcpy(m_ModelView, m_Identity, sizeof(m_ModelView));
  SetGlbVertexDevice(new GlbDevice_OpenGL);
}

// The render device and the terrain drawer go while the context still
// exists: what they own may hold OpenGL objects.
COpenGLWorld::~COpenGLWorld() {
  if (m_Context) MakeCurrent();
  if (m_Query) glDeleteQueries(1, &m_Query);
  delete m_pTerrainGM;
  m_pTerrainGM = nullptr;
  delete m_pRenderDevice;
  m_pRenderDevice = nullptr;
  if (m_Context) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (m_PixelFormat) aglDestroyPixelFormat(m_PixelFormat);
  if (m_Context) {
    aglSetDrawable(m_Context, nullptr);
    aglDestroyContext(m_Context);
  }
}

AGLPixelFormat COpenGLWorld::setupPixelFormat() {
  AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, kPixelAttributes);
  if (aglGetError() != AGL_NO_ERROR && format) {
    aglDestroyPixelFormat(format);
    format = nullptr;
  }
  return format;
}

int COpenGLWorld::MakeCurrent() {
  aglSetCurrentContext(m_Context);
  return static_cast<int>(aglGetError());
}

int COpenGLWorld::Initialize(void* initRecord, int, int, int, int, int) {
  _LomixInit* init = static_cast<_LomixInit*>(initRecord);
  if (!init) return LOMIX_INSTANCE_IS_NULL;
  m_pWindow = init->window;
  // A second initialisation starts from a fresh context; the render device
  // kept from the first is pointed at it (never at the destroyed one).
  if (m_Context) aglDestroyContext(m_Context);
  if (m_PixelFormat) aglDestroyPixelFormat(m_PixelFormat);
  m_Context = nullptr;
  auto* device = dynamic_cast<COpenGLRenderDevice*>(m_pRenderDevice);
  if (device) device->SetContext(nullptr);
  m_PixelFormat = setupPixelFormat();
  if (!m_PixelFormat) return LOMIX_ERR_NO_PIXEL_FORMAT;
  const int attached = AttachContext();
  if (device) device->SetContext(m_Context);
  if (attached != 0) return attached;
  ReadCapabilities();
  SetViewPort(init);
  m_InvField = 1.0;
  m_TexMinWidth = m_TexMinHeight = 16;
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  m_MaxTexWidth = m_MaxTexHeight = maxTexture > 0 ? maxTexture : 1024;
  m_SquareTextures = !CheckExtension("GL_ARB_texture_rectangle", m_Extensions.c_str());
  const int maxColour = m_TextureDepth == 16 ? 31 : 255;
  for (int& c : m_MaxColor) c = maxColour;
  // Pictures read from now on lift their near-black pixels to the first
  // level this device tells from black, the transparency key.
  CImageLoader::SetDeviceColorMasks(unsigned(m_MaxColor[0]), unsigned(m_MaxColor[1]), unsigned(m_MaxColor[2]));
  if (!m_pRenderDevice) m_pRenderDevice = new COpenGLRenderDevice(&m_ProjectionSwitch, this, m_Context);
  const int linear = COpenGLRenderDevice::kQualityLinear;
  m_pRenderDevice->SetTextureFilter(linear, linear, linear);
  InitVoxelLatLong();
  m_QueryAvailable = 0;
  return 0;
}

// Context creation and attachment to the window's port, with the buffer
// rectangle and clip region options on; the context ends current.
int COpenGLWorld::AttachContext() {
  m_Context = aglCreateContext(m_PixelFormat, nullptr);
  if (!m_Context) return ContextFailure();
  if (!m_pWindow || !m_pWindow->port) return LOMIX_INSTANCE_IS_NULL;
  if (!aglSetDrawable(m_Context, m_pWindow->port)) return ContextFailure();
  if (!aglEnable(m_Context, AGL_BUFFER_RECT) || !aglEnable(m_Context, AGL_CLIP_REGION))
    return ContextFailure();
  if (MakeCurrent() != 0) return LOMIX_GENERIC_ERROR;
  return 0;
}

// Texture formats from the extension list, the client arrays the engine
// draws with and a depth test that passes equal depths. Where the driver
// lets clip-space depth run from 0 to 1, the depth buffer holds the
// projection's 0 (near) to 1 (far) as it stands.
void COpenGLWorld::ReadCapabilities() {
  const GLubyte* extensions = glGetString(GL_EXTENSIONS);
  m_Extensions = extensions ? reinterpret_cast<const char*>(extensions) : "";
  m_TextureDepth = CheckExtension("GL_APPLE_packed_pixels", m_Extensions.c_str()) ? 16 : 32;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetError();  // GL_MAJOR_VERSION is unknown before OpenGL 3
  m_ClipDepthZeroToOne = major > 4 || (major == 4 && minor >= 5) ||
                         CheckExtension("GL_ARB_clip_control", m_Extensions.c_str());
  if (m_ClipDepthZeroToOne) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
}

int COpenGLWorld::CheckExtension(const char* name, const char* list) {
  if (!list || !name) return 0;
  const size_t length = std::strlen(name);
  for (const char* p = list; *p;) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    if (end != p && static_cast<size_t>(end - p) == length && std::memcmp(p, name, length) == 0)
      return 1;
    p = end;
  }
  return 0;
}

int COpenGLWorld::ResizeEnd(void* initRecord) {
  _LomixInit* init = static_cast<_LomixInit*>(initRecord);
  if (!init) return LOMIX_INSTANCE_IS_NULL;
  m_pWindow = init->window;
  SetViewPort(init);
  m_RenderStretchX = init->stretchX;
  m_RenderStretchY = init->stretchY;
  return 0;
}

int COpenGLWorld::CreateTerrainGM(int type) {
  MakeCurrent();
  delete m_pTerrainGM;
  m_pTerrainGM = new COpenGLGlobe(this, m_TextureDepth, type);
  return 0;
}

int COpenGLWorld::IsMorphAvailable() {
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  return units > 1 && CheckExtension("GL_ARB_multitexture", m_Extensions.c_str()) ? 1 : 0;
}

// Texture morphing draws the parent's texture over each box with the
// morphing device; without it the plain device draws one pass.
int COpenGLWorld::SetTerrainTextureMorph(int flag) {
  if (flag && IsMorphAvailable()) return SetGlbVertexDevice(new GlbDevice_OpenGLMorph);
  return SetGlbVertexDevice(new GlbDevice_OpenGL);
}

int COpenGLWorld::StartOcclusionQuery() {
  if (!m_Query) return -1;
  glBeginQuery(GL_SAMPLES_PASSED, m_Query);
  return 0;
}

int COpenGLWorld::EndOcclusionQuery(int* count) {
  if (!m_Query) return CGraphicsManager::EndOcclusionQuery(count);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint samples = 0;
  glGetQueryObjectuiv(m_Query, GL_QUERY_RESULT, &samples);
  if (count) *count = static_cast<int>(samples);
  return 0;
}

int COpenGLWorld::SetCurrentView(int index) {
  m_CurrentView = index;
  return 0;
}

int COpenGLWorld::IsRenderVisible(int* out) {
  if (out) *out = 1;
  return -1;
}

int COpenGLWorld::Release() {
  SetGlbVertexDevice(nullptr);
  return 0;
}
