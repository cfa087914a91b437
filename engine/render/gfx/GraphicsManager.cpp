// Construction, destruction and the manager's small state: fonts, exposure
// thresholds, callbacks, texture budget and the globe vertex-device slot.
// The camera is in GraphicsManagerCamera.cpp, tiles in
// GraphicsManagerTiles.cpp, view tests in GraphicsManagerFrustum.cpp and the
// level-of-detail packages in GraphicsManagerLod.cpp.
#include "engine/render/gfx/GraphicsManager.h"

#include <cmath>
#include <cstring>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/terrain/mesh/GlbDevice.h"
#include "engine/render/terrain/blocks/TerrainModes.h"

CGraphicsManager* g_pGraphicsManager = nullptr;

void ResetGraphicsManagerGlobals() {
  g_pGraphicsManager = nullptr;
  BASEX1 = BASEY1 = BASEX2 = BASEY2 = NGRID = 0;
}

CGraphicsManager::CGraphicsManager(int engineKind) : m_EngineKind(engineKind) {
  m_Rot[0][0] = m_Rot[1][1] = m_Rot[2][2] = m_Rot[3][3] = 1;
  SetLightPosition(0, 1, -1);
  SetFrustum();
}

// The manager owns both devices, the terrain manager and its font copies, so whoever handed over a
// device must not delete it.
CGraphicsManager::~CGraphicsManager() {
  delete[] m_pExposure;
  delete m_pRenderDevice;
  delete m_pTerrainGM;
  delete m_pGlbDevice;
  DeleteTiles();
  for (int i = 0; i < m_FontCount; ++i) delete[] m_Fonts[i];
}

// Drops one reference and returns the count left; the object is deleted only when that reaches 0,
// so a caller must not use the pointer after a 0.
int DeleteGraphicsManager(CGraphicsManager* manager) {
  if (!manager) return 0;
  const int result = manager->Release();
  if (result == 0) delete manager;
  return result;
}

int CGraphicsManager::ClipBox(const double* min, const double* max) {
  return ComputeBoxVisibility(min, max, m_CamPos[0], m_CamPos[1], m_CamPos[2]) != 0 ? 1 : 0;
}

// Clears the shortage flag for the coming pass. TextureOutOfResources may set it during the pass,
// and AfterRenderBase turns it into the pass's result code.
int CGraphicsManager::BeforeRenderBase() {
  m_OutOfTextures = 0;
  return 0;
}

int CGraphicsManager::AfterRenderBase() { return m_OutOfTextures ? LOMIX_ERR_OUT_OF_TEXTURES : 0; }

void CGraphicsManager::TextureOutOfResources() {
  // The budget is lowered only while it still has its initial value, to 95 percent of the textures
  // then counted, rounded down: 1010 textures give 959. Later shortages just raise the flag.
  if (m_TextureBudget == kInitialTextureBudget)
    m_TextureBudget = static_cast<int>(m_TextureCount.load() * 0.95);
  m_OutOfTextures = 1;
}

int CGraphicsManager::InitParam(_MPTPARAMSTRUCT* block) {
  m_pParams = block;
  return 0;
}

void CGraphicsManager::SetLightPosition(double x, double y, double z) {
  m_LightPos[0] = x;
  m_LightPos[1] = y;
  m_LightPos[2] = z;
  UnitLightDirection(x, y, z, m_LightDir);
}

// Stores its own copy of the record, so the caller keeps ownership of the one passed in. Returns 0
// when the table is full or the font is null. The source must hold at least kFontRecordSize bytes.
int CGraphicsManager::AddFont(const void* font) {
  if (m_FontCount >= kMaxFonts || !font) return 0;
  unsigned char* copy = new unsigned char[kFontRecordSize];
  std::memcpy(copy, font, kFontRecordSize);
  m_Fonts[m_FontCount++] = copy;
  return 1;
}

int CGraphicsManager::GetAvailableVideoMemory(int* total, int* free) {
  if (total) *total = 0;
  if (free) *free = 0;
  return 0;
}

int CGraphicsManager::Enlarge(int count) { return m_pTerrainGM ? m_pTerrainGM->Enlarge(count) : 0; }

int CGraphicsManager::EndOcclusionQuery(int* count) {
  if (count) *count = 0;
  return -1;
}

// A count of 0 or less, or no values, leaves no thresholds (a negative count
// would otherwise size the copy negatively).
int CGraphicsManager::SetExposureTimeParams(int count, const int* values, int flag) {
  if (m_pExposure) {
    // Runs while the old thresholds and their count are still in place; they are freed only
    // afterwards.
    ResetExposureTime();
    delete[] m_pExposure;
    m_pExposure = nullptr;
  }
  m_ExposureCount = 0;
  m_ExposureFlag = flag;
  if (count <= 0 || !values) return 0;
  m_pExposure = new int[count];
  std::memcpy(m_pExposure, values, sizeof(int) * static_cast<size_t>(count));
  m_ExposureCount = count;
  return 0;
}

// Without a callback the result is -11 and the height is left untouched.
int CGraphicsManager::GetHeightCallBack(_MPTVIEWPOINT* viewpoint, double* height, int a, double b) {
  return m_HeightCB ? m_HeightCB(viewpoint, height, a, b) : -11;
}

double CGraphicsManager::DistVertex(double x, double y, double z) const {
  const double dx = x - m_CamPos[0], dy = y - m_CamPos[1], dz = z - m_CamPos[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Distance in the x and z plane only, height ignored, to the nearer of the min and max corners;
// the other two corners are not measured. A box from (0, 0) to (3, 4) seen from (-3, -4) gives 5
// and 10, so 5.
double CGraphicsManager::GetBBox2CameraMinDist(const double* min, const double* max) const {
  const double a = std::hypot(min[0] - m_CamPos[0], min[2] - m_CamPos[2]);
  const double b = std::hypot(max[0] - m_CamPos[0], max[2] - m_CamPos[2]);
  return a < b ? a : b;
}

// The same device passed again changes nothing (deleting it would leave the
// slot dangling).
int CGraphicsManager::SetGlbVertexDevice(GlbDevice* device) {
  // The slot takes ownership. A first device is stored without being marked as changed.
  if (!m_pGlbDevice) {
    m_pGlbDevice = device;
    return 0;
  }
  if (device == m_pGlbDevice) return 0;
  // The IDs are compared before the old device is deleted, since its ID is needed. The mark stays
  // on the new device until GlbVertexDeviceReset clears it. A null device just empties the slot.
  if (device && device->GetID() != m_pGlbDevice->GetID()) device->m_Changed = 1;
  delete m_pGlbDevice;
  m_pGlbDevice = device;
  return 0;
}

int CGraphicsManager::IsGlbVertexDeviceChange() { return m_pGlbDevice ? m_pGlbDevice->m_Changed : 0; }

void CGraphicsManager::GlbVertexDeviceReset() {
  if (m_pGlbDevice) m_pGlbDevice->m_Changed = 0;
}

void CGraphicsManager::SetVLLEngine(int flag) {
  // The member and the global the terrain code uses are written together; changing one alone would
  // let them disagree.
  m_VLLEngine = flag;
  g_bTerrainVLLEngine = flag;
}

void CGraphicsManager::SetLatLongEngine(int flag) {
  m_LatLongEngine = flag;
  g_bTerrainLatLong = flag;
}

int CGraphicsManager::SetUpDatabaseView(int engineType, _MPTPARAMSTRUCT* parameters, const _MPTGEOCOORD& geo) {
  const int polygonal = engineType == 2 ? 1 : 0;
  SetNotUsingTrueZBuffer(polygonal);
  m_PolygonalEngine = polygonal;
  // Set before SetSceneFog is given the same parameters, and written into the caller's block, so
  // the caller sees the new aspect too.
  if (polygonal && parameters) parameters->param[kMptParamAspect] = 1.0;
  const int rc = SetSceneFog(parameters);
  // The compare is bounded by the field's size, so units filling the whole field without a
  // terminator are not read past the end.
  SetLatLongEngine(std::strncmp(geo.units, "LatLongGlobe", sizeof geo.units) == 0 ? 1 : 0);
  m_WorldOffsetX = m_WorldOffsetZ = 0;
  // A first y above the second means left-handed: y1 = 10 and y2 = 0 give 1, equal values give 0.
  // The fog's result is returned, but a failure there does not stop these settings.
  m_LeftHanded = geo.y1 > geo.y2 ? 1 : 0;
  return rc;
}
