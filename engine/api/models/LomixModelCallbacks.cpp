// The model family's callbacks and model converter: each is kept in the
// graphics manager, which the world manager's frame asks for the
// loading-completed callback when a queued download ends.
#include <cstring>

#include "engine/api/models/LomixModels.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/gfx/GraphicsManager.h"

int LomixSetLoadingCompletedCallBack(tLomixLoadingCompleted callback) {
  // Before the engine starts (or after it shuts) there is no graphics
  // manager to keep the callback: refused, not dropped behind a 0.
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  g_pGraphicsManager->m_LoadCompleteCB = callback;
  return 0;
}

int LomixSetTextureLoadingCallBack(tLomixTextureLoading callback) {
  // No graphics manager to keep it: refused, as above.
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  g_pGraphicsManager->m_TextureLoadCB = callback;
  return 0;
}

int LomixRegisterModelConvertor(const char* extension, tLomixModelConvertor convertor) {
  if (extension == nullptr || std::strcmp(extension, "dae") != 0) return -1;
  // No graphics manager to keep it: refused, as above.
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  g_pGraphicsManager->m_ModelConvertor = convertor;
  return 0;
}

tLomixModelConvertor LomixModelConvertor() {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->m_ModelConvertor : nullptr;
}

void ResetLomixModels() {
  if (g_pGraphicsManager == nullptr) return;
  g_pGraphicsManager->m_LoadCompleteCB = nullptr;
  g_pGraphicsManager->m_TextureLoadCB = nullptr;
  g_pGraphicsManager->m_ModelConvertor = nullptr;
}
